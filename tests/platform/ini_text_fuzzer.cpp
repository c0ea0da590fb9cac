// libFuzzer target for the platform.ini reader and writer. The input is a
// settings file, optionally followed by a NUL byte and a value: reading any
// file never fails badly, and a value written into it reads back as written
// (without the characters a value cannot hold: line breaks, backslashes, and
// blanks at its ends).
#include "platform/ini_text.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\0');
  const std::string_view text = input.substr(0, split);
  std::string value;
  if (split != std::string_view::npos) {
    for (char c : input.substr(split + 1))
      if (c != '\n' && c != '\r' && c != '\\' && c != '\0') value += c;
    const size_t first = value.find_first_not_of(" \t");
    value = first == std::string::npos ? std::string() : value.substr(first, value.find_last_not_of(" \t") - first + 1);
  }
  for (const char* section : {"ports", "tcp", "spooler"})
    for (const char* key : {"COM1", "default", "command", "write_timeout_ms"}) quillory::FindIniValue(text, section, key);

  const std::string written = quillory::SetIniValue(text, "spooler", "command", value);
  const auto back = quillory::FindIniValue(written, "spooler", "command");
  if (!back || *back != value) std::abort();
  return 0;
}
