#pragma once
// Reading a text document piece by piece, so printing holds one page's worth
// of it at a time however long the document is.
//
// Every byte of the file reaches the layout: line ends (LF, CR LF, CR) end
// lines, a form feed ends the page, a tab stays a tab, and any other control
// character (a NUL included) is shown as U+FFFD instead of ending the text.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace quillory::cli {

enum class TextEncoding {
  Utf8,     // also plain ASCII; a UTF-8 byte-order mark is skipped
  Utf16LE,  // from its byte-order mark
  Utf16BE,  // from its byte-order mark
  CodePage  // not valid UTF-8: the device's code page (Windows-1252)
};

// What one pass over the file found.
struct TextFacts {
  TextEncoding encoding = TextEncoding::Utf8;
  size_t markBytes = 0;  // the byte-order mark to skip
  bool empty = true;     // nothing after the mark
};

// Reads the whole file once, without keeping it. Empty when it cannot be
// read (*error then says why, with the system's reason).
std::optional<TextFacts> ExamineText(const std::string& path, std::string* error);

class TextReader {
public:
  enum class Piece { Line, PageBreak };

  TextReader(const std::string& path, const TextFacts& facts);
  bool ok() const { return file_ != nullptr; }
  // The next line (without its end) or page break; false at the end of the
  // text. A line longer than kLongestLine characters comes in pieces of that
  // length.
  bool Next(Piece* piece, std::u16string* line);
  // True when reading stopped on a read error rather than at the end.
  bool failed() const { return failed_; }

  static constexpr size_t kLongestLine = 65536;

private:
  bool Fill();              // decodes the next block of the file into pending_
  void Decode(const uint8_t* bytes, size_t count, bool last);

  struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<FILE, FileCloser> file_;
  TextEncoding encoding_;
  std::u16string pending_;  // decoded characters not yet handed out
  size_t at_ = 0;           // next character of pending_
  std::string carry_;       // bytes of a character cut by the block end
  bool eof_ = false;
  bool failed_ = false;
  bool afterCarriageReturn_ = false; // a CR was last: an LF right after it belongs to it
};

} // namespace quillory::cli
