#pragma once
// The mbox format: messages one after another, each after a "From " line;
// a body line that starts with "From " is written with a '>' before it
// (">From ", ">>From " for one that already had one).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillory::tovaro::mail {

struct MboxMessage {
  size_t offset = 0;   // of the message's first header, after its "From " line
  size_t length = 0;   // up to the next "From " line
  std::optional<int64_t> received; // the time on its "From " line
};

// The messages of an mbox file. A "From " line separates messages at the
// start of the file and after an empty line; bytes before the first one are
// not a message.
std::vector<MboxMessage> SplitMbox(std::string_view mbox);

// A message's bytes with the quoting of "From " lines undone: one '>' taken
// from each line that is '>'s followed by "From ".
std::string UnquoteFromLines(std::string_view message);

} // namespace quillory::tovaro::mail
