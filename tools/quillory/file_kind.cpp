#include "tools/quillory/file_kind.h"

#include "platform/plugin_entry.h"
#include "tools/quillory/media_types.h"
#include "vellum/print/sheet_reader.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>

namespace quillory::cli {

namespace {

// The file-type plug-in's entry, loaded with the first file our own checks
// cannot place.
QyMediaTypeFunction MediaTypeEntry() {
  static const QyMediaTypeFunction entry = LoadPluginEntry<QyMediaTypeFunction>(kMediaTypesLibrary, "QyMediaType");
  return entry;
}

std::string LowerExtension(const std::string& name) {
  std::string extension = std::filesystem::path(name).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

bool StartsWith(std::string_view bytes, std::string_view magic) { return bytes.substr(0, magic.size()) == magic; }

// Text by our own measure, where libmagic calls a file binary for a stray
// control character: a byte-order mark, or nine bytes in ten printable
// ASCII, white space or parts of valid UTF-8 sequences.
bool ReadsAsText(std::string_view bytes) {
  if (StartsWith(bytes, "\xFF\xFE") || StartsWith(bytes, "\xFE\xFF") || StartsWith(bytes, "\xEF\xBB\xBF")) return true;
  size_t good = 0;
  for (size_t i = 0; i < bytes.size();) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if ((c >= 0x20 && c < 0x7F) || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
      ++good;
      ++i;
      continue;
    }
    const size_t length = c >= 0xF0 && c < 0xF5 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
    bool valid = length > 0 && i + length <= bytes.size();
    for (size_t k = 1; valid && k < length; ++k) valid = (static_cast<unsigned char>(bytes[i + k]) & 0xC0) == 0x80;
    // A sequence cut off at the end of the head is given the benefit of the doubt.
    if (length > 0 && i + length > bytes.size()) valid = true;
    if (valid) {
      good += std::min(length, bytes.size() - i);
      i += length;
    } else {
      ++i;
    }
  }
  return good * 10 >= bytes.size() * 9;
}

// The picture formats the image decoder reads.
bool LooksLikeImage(std::string_view head) {
  return StartsWith(head, "\x89PNG\r\n\x1A\n") || StartsWith(head, "\xFF\xD8\xFF") || StartsWith(head, "GIF87a") ||
         StartsWith(head, "GIF89a") || StartsWith(head, "BM");
}

// Report markup: a file named ".htm" or ".html", or text that starts with an "<html" tag.
bool LooksLikeReport(const std::string& name, std::string_view head) {
  const std::string extension = LowerExtension(name);
  if (extension == ".htm" || extension == ".html") return true;
  size_t i = StartsWith(head, "\xEF\xBB\xBF") ? 3 : 0;
  while (i < head.size() && (head[i] == ' ' || head[i] == '\t' || head[i] == '\r' || head[i] == '\n')) ++i;
  return head.substr(i, 5) == "<html";
}

// True when the text holds the ASCII word in any case ("xml" in "<?XML").
bool ContainsWord(std::string_view text, std::string_view word) {
  return std::search(text.begin(), text.end(), word.begin(), word.end(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         }) != text.end();
}

bool IsTextType(const std::string& type) {
  return type.starts_with("text/") || type == "application/json" || type == "application/xml" ||
         type == "image/svg+xml" || type == "application/x-empty";
}

} // namespace

std::string MediaTypeOf(std::string_view bytes) {
  char type[256] = "";
  const QyMediaTypeFunction entry = MediaTypeEntry();
  if (!entry || !entry(bytes.data(), bytes.size(), type, sizeof type)) return "application/octet-stream";
  return type;
}

FileKindFound FindFileKind(std::string_view head, const std::string& name, const SpreadsheetCheck& isSpreadsheet) {
  FileKindFound found;
  // Text with no archive, PDF or picture signature, and either no markup or
  // report markup that names neither XML nor SVG, goes the same way whatever
  // libmagic would call it (its answer only names what cannot be printed), so
  // plain text and reports are printed without loading libmagic's database.
  const bool archive = StartsWith(head, "PK\x03\x04") || StartsWith(head, "\x1F\x8B");
  const bool plainText = !archive && head.find("%PDF-") == std::string_view::npos && !LooksLikeImage(head) &&
                         ReadsAsText(head) &&
                         (head.find('<') == std::string_view::npos ||
                          (LooksLikeReport(name, head) && !ContainsWord(head, "xml") && !ContainsWord(head, "svg")));
  found.mediaType = plainText ? std::string("text/plain") : MediaTypeOf(head);
  const std::string& type = found.mediaType;
  auto is = [&found](FileKind kind) {
    found.kind = kind;
    return found;
  };
  if (StartsWith(head, "%PDF-") || type == "application/pdf") return is(FileKind::kPdf);
  if (type == "application/msword") return is(FileKind::kWord);
  if (LooksLikeImage(head) && type.starts_with("image/")) return is(FileKind::kPicture);
  const bool text = IsTextType(type) || ReadsAsText(head);
  const bool xml = text && (type.find("xml") != std::string::npos || head.find("<?xml") != std::string_view::npos);
  const bool csvName = LowerExtension(name) == ".csv";
  if ((archive || xml || (text && csvName)) && isSpreadsheet) {
    const std::string format = isSpreadsheet();
    if (!format.empty() && (format != "CSV" || csvName)) return is(FileKind::kSpreadsheet);
  }
  if (!text || archive) return found;
  if (LowerExtension(name) == ".psw") return is(FileKind::kDocument);
  if (LooksLikeReport(name, head)) return is(FileKind::kReport);
  return is(FileKind::kText);
}

FileKindFound FindFileKindOfFile(const std::string& path, const std::string& name) {
  // Up to 64 KiB, read into memory that is not cleared first, so that a
  // small file touches only what it fills.
  constexpr size_t kHead = 64 * 1024;
  const auto buffer = std::make_unique_for_overwrite<char[]>(kHead);
  std::ifstream in(path, std::ios::binary);
  in.read(buffer.get(), static_cast<std::streamsize>(kHead));
  const std::string head(buffer.get(), static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  return FindFileKind(head, name, [&] {
    vellum::Workbook book;
    const vellum::LoadOutcome outcome = vellum::ReadSpreadsheetFile(path, &book);
    return outcome.ok() ? outcome.format : std::string();
  });
}

} // namespace quillory::cli
