/*
 * Converts the printer configuration between a PrnConfig record and its archive bytes, and loads
 * or stores those bytes as a file. ReadConfig gathers the whole file and passes it to ParseConfig,
 * which draws the fields from an ArchiveReader; WriteConfig takes the opposite path through
 * SerializeConfig. The fields carry no tags, so parser and serializer must keep the same order.
 * Numbers are stored with the low byte first.
 */
#include "printer_config/prn_config.h"

#include "platform/paths.h"
#include "platform/text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <optional>

namespace quillory {

// The match is case-sensitive and may lie anywhere in the name: "XCOM3" is kept, "com3" becomes
// "COM1". The returned reference points into this record.
const std::u16string& PrnConfig::PortName() {
  if (portName.find(u"COM") == std::u16string::npos) portName = u"COM1";
  return portName;
}

namespace {

// Reads the object-archive encoding of the file, never past its end.
class ArchiveReader {
public:
  // Keeps a view, so the caller's bytes must outlive the reader.
  explicit ArchiveReader(std::string_view bytes) : bytes_(bytes) {}

  // Takes up to four bytes, low byte first: 2C 01 with width 2 gives 300. pos_ never passes the
  // end, so the subtraction cannot wrap, and a failed read consumes nothing.
  std::optional<uint32_t> Read(size_t width) {
    if (bytes_.size() - pos_ < width) return std::nullopt;
    uint32_t value = 0;
    // Without the cast through unsigned char, a byte of 0x80 or more could be sign-extended and
    // set the higher bits.
    for (size_t i = 0; i < width; ++i) value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes_[pos_ + i])) << (8 * i);
    pos_ += width;
    return value;
  }

  std::optional<int32_t> ReadInt32() {
    auto v = Read(4);
    if (!v) return std::nullopt;
    return static_cast<int32_t>(*v);
  }

  // A length prefix: one byte below 0xFF, else 0xFF and a 16-bit count below
  // 0xFFFF, else 0xFFFF and a 32-bit count. The 16-bit value 0xFFFE after the
  // first 0xFF marks wide characters; the count then follows in the same form.
  std::optional<std::u16string> ReadString() {
    bool wide = false;
    auto length = ReadLength(&wide, true);
    if (!length) return std::nullopt;
    size_t charSize = wide ? 2 : 1;
    // Dividing what is left avoids a product that might overflow, and testing before the resize
    // keeps a corrupt count from asking for a huge allocation.
    if (*length > (bytes_.size() - pos_) / charSize) return std::nullopt; // longer than the file
    std::u16string text;
    if (wide) {
      text.resize(*length);
      for (size_t i = 0; i < *length; ++i)
        text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes_[pos_ + 2 * i]) |
                                        (static_cast<unsigned char>(bytes_[pos_ + 2 * i + 1]) << 8));
    } else {
      text = FromCodePage(bytes_.substr(pos_, *length));
    }
    // Advances by the stored size, not by text.size(), since code page conversion may change the
    // number of characters.
    pos_ += *length * charSize;
    return text;
  }

private:
  // For FF FE FF 04 the first byte leads to the 16-bit value 0xFFFE, which sets wide; the second
  // pass then reads 4. The marker is accepted once, so the recursion ends there, and a second
  // 0xFFFE counts as the length 65534.
  std::optional<size_t> ReadLength(bool* wide, bool markerAllowed) {
    auto b = Read(1);
    if (!b) return std::nullopt;
    if (*b < 0xFF) return *b;
    auto w = Read(2);
    if (!w) return std::nullopt;
    if (*w == 0xFFFE && markerAllowed) {
      *wide = true;
      return ReadLength(wide, false);
    }
    if (*w < 0xFFFF) return *w;
    auto d = Read(4);
    if (!d) return std::nullopt;
    return *d;
  }

  std::string_view bytes_;
  size_t pos_ = 0;
};

// The 16-bit form stops below 0xFFFE because ReadLength could take that value for the wide marker.
// So 254 becomes FE, 300 becomes FF 2C 01, and 65534 becomes FF FF FF FE FF 00 00.
void WriteLength(std::string& out, size_t length) {
  auto put = [&out](uint32_t value, int width) {
    for (int i = 0; i < width; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  if (length < 0xFF) {
    put(static_cast<uint32_t>(length), 1);
  } else if (length < 0xFFFE) {
    put(0xFF, 1);
    put(static_cast<uint32_t>(length), 2);
  } else {
    put(0xFF, 1);
    put(0xFFFF, 2);
    put(static_cast<uint32_t>(length), 4);
  }
}

// Writes the wide form whatever the text, with the length in 16-bit units: "COM1" becomes FF FE FF
// 04 43 00 4F 00 4D 00 31 00.
void WriteString(std::string& out, std::u16string_view text) {
  out += "\xFF\xFE\xFF";
  WriteLength(out, text.size());
  for (char16_t c : text) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
}

void WriteInt32(std::string& out, int32_t value) {
  auto u = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) out += static_cast<char>((u >> (8 * i)) & 0xFF);
}

std::string ConfigPath() {
  char path[4096];
  if (qyResolvePath(kConfigFileName, path, sizeof path) < 0) return {};
  return path;
}

} // namespace

bool ParseConfig(std::string_view bytes, PrnConfig* out) {
  *out = PrnConfig{};
  ArchiveReader reader(bytes);
  PrnConfig config;
  // Each read runs only if the one before it succeeded, so a failure passes down the chain and
  // testing the last field covers them all. The fields collect in a local record, and *out
  // receives it only once it is complete.
  auto version = reader.ReadString();
  auto driver = version ? reader.ReadString() : std::nullopt;
  auto baud = driver ? reader.ReadString() : std::nullopt;
  auto portType = baud ? reader.ReadInt32() : std::nullopt;
  auto paper = portType ? reader.ReadString() : std::nullopt;
  auto margin = paper ? reader.ReadString() : std::nullopt;
  auto portName = margin ? reader.ReadString() : std::nullopt;
  if (!portName) return false;
  config.version = *version;
  config.driverLibrary = *driver;
  config.baudRate = *baud;
  config.portType = *portType;
  config.paperName = *paper;
  config.leftMargin = *margin;
  config.portName = *portName;
  // Only the exact version "1.01" has the further fields; for another version they keep their
  // defaults and any bytes left over are ignored.
  if (config.version == kConfigVersion) {
    auto reserved = reader.ReadInt32();
    auto address = reserved ? reader.ReadString() : std::nullopt;
    auto port = address ? reader.ReadString() : std::nullopt;
    if (!port) return false;
    config.reservedValue = *reserved;
    config.remoteAddress = *address;
    config.remotePort = *port;
  }
  *out = std::move(config);
  return true;
}

std::string SerializeConfig(const PrnConfig& config) {
  std::string out;
  WriteString(out, kConfigVersion);
  WriteString(out, config.driverLibrary);
  WriteString(out, config.baudRate);
  WriteInt32(out, config.portType);
  WriteString(out, config.paperName);
  WriteString(out, config.leftMargin);
  WriteString(out, config.portName);
  WriteInt32(out, config.reservedValue);
  WriteString(out, config.remoteAddress);
  WriteString(out, config.remotePort);
  return out;
}

bool ReadConfig(PrnConfig* out) {
  *out = PrnConfig{};
  std::string path = ConfigPath();
  if (path.empty()) return false;
  // Opened for reading only, so a read-only file reads as well as any other;
  // without waiting, so a FIFO in its place cannot hang the open, and only a
  // regular file is read.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return false;
  }
  constexpr size_t kMaxFile = 16u << 20; // no real configuration comes near this
  std::string bytes;
  char chunk[65536];
  bool ok = true;
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    // A read error rejects the whole file, including what was already read.
    if (n < 0) {
      ok = false;
      break;
    }
    if (n == 0) break;
    bytes.append(chunk, static_cast<size_t>(n));
    // Tested after each append, so the buffer exceeds the limit by at most one 64 KiB chunk.
    if (bytes.size() > kMaxFile) {
      ok = false;
      break;
    }
  }
  ::close(fd);
  // If reading failed, parsing is skipped and *out keeps the empty record set at the start.
  return ok && ParseConfig(bytes, out);
}

bool WriteConfig(const PrnConfig& config) {
  std::string path = ConfigPath();
  if (path.empty()) return false;
  // Only a regular file is written: the open neither waits for a FIFO's
  // reader nor truncates a device, and anything else is refused.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  struct stat info {};
  // The order matters: the file is emptied only after it has proved to be a regular one.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || ::ftruncate(fd, 0) != 0) {
    ::close(fd);
    return false;
  }
  std::string bytes = SerializeConfig(config);
  size_t done = 0;
  while (done < bytes.size()) {
    // write may accept fewer bytes than offered, so the loop carries on from the count done so
    // far.
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // close stands first so that it runs even after a short write. Its own failure counts too,
  // because a delayed write error may surface there.
  bool ok = ::close(fd) == 0 && done == bytes.size();
  return ok;
}

} // namespace quillory
