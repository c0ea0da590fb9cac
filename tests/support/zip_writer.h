#pragma once
// A small zip archive writer for test fixtures: entries stored or deflated
// (zlib), each with its local header, then the central directory and its
// end record, as the zip file format lays them out. Declared sizes can be
// made to lie, to build the damaged archives a reader must refuse.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quillory::test {

struct ZipEntry {
  ZipEntry(std::string entryName, std::string entryData, bool deflated = true)
      : name(std::move(entryName)), data(std::move(entryData)), deflate(deflated) {}

  std::string name;
  std::string data;
  bool deflate = true;
  // When set, the uncompressed size written in both headers instead of the
  // true one.
  std::optional<uint32_t> declaredSize;
  // The part holds `data` this many times over (deflated as a stream, so a
  // part of hundreds of megabytes is never held whole).
  uint64_t repeat = 1;
};

std::string MakeZip(const std::vector<ZipEntry>& entries);

// The raw deflate stream of `data` (no zlib or gzip wrapper).
std::string Deflate(const std::string& data);

// `data` (`repeat` times over) in a gzip wrapper.
std::string Gzip(const std::string& data, uint64_t repeat = 1);

} // namespace quillory::test
