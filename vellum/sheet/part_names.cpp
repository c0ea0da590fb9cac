/*
 * Rewrites a zip package in memory so that absolute targets in its relationship parts become
 * relative. WithRelativeTargets walks the central directory, picks out relationship parts by name
 * through SourceOf, unpacks them and hands their XML to RelativeTargets with the name of the part
 * they belong to. If at least one comes back different, the whole archive is written anew, with
 * changed parts stored uncompressed and the others copied as they were packed. The input is only
 * read, and nothing is kept between calls.
 */
#include "vellum/sheet/part_names.h"

#include <zlib.h>

#include <cstdint>
#include <vector>

namespace quillory::vellum {

namespace {

// Low byte first, as zip stores its numbers. The casts to unsigned char keep a byte of 0x80 or
// more from widening to a negative number and setting the high bits. The caller must make sure
// that at + 1 lies inside b.
uint16_t Read16(std::string_view b, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}
uint32_t Read32(std::string_view b, size_t at) {
  return static_cast<uint32_t>(Read16(b, at)) | static_cast<uint32_t>(Read16(b, at + 2)) << 16;
}
void Put16(std::string& out, uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(std::string& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// The part a relationships part belongs to: "xl/_rels/workbook.xml.rels"
// belongs to "xl/workbook.xml", "_rels/.rels" to the package.
std::optional<std::string> SourceOf(std::string_view relsName) {
  constexpr std::string_view kSuffix = ".rels";
  if (relsName.size() < kSuffix.size() || relsName.substr(relsName.size() - kSuffix.size()) != kSuffix) return {};
  const size_t slash = relsName.rfind('/');
  const std::string_view folder = slash == std::string_view::npos ? std::string_view() : relsName.substr(0, slash);
  const std::string_view file = relsName.substr(slash == std::string_view::npos ? 0 : slash + 1);
  // The slash in "/_rels" matters: a folder named "my_rels" does not count.
  if (folder != "_rels" && !folder.ends_with("/_rels")) return {};
  const std::string_view parent = folder.substr(0, folder.size() - 5); // "xl/" or ""
  // For "_rels/.rels" both halves are empty, so the result is an empty string, which is not the
  // same as no result.
  return std::string(parent) + std::string(file.substr(0, file.size() - kSuffix.size()));
}

// Inflates a raw deflate stream of a known size.
std::optional<std::string> Unpack(std::string_view packed, uint32_t size) {
  std::string out(size, '\0');
  z_stream z{};
  // Negative window bits tell zlib to expect raw deflate data without a zlib header or checksum,
  // which is how zip entries hold it.
  if (inflateInit2(&z, -15) != Z_OK) return {};
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  z.avail_in = static_cast<uInt>(packed.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int result = inflate(&z, Z_FINISH);
  inflateEnd(&z);
  // The stream has to end and fill the buffer exactly; data that unpacks to more or fewer bytes
  // than the directory says gives nothing.
  if (result != Z_STREAM_END || z.avail_out != 0) return {};
  return out;
}

} // namespace

std::string RelativeTargets(std::string_view xml, std::string_view source) {
  const size_t slash = source.rfind('/');
  const std::string folder(slash == std::string_view::npos ? std::string_view() : source.substr(0, slash + 1));
  std::string out;
  size_t copied = 0;
  for (size_t at = xml.find("Target="); at != std::string_view::npos; at = xml.find("Target=", at + 7)) {
    const size_t valueAt = at + 7;
    if (valueAt + 1 >= xml.size() || (xml[valueAt] != '"' && xml[valueAt] != '\'')) continue;
    // Only a whole attribute name counts, so a longer name that merely ends in "Target" is passed
    // over.
    if (at > 0 && xml[at - 1] != ' ' && xml[at - 1] != '\t' && xml[at - 1] != '\n' && xml[at - 1] != '\r') continue;
    if (xml[valueAt + 1] != '/') continue;
    const size_t end = xml.find(xml[valueAt], valueAt + 1);
    if (end == std::string_view::npos) break;
    // A target outside the package stays as it is.
    const size_t open = xml.rfind('<', at);
    const size_t close = xml.find('>', end);
    const std::string_view element = xml.substr(open, close == std::string_view::npos ? std::string_view::npos : close - open);
    if (element.find("External") != std::string_view::npos) continue;
    std::string target(xml.substr(valueAt + 2, end - valueAt - 2));
    // With source "xl/workbook.xml" the folder is "xl/", and "/xl/worksheets/sheet1.xml" becomes
    // "worksheets/sheet1.xml". An empty folder matches everything, so only the leading slash goes.
    if (target.starts_with(folder)) {
      target.erase(0, folder.size());
    } else {
      std::string up;
      // One step up for each folder level: from "xl/worksheets/sheet1.xml",
      // "/xl/drawings/drawing1.xml" becomes "../../xl/drawings/drawing1.xml".
      for (char c : folder) if (c == '/') up += "../";
      target = up + target;
    }
    // Copies up to and including the opening quote; copying resumes at the closing quote, so the
    // text between targets stays byte for byte.
    out.append(xml.substr(copied, valueAt + 1 - copied));
    out += target;
    copied = end;
  }
  if (copied == 0) return std::string(xml);
  out.append(xml.substr(copied));
  return out;
}

std::optional<std::string> WithRelativeTargets(std::string_view zip) {
  // Sizes, offsets and names were checked when the archive was checked.
  size_t end = std::string_view::npos;
  // The end record is at least 22 bytes and may be followed by a comment, so the search runs
  // backwards from the last place it could start. A shorter input skips the loop.
  for (size_t at = zip.size() >= 22 ? zip.size() - 22 + 1 : 0; at-- > 0;)
    if (Read32(zip, at) == 0x06054b50) {
      end = at;
      break;
    }
  if (end == std::string_view::npos) return {};
  const uint16_t entries = Read16(zip, end + 10);
  size_t at = Read32(zip, end + 16);

  struct Part {
    std::string name;
    std::string_view centralExtra;
    uint16_t method;
    uint32_t crc, packedSize, size, dosTime;
    std::string_view data; // as stored
    std::optional<std::string> replaced;
  };
  std::vector<Part> parts;
  bool changed = false;
  for (uint16_t i = 0; i < entries; ++i) {
    Part part;
    part.method = Read16(zip, at + 10);
    part.dosTime = Read32(zip, at + 12);
    part.crc = Read32(zip, at + 16);
    // Sizes come from the central directory, since a local header may leave them zero when a data
    // descriptor follows the data.
    part.packedSize = Read32(zip, at + 20);
    part.size = Read32(zip, at + 24);
    const size_t nameLength = Read16(zip, at + 28), extraLength = Read16(zip, at + 30), commentLength = Read16(zip, at + 32);
    const uint32_t localAt = Read32(zip, at + 42);
    part.name = std::string(zip.substr(at + 46, nameLength));
    at += 46 + nameLength + extraLength + commentLength;
    // The name and extra lengths are read again from the local header, because its extra field may
    // differ in length from the directory's.
    const size_t dataAt = localAt + 30 + Read16(zip, localAt + 26) + Read16(zip, localAt + 28);
    part.data = zip.substr(dataAt, part.packedSize);
    if (const auto source = SourceOf(part.name)) {
      std::optional<std::string> xml =
          part.method == 0 ? std::optional<std::string>(std::string(part.data)) : Unpack(part.data, part.size);
      // A relationship part that cannot be unpacked is carried over unchanged.
      if (xml) {
        std::string relative = RelativeTargets(*xml, *source);
        if (relative != *xml) {
          part.replaced = std::move(relative);
          changed = true;
        }
      }
    }
    parts.push_back(std::move(part));
  }
  if (!changed) return {};

  std::string out, directory;
  for (Part& part : parts) {
    if (part.replaced) {
      part.method = 0;
      part.size = part.packedSize = static_cast<uint32_t>(part.replaced->size());
      part.crc = static_cast<uint32_t>(
          crc32(0, reinterpret_cast<const Bytef*>(part.replaced->data()), static_cast<uInt>(part.replaced->size())));
      // The view points into the part's own string, so it is set only now that the vector no
      // longer grows; moving a part could leave a view of a short string dangling.
      part.data = *part.replaced;
    }
    // Taken before the local header is written, because the directory entry must point at the
    // header's first byte.
    const uint32_t offset = static_cast<uint32_t>(out.size());
    Put32(out, 0x04034b50);
    Put16(out, 20);
    Put16(out, 0); // no data descriptor: the sizes stand here
    Put16(out, part.method);
    Put32(out, part.dosTime);
    Put32(out, part.crc);
    Put32(out, part.packedSize);
    Put32(out, part.size);
    Put16(out, static_cast<uint32_t>(part.name.size()));
    Put16(out, 0);
    out += part.name;
    out.append(part.data);

    Put32(directory, 0x02014b50);
    Put16(directory, 20);
    Put16(directory, 20);
    Put16(directory, 0);
    Put16(directory, part.method);
    Put32(directory, part.dosTime);
    Put32(directory, part.crc);
    Put32(directory, part.packedSize);
    Put32(directory, part.size);
    Put16(directory, static_cast<uint32_t>(part.name.size()));
    Put16(directory, 0);
    Put16(directory, 0);
    Put16(directory, 0);
    Put16(directory, 0);
    Put32(directory, 0);
    Put32(directory, offset);
    directory += part.name;
  }
  // The directory grew alongside the entries and goes in after the last of them, so its offset is
  // known only here.
  const uint32_t directoryAt = static_cast<uint32_t>(out.size());
  out += directory;
  Put32(out, 0x06054b50);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, entries);
  Put16(out, entries);
  Put32(out, static_cast<uint32_t>(directory.size()));
  Put32(out, directoryAt);
  Put16(out, 0);
  return out;
}

} // namespace quillory::vellum
