/*
 * Fills one new sheet from CSV text. ReadCsv adds the sheet, normalizes the text, picks the
 * delimiter and runs the orcus parser, which calls back into CsvHandler; that counts rows and
 * columns and passes the fields to the WorkbookImport. Normalizing has to come first, because the
 * delimiter scan ends at the first '\n'. A refused cell leaves the parser as LoadLimitExceeded and
 * ends as a false return with a reason.
 */
#include "vellum/sheet/csv_import.h"

#include "platform/text.h"

#include <orcus/csv_parser.hpp>

namespace quillory::vellum {

namespace {

// Tests the byte pattern only: lead byte 0xC3 begins with the bits 110, so n is 2 and one byte of
// the form 10xxxxxx has to follow. Empty text passes.
bool IsUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > text.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

// UTF-8 with LF line ends: the reader takes a line end only as LF.
std::string Normalize(std::string_view text) {
  std::string utf8 = IsUtf8(text) ? std::string(text) : ToUtf8(FromCodePage(text));
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size(); ++i) {
    if (utf8[i] == '\r') {
      out += '\n';
      if (i + 1 < utf8.size() && utf8[i + 1] == '\n') ++i;
    } else {
      out += utf8[i];
    }
  }
  return out;
}

// The delimiter the first line uses most, outside quotes.
char Delimiter(std::string_view text) {
  size_t commas = 0, semicolons = 0, tabs = 0;
  bool quoted = false;
  for (char c : text) {
    // A doubled quote flips the flag twice and so leaves it unchanged.
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '\n') break;
    commas += c == ',';
    semicolons += c == ';';
    tabs += c == '\t';
  }
  // Ties with the comma go to the comma: "a;b,c" gives ',', while "a;b;c,d" gives ';'.
  if (tabs > commas && tabs >= semicolons) return '\t';
  if (semicolons > commas) return ';';
  return ',';
}

class CsvHandler {
public:
  CsvHandler(WorkbookImport& import, int sheet) : import_(import), sheet_(sheet) {}
  void begin_parse() {}
  void end_parse() {}
  void begin_row() { column_ = 0; }
  void end_row() { ++row_; }
  void cell(const char* p, size_t n, bool) {
    // The callback returns nothing, so an exception is what stops the parser.
    if (!import_.AddText(sheet_, row_, column_, std::string_view(p, n))) throw LoadLimitExceeded{};
    ++column_;
  }

private:
  WorkbookImport& import_;
  int sheet_;
  int32_t row_ = 0;
  int32_t column_ = 0;
};

} // namespace

bool ReadCsv(std::string_view text, std::string_view sheetName, WorkbookImport& import, std::string* reason) {
  const int sheet = import.AddSheet(sheetName);
  if (sheet < 0) {
    *reason = "too many sheets";
    return false;
  }
  // The parser reads straight from this buffer, which must outlive it.
  const std::string normalized = Normalize(text);
  orcus::csv::parser_config config;
  config.delimiters = std::string(1, Delimiter(normalized));
  config.text_qualifier = '"';
  config.trim_cell_value = false;
  CsvHandler handler(import, sheet);
  orcus::csv_parser<CsvHandler> parser(normalized.data(), normalized.size(), handler, config);
  try {
    parser.parse();
  } catch (const LoadLimitExceeded&) {
    *reason = "the file holds more cells than can be printed";
    return false;
  } catch (const std::exception& e) {
    *reason = std::string("not a readable CSV file: ") + e.what();
    return false;
  }
  return true;
}

} // namespace quillory::vellum
