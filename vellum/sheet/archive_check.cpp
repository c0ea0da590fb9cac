/*
 * Decides whether a packed file held in memory is whole and within a size limit, unpacking into a
 * scratch buffer and keeping little more than counts and a checksum. The zip path finds the end
 * record, walks the central directory and takes each part through its declared size, the bounds of
 * its data, its contents, its checksum and its XML; the first failure ends the check. The gzip
 * path has no directory to go by, so it measures the stream first and looks at the XML in a second
 * pass. Both unpack through Inflate, whose limit bounds the work.
 */
#include "vellum/sheet/archive_check.h"

#include "vellum/sheet/xml_check.h"

#include <zlib.h>

#include <array>
#include <memory>

namespace quillory::vellum {

namespace {

constexpr uint32_t kLocalHeader = 0x04034b50;
constexpr uint32_t kCentralHeader = 0x02014b50;
constexpr uint32_t kEndOfDirectory = 0x06054b50;
// These are the fixed parts of the records; names, extra fields and comments come after them and
// are measured separately.
constexpr size_t kEndRecordSize = 22;
constexpr size_t kCentralHeaderSize = 46;
constexpr size_t kLocalHeaderSize = 30;

// Low byte first, as zip stores its numbers: 50 4B reads as 0x4B50. There is no bounds check here,
// so callers first make sure the whole field lies inside the data.
uint16_t Read16(std::string_view b, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

uint32_t Read32(std::string_view b, size_t at) {
  return static_cast<uint32_t>(Read16(b, at)) | static_cast<uint32_t>(Read16(b, at + 2)) << 16;
}

// Parts that hold XML by their name.
bool IsXmlPart(const std::string& name) {
  // Setting bit 0x20 turns capital letters into small ones and leaves the dot as it is, so "A.XML"
  // matches ".xml". Suffixes must be given in lower case.
  auto endsWith = [&](std::string_view suffix) {
    if (name.size() < suffix.size()) return false;
    for (size_t i = 0; i < suffix.size(); ++i)
      if ((name[name.size() - suffix.size() + i] | 0x20) != suffix[i]) return false;
    return true;
  };
  return endsWith(".xml") || endsWith(".rels");
}

ArchiveCheck Refuse(ArchiveCheck::Status status, std::string reason) {
  ArchiveCheck check;
  check.status = status;
  check.reason = std::move(reason);
  return check;
}

// Unpacks a deflate stream (raw, or with a gzip header when `gzip`) into a
// scratch buffer, counting the bytes and their CRC, and handing them to the
// XML check when there is one. Stops as soon as the count passes `limit`.
struct Inflated {
  bool complete = false; // the stream ended properly
  bool overLimit = false;
  uint64_t bytes = 0;
  uint32_t crc = 0;
  size_t consumed = 0; // input bytes used
  std::string head;    // the first bytes unpacked
};

Inflated Inflate(std::string_view input, bool gzip, uint64_t limit, XmlCheck* xml) {
  Inflated out;
  z_stream z{};
  // For zlib, 15 + 16 means a gzip header and trailer, and -15 a bare deflate stream as zip parts
  // hold it. If the setup fails, complete stays false and callers report damage.
  if (inflateInit2(&z, gzip ? 15 + 16 : -15) != Z_OK) return out;
  std::array<unsigned char, 64 * 1024> buffer;
  uLong crc = crc32(0, nullptr, 0);
  size_t offset = 0;
  int result = Z_OK;
  while (result == Z_OK) {
    if (z.avail_in == 0 && offset < input.size()) {
      // avail_in is narrower than size_t on common platforms, so large input goes in by pieces of
      // at most 1 GiB.
      const size_t chunk = std::min<size_t>(input.size() - offset, 1u << 30);
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data() + offset));
      z.avail_in = static_cast<uInt>(chunk);
      offset += chunk;
    }
    z.next_out = buffer.data();
    z.avail_out = static_cast<uInt>(buffer.size());
    result = inflate(&z, Z_NO_FLUSH);
    const size_t produced = buffer.size() - z.avail_out;
    out.bytes += produced;
    crc = crc32(crc, buffer.data(), static_cast<uInt>(produced));
    const std::string_view piece(reinterpret_cast<const char*>(buffer.data()), produced);
    if (xml) xml->Feed(piece);
    if (out.head.size() < 256) out.head += piece.substr(0, 256 - out.head.size());
    // Tested after each buffer, so the count can pass the limit by at most 64 KiB before the loop
    // stops. Exactly the limit is allowed.
    if (out.bytes > limit) {
      out.overLimit = true;
      break;
    }
    // Leaving with Z_BUF_ERROR keeps complete false, which is how a stream cut short is told from
    // a finished one.
    if (result == Z_BUF_ERROR && z.avail_in == 0 && offset >= input.size()) break; // input ran out
    if (result == Z_BUF_ERROR) result = Z_OK; // no progress this round; go on with more room
  }
  // This can be true along with overLimit when the last buffer both ends the stream and passes the
  // limit, so callers test overLimit first.
  out.complete = result == Z_STREAM_END;
  out.crc = static_cast<uint32_t>(crc);
  out.consumed = offset - z.avail_in;
  inflateEnd(&z);
  return out;
}

} // namespace

ArchiveCheck CheckZipArchive(std::string_view bytes, uint64_t maxUnpacked, size_t maxEntries,
                             const std::function<XmlObserver*(std::string_view part)>& observer) {
  using Status = ArchiveCheck::Status;
  if (bytes.size() < kEndRecordSize) return Refuse(Status::kDamaged, "the zip archive is cut short");
  // The end record is the last thing in the file, followed by at most a
  // 64 KiB comment.
  size_t end = std::string_view::npos;
  const size_t lowest = bytes.size() > kEndRecordSize + 0xFFFF ? bytes.size() - kEndRecordSize - 0xFFFF : 0;
  // The decrement happens in the test, so the body starts at the last place a record fits and
  // includes `lowest`. With 100 bytes it looks at 78 down to 0, and the unsigned index does not
  // wrap inside the body.
  for (size_t at = bytes.size() - kEndRecordSize + 1; at-- > lowest;)
    if (Read32(bytes, at) == kEndOfDirectory) {
      end = at;
      break;
    }
  if (end == std::string_view::npos)
    return Refuse(Status::kDamaged, "the zip archive has no central directory (the file is cut short or damaged)");
  const uint16_t entries = Read16(bytes, end + 10);
  const uint32_t directorySize = Read32(bytes, end + 12);
  const uint32_t directoryAt = Read32(bytes, end + 16);
  // A field with all its bits set is zip's sign that the real value is in a ZIP64 record.
  if (entries == 0xFFFF || directorySize == 0xFFFFFFFF || directoryAt == 0xFFFFFFFF)
    return Refuse(Status::kUnsupported, "ZIP64 archives are not supported");
  // Both disk numbers must be zero, and the entries on this disk must equal the total.
  if (Read16(bytes, end + 4) != 0 || Read16(bytes, end + 6) != 0 || Read16(bytes, end + 8) != entries)
    return Refuse(Status::kUnsupported, "archives split over several files are not supported");
  if (entries > maxEntries)
    return Refuse(Status::kTooLarge, "the zip archive holds " + std::to_string(entries) + " parts, more than " +
                                         std::to_string(maxEntries));
  // Added in 64 bits, since two 32-bit values could wrap to a small sum and pass.
  if (static_cast<uint64_t>(directoryAt) + directorySize > end)
    return Refuse(Status::kDamaged, "the zip archive's central directory lies outside the file");

  ArchiveCheck check;
  uint64_t declaredTotal = 0;
  size_t at = directoryAt;
  for (uint16_t i = 0; i < entries; ++i) {
    // The fixed header must fit before its fields are read; the second bounds test below covers
    // the three variable lengths once they are known.
    if (at + kCentralHeaderSize > end || Read32(bytes, at) != kCentralHeader)
      return Refuse(Status::kDamaged, "the zip archive's central directory is damaged");
    const uint16_t flags = Read16(bytes, at + 8);
    const uint16_t method = Read16(bytes, at + 10);
    const uint32_t crc = Read32(bytes, at + 16);
    const uint32_t packed = Read32(bytes, at + 20);
    const uint32_t unpacked = Read32(bytes, at + 24);
    const size_t nameLength = Read16(bytes, at + 28);
    const size_t extraLength = Read16(bytes, at + 30);
    const size_t commentLength = Read16(bytes, at + 32);
    const uint32_t localAt = Read32(bytes, at + 42);
    if (at + kCentralHeaderSize + nameLength + extraLength + commentLength > end)
      return Refuse(Status::kDamaged, "the zip archive's central directory is damaged");
    const std::string name(bytes.substr(at + kCentralHeaderSize, nameLength));
    at += kCentralHeaderSize + nameLength + extraLength + commentLength;

    if (packed == 0xFFFFFFFF || unpacked == 0xFFFFFFFF || localAt == 0xFFFFFFFF)
      return Refuse(Status::kUnsupported, "ZIP64 archives are not supported");
    if (flags & 1) return Refuse(Status::kUnsupported, "the zip archive is encrypted (part \"" + name + "\")");
    // Declared sizes are summed before this part is unpacked. With a limit of 100, parts of 60 and
    // 50 are refused at the second, on 110, without touching its data.
    declaredTotal += unpacked;
    if (declaredTotal > maxUnpacked)
      return Refuse(Status::kTooLarge, "the zip archive unpacks to more than " + std::to_string(maxUnpacked >> 20) +
                                           " MiB");
    if (static_cast<uint64_t>(localAt) + kLocalHeaderSize > bytes.size() || Read32(bytes, localAt) != kLocalHeader)
      return Refuse(Status::kDamaged, "part \"" + name + "\" of the zip archive is missing (the file is damaged)");
    // The name and extra lengths come from the local header, because its extra field may differ in
    // length from the one in the central directory.
    const size_t dataAt = localAt + kLocalHeaderSize + Read16(bytes, localAt + 26) + Read16(bytes, localAt + 28);
    if (static_cast<uint64_t>(dataAt) + packed > bytes.size())
      return Refuse(Status::kDamaged, "part \"" + name + "\" of the zip archive is cut short");
    const std::string_view data = bytes.substr(dataAt, packed);

    uint64_t size = 0;
    uint32_t actualCrc = 0;
    std::unique_ptr<XmlCheck> xml;
    if (IsXmlPart(name)) xml = std::make_unique<XmlCheck>();
    // The observer is asked only about XML parts. The check is fed before the part's checksum is
    // known, so a part may still be refused after its text has gone through.
    if (xml && observer) xml->Observe(observer(name));
    if (method == 0) {
      if (packed != unpacked) return Refuse(Status::kDamaged, "part \"" + name + "\" of the zip archive is damaged");
      size = packed;
      actualCrc = static_cast<uint32_t>(
          crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
      if (xml) xml->Feed(data);
    } else if (method == 8) {
      // Earlier parts matched their declared sizes, and those sums stayed within maxUnpacked, so
      // the subtraction cannot go below zero.
      const Inflated inflated =
          Inflate(data, false, std::min<uint64_t>(unpacked, maxUnpacked - check.unpackedBytes), xml.get());
      // A part declaring 1000 bytes that yields 5000 is damaged while the total still fits, and
      // too large once the total passes maxUnpacked.
      if (inflated.overLimit)
        return Refuse(inflated.bytes + check.unpackedBytes > maxUnpacked ? Status::kTooLarge : Status::kDamaged,
                      "part \"" + name + "\" of the zip archive unpacks to more than it declares");
      if (!inflated.complete) return Refuse(Status::kDamaged, "part \"" + name + "\" of the zip archive is damaged");
      size = inflated.bytes;
      actualCrc = inflated.crc;
    } else {
      return Refuse(Status::kUnsupported,
                    "part \"" + name + "\" is packed with method " + std::to_string(method) + ", which is not supported");
    }
    // This comes before the XML result, so altered bytes are reported as a wrong checksum and not
    // as bad XML.
    if (size != unpacked || actualCrc != crc)
      return Refuse(Status::kDamaged, "part \"" + name + "\" of the zip archive is damaged (its size or checksum is wrong)");
    if (xml && !xml->Finish())
      return Refuse(Status::kDamaged, "part \"" + name + "\" of the zip archive is damaged XML (" + xml->reason() + ")");
    check.unpackedBytes += size;
  }
  return check;
}

// The size limit and the stream's own ending are settled before XML is considered, so badXml is
// set only for a stream that unpacked completely.
ArchiveCheck CheckGzipStream(std::string_view bytes, uint64_t maxUnpacked, bool xml) {
  using Status = ArchiveCheck::Status;
  // Sizes first: a gzip stream declares none, and unpacking alone is quick.
  const Inflated inflated = Inflate(bytes, true, maxUnpacked, nullptr);
  if (inflated.overLimit)
    return Refuse(Status::kTooLarge, "the compressed file unpacks to more than " + std::to_string(maxUnpacked >> 20) +
                                         " MiB");
  if (!inflated.complete) return Refuse(Status::kDamaged, "the compressed file is damaged or cut short");
  ArchiveCheck result;
  if (xml) {
    XmlCheck check;
    // The result is dropped because the first pass has already judged the same bytes under the
    // same limit; this pass only feeds the XML check.
    Inflate(bytes, true, maxUnpacked, &check);
    if (!check.Finish()) {
      result = Refuse(Status::kDamaged, "the compressed file holds damaged XML (" + check.reason() + ")");
      result.badXml = true;
    }
  }
  // Filled in after a possible refusal, which replaces the whole result, so the size and first
  // bytes are there for bad XML too.
  result.unpackedBytes = inflated.bytes;
  result.head = inflated.head;
  return result;
}

} // namespace quillory::vellum
