#pragma once
// The options text the renderer is given with a markup file: empty,
// "<NUMCOPIES=n>" or "<PROMPTNUMCOPIES=TRUE>". Names are read in any case;
// anything else in the text is ignored.
#include <string_view>

namespace quillory::vellum {

struct PrintOptions {
  int copies = 1;          // held to 1 .. kMaxCopies
  bool askForCopies = false;
};

inline constexpr int kMaxCopies = 999;

PrintOptions ParsePrintOptions(std::u16string_view options);

} // namespace quillory::vellum
