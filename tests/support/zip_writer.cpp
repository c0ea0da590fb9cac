#include "tests/support/zip_writer.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

namespace quillory::test {

namespace {

void Put16(std::string& out, uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

void Put32(std::string& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// One raw deflate stream of `input`, ended with `flush`: Z_FINISH ends the
// stream, Z_FULL_FLUSH leaves it open with nothing referring back, so that
// copies of it may follow one another.
std::string DeflateRaw(const std::string& input, int flush) {
  z_stream z{};
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2");
  std::string out, buffer(1 << 16, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
  z.avail_in = static_cast<uInt>(input.size());
  int result;
  do {
    z.next_out = reinterpret_cast<Bytef*>(buffer.data());
    z.avail_out = static_cast<uInt>(buffer.size());
    result = deflate(&z, flush);
    out.append(buffer.data(), buffer.size() - z.avail_out);
  } while (z.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));
  deflateEnd(&z);
  return out;
}

uint32_t Crc(const std::string& data) {
  return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

// `data` repeated `repeat` times as one raw deflate stream, with its CRC-32
// and size. A long repetition is one compressed megabyte copied over and
// over, so a bomb of hundreds of megabytes is made in a moment.
std::string Compress(const std::string& data, uint64_t repeat, uint32_t* crc, uint64_t* size) {
  if (data.empty()) repeat = 0;
  *size = data.size() * repeat;
  const uint64_t perChunk = data.empty() ? 1 : std::max<uint64_t>(1, (1u << 20) / data.size());
  const uint64_t chunks = repeat > perChunk ? repeat / perChunk : 0;
  const uint64_t rest = repeat - chunks * perChunk;
  std::string tailData;
  for (uint64_t i = 0; i < rest; ++i) tailData += data;
  std::string out;
  uLong sum = crc32(0, nullptr, 0);
  if (chunks > 0) {
    std::string chunk;
    for (uint64_t i = 0; i < perChunk; ++i) chunk += data;
    const std::string packed = DeflateRaw(chunk, Z_FULL_FLUSH);
    out.reserve(packed.size() * chunks + 64);
    for (uint64_t i = 0; i < chunks; ++i) out += packed;
    // The CRC of the copies, doubling up.
    uLong power = Crc(chunk);
    z_off_t powerLength = static_cast<z_off_t>(chunk.size());
    for (uint64_t n = chunks; n > 0; n >>= 1) {
      if (n & 1) sum = crc32_combine(sum, power, powerLength);
      power = crc32_combine(power, power, powerLength);
      powerLength *= 2;
    }
  }
  out += DeflateRaw(tailData, Z_FINISH);
  sum = crc32_combine(sum, Crc(tailData), static_cast<z_off_t>(tailData.size()));
  *crc = static_cast<uint32_t>(sum);
  return out;
}

} // namespace

std::string Deflate(const std::string& data) { return DeflateRaw(data, Z_FINISH); }

std::string Gzip(const std::string& data, uint64_t repeat) {
  uint32_t crc = 0;
  uint64_t size = 0;
  const std::string body = Compress(data, repeat, &crc, &size);
  std::string out("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\x03", 10); // deflate, no name, Unix
  out += body;
  Put32(out, crc);
  Put32(out, static_cast<uint32_t>(size));
  return out;
}

std::string MakeZip(const std::vector<ZipEntry>& entries) {
  std::string zip, directory;
  for (const ZipEntry& entry : entries) {
    uint32_t crc = 0;
    uint64_t trueSize = 0;
    std::string body;
    if (entry.deflate) {
      body = Compress(entry.data, entry.repeat, &crc, &trueSize);
    } else {
      for (uint64_t i = 0; i < entry.repeat; ++i) body += entry.data;
      trueSize = body.size();
      crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
    }
    const uint32_t size = entry.declaredSize.value_or(static_cast<uint32_t>(std::min<uint64_t>(trueSize, 0xFFFFFFFEu)));
    const uint32_t offset = static_cast<uint32_t>(zip.size());
    const uint16_t method = entry.deflate ? 8 : 0;

    Put32(zip, 0x04034b50); // local file header
    Put16(zip, 20);         // version needed
    Put16(zip, 0);          // flags
    Put16(zip, method);
    Put16(zip, 0);          // time
    Put16(zip, 0x21);       // date: 1980-01-01
    Put32(zip, crc);
    Put32(zip, static_cast<uint32_t>(body.size()));
    Put32(zip, size);
    Put16(zip, static_cast<uint32_t>(entry.name.size()));
    Put16(zip, 0); // extra field length
    zip += entry.name;
    zip += body;

    Put32(directory, 0x02014b50); // central directory header
    Put16(directory, 20);         // version made by
    Put16(directory, 20);         // version needed
    Put16(directory, 0);
    Put16(directory, method);
    Put16(directory, 0);
    Put16(directory, 0x21);
    Put32(directory, crc);
    Put32(directory, static_cast<uint32_t>(body.size()));
    Put32(directory, size);
    Put16(directory, static_cast<uint32_t>(entry.name.size()));
    Put16(directory, 0); // extra
    Put16(directory, 0); // comment
    Put16(directory, 0); // disk
    Put16(directory, 0); // internal attributes
    Put32(directory, 0); // external attributes
    Put32(directory, offset);
    directory += entry.name;
  }
  const uint32_t directoryAt = static_cast<uint32_t>(zip.size());
  zip += directory;
  Put32(zip, 0x06054b50); // end of central directory
  Put16(zip, 0);
  Put16(zip, 0);
  Put16(zip, static_cast<uint32_t>(entries.size()));
  Put16(zip, static_cast<uint32_t>(entries.size()));
  Put32(zip, static_cast<uint32_t>(directory.size()));
  Put32(zip, directoryAt);
  Put16(zip, 0);
  return zip;
}

} // namespace quillory::test
