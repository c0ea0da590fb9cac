// libFuzzer target: any bytes under any of the names a user may give get a
// kind, and an unsupported one always names its media type.
#include "tools/quillory/file_kind.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (const char* name : {"file", "book.csv", "letter.psw", "report.htm"}) {
    const quillory::cli::FileKindFound found =
        quillory::cli::FindFileKind(bytes, name, [] { return std::string("CSV"); });
    if (found.kind == quillory::cli::FileKind::kUnsupported && found.mediaType.empty()) __builtin_trap();
  }
  return 0;
}
