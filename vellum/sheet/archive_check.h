#pragma once
// Checks a zip archive or a gzip stream before any spreadsheet reader opens
// it: every part is unpacked once into a small buffer and thrown away, so
// the true unpacked sizes are known without holding them. An archive whose
// parts are damaged, lie about their size, or unpack past the limit is
// refused, whatever its headers claim; so is one whose XML parts (".xml",
// ".rels") are not well formed.
#include "vellum/sheet/xml_check.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace quillory::vellum {

struct ArchiveCheck {
  enum class Status { kOk, kDamaged, kTooLarge, kUnsupported };
  Status status = Status::kOk;
  std::string reason; // why it was refused
  uint64_t unpackedBytes = 0;
  std::string head; // the first bytes a gzip stream unpacks to
  bool badXml = false;
  bool ok() const { return status == Status::kOk; }
};

// `observer`, when given, names for each XML part the observer that reads
// it as it is checked (or null for none).
ArchiveCheck CheckZipArchive(std::string_view bytes, uint64_t maxUnpacked, size_t maxEntries,
                             const std::function<XmlObserver*(std::string_view part)>& observer = {});
// `xml`: the stream holds an XML document, checked as it unpacks.
ArchiveCheck CheckGzipStream(std::string_view bytes, uint64_t maxUnpacked, bool xml);

} // namespace quillory::vellum
