#include "tools/quillory/text_reader.h"

#include "platform/text.h"

#include <cerrno>
#include <cstring>

namespace quillory::cli {

namespace {

constexpr size_t kBlock = 65536;
constexpr char16_t kShown = u'\xFFFD'; // stands for a control character

// Length of the UTF-8 sequence a lead byte starts (0: not a lead byte).
size_t SequenceLength(uint8_t lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return lead >= 0xC2 ? 2 : 0;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return lead <= 0xF4 ? 4 : 0;
  return 0;
}

// The code point of a complete sequence, or nothing when it is malformed
// (bad continuation, overlong, a surrogate, beyond U+10FFFF).
std::optional<uint32_t> DecodeSequence(const uint8_t* s, size_t n) {
  static constexpr uint32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
  uint32_t c = n == 1 ? s[0] : n == 2 ? s[0] & 0x1Fu : n == 3 ? s[0] & 0x0Fu : s[0] & 0x07u;
  for (size_t k = 1; k < n; ++k) {
    if ((s[k] & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (s[k] & 0x3Fu);
  }
  if (c < kMinimum[n] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) return std::nullopt;
  return c;
}

// Checks UTF-8 across blocks: bytes of a sequence cut by a block end wait in
// carry for the next block.
class Utf8Check {
public:
  bool Feed(const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count && valid_; ++i) {
      carry_[have_++] = bytes[i];
      const size_t need = SequenceLength(carry_[0]);
      if (need == 0) return valid_ = false;
      if (have_ < need) continue;
      if (!DecodeSequence(carry_, need)) return valid_ = false;
      have_ = 0;
    }
    return valid_;
  }
  bool Finish() const { return valid_ && have_ == 0; }

private:
  uint8_t carry_[4] = {};
  size_t have_ = 0;
  bool valid_ = true;
};

} // namespace

std::optional<TextFacts> ExamineText(const std::string& path, std::string* error) {
  FILE* raw = std::fopen(path.c_str(), "rb");
  if (!raw) {
    *error = std::strerror(errno);
    return std::nullopt;
  }
  std::unique_ptr<FILE, int (*)(FILE*)> file(raw, &std::fclose);
  TextFacts facts;
  Utf8Check check;
  std::string block(kBlock, '\0');
  bool first = true;
  size_t total = 0;
  for (;;) {
    const size_t n = std::fread(block.data(), 1, block.size(), file.get());
    if (n == 0) break;
    const auto* bytes = reinterpret_cast<const uint8_t*>(block.data());
    size_t skip = 0;
    if (first) {
      first = false;
      if (n >= 3 && std::memcmp(bytes, "\xEF\xBB\xBF", 3) == 0) {
        skip = facts.markBytes = 3;
      } else if (n >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        facts.encoding = TextEncoding::Utf16LE;
        skip = facts.markBytes = 2;
      } else if (n >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
        facts.encoding = TextEncoding::Utf16BE;
        skip = facts.markBytes = 2;
      }
    }
    total += n - skip;
    if (facts.encoding == TextEncoding::Utf8) check.Feed(bytes + skip, n - skip);
  }
  if (std::ferror(file.get())) {
    *error = std::strerror(errno ? errno : EIO);
    return std::nullopt;
  }
  facts.empty = total == 0;
  if (facts.encoding == TextEncoding::Utf8 && !check.Finish()) facts.encoding = TextEncoding::CodePage;
  return facts;
}

TextReader::TextReader(const std::string& path, const TextFacts& facts)
    : file_(std::fopen(path.c_str(), "rb")), encoding_(facts.encoding) {
  if (file_ && facts.markBytes > 0) {
    char mark[3];
    if (std::fread(mark, 1, facts.markBytes, file_.get()) != facts.markBytes) failed_ = true;
  }
}

void TextReader::Decode(const uint8_t* bytes, size_t count, bool last) {
  std::string data = carry_;
  data.append(reinterpret_cast<const char*>(bytes), count);
  carry_.clear();
  const auto* s = reinterpret_cast<const uint8_t*>(data.data());
  const size_t n = data.size();
  size_t i = 0;
  switch (encoding_) {
  case TextEncoding::CodePage: {
    pending_ += FromCodePage(data);
    return;
  }
  case TextEncoding::Utf16LE:
  case TextEncoding::Utf16BE: {
    const bool little = encoding_ == TextEncoding::Utf16LE;
    for (; i + 1 < n; i += 2)
      pending_ += static_cast<char16_t>(little ? s[i] | (s[i + 1] << 8) : (s[i] << 8) | s[i + 1]);
    break;
  }
  case TextEncoding::Utf8: {
    while (i < n) {
      const size_t need = SequenceLength(s[i]);
      if (need > 1 && i + need > n && !last) break; // the rest comes with the next block
      std::optional<uint32_t> c = need && i + need <= n ? DecodeSequence(s + i, need) : std::nullopt;
      if (c) {
        AppendUtf16(pending_, *c);
        i += need;
      } else {
        pending_ += kShown; // cannot happen in a file that passed ExamineText
        ++i;
      }
    }
    break;
  }
  }
  if (i < n) {
    if (last)
      pending_ += kShown; // an odd byte at the end of a UTF-16 file
    else
      carry_.assign(data, i, std::string::npos);
  }
}

bool TextReader::Fill() {
  if (eof_ || !file_) return false;
  uint8_t block[kBlock];
  const size_t n = std::fread(block, 1, sizeof block, file_.get());
  if (n < sizeof block) {
    eof_ = true;
    failed_ = failed_ || std::ferror(file_.get()) != 0;
  }
  pending_.erase(0, at_);
  at_ = 0;
  Decode(block, n, eof_);
  return true;
}

bool TextReader::Next(Piece* piece, std::u16string* line) {
  line->clear();
  bool started = false; // characters (or an empty line) belong to this line
  for (;;) {
    if (at_ >= pending_.size()) {
      if (!Fill() && at_ >= pending_.size()) {
        if (!started) return false;
        *piece = Piece::Line;
        return true;
      }
      continue;
    }
    const char16_t c = pending_[at_];
    if (afterCarriageReturn_) {
      afterCarriageReturn_ = false;
      if (c == u'\n') {
        ++at_;
        continue;
      }
    }
    if (c == u'\n' || c == u'\r') {
      ++at_;
      afterCarriageReturn_ = c == u'\r';
      *piece = Piece::Line;
      return true;
    }
    if (c == u'\f') {
      if (started) { // the line before the form feed first; the break comes next
        *piece = Piece::Line;
        return true;
      }
      ++at_;
      *piece = Piece::PageBreak;
      return true;
    }
    if (line->size() >= kLongestLine) { // a very long line goes in pieces
      *piece = Piece::Line;
      return true;
    }
    started = true;
    *line += (c < 0x20 && c != u'\t') || c == 0x7F ? kShown : c;
    ++at_;
  }
}

} // namespace quillory::cli
