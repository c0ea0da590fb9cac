// Fuzzes the registry file's reader: any text is read or refused without a
// fault, and a document that was read writes out to text that reads back
// to the same document.
#include "platform/com/registry_document.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using quillory::com::RegistryDocument;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  RegistryDocument::ParseError error;
  auto document = RegistryDocument::Parse(text, &error);
  if (!document) return 0;
  const std::string written = document->Serialize();
  auto again = RegistryDocument::Parse(written, &error);
  if (!again || again->Serialize() != written) std::abort();
  for (const auto& key : document->keys()) {
    if (!again->HasKey(key.path)) std::abort();
    for (const auto& value : key.values) {
      const std::string* back = again->Value(key.path, value.name);
      if (!back || *back != value.data) std::abort();
    }
  }
  return 0;
}
