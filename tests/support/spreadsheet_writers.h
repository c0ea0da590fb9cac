#pragma once
// Spreadsheet files made from scratch for the tests, benchmarks and seed
// corpora, each written as its format describes itself: OpenDocument
// (.ods: a zip of XML parts), Office Open XML (.xlsx: a zip of XML parts
// with shared strings and number formats), Excel 2003 XML, Gnumeric
// (gzip-compressed XML) and CSV.
#include "tests/support/zip_writer.h"

#include <optional>
#include <string>
#include <vector>

namespace quillory::test {

struct BookCell {
  enum class Kind { kText, kNumber, kFormula, kDate };
  Kind kind = Kind::kText;
  std::string text;    // kText: the text; kFormula: the formula in A1 notation, without "="; kDate: "YYYY-MM-DD"
  double number = 0;   // kNumber: the value; kFormula: its result; kDate: the day's serial number (1900 system)
  std::string format;  // the number format code ("#,##0.00", "yyyy-mm-dd"); empty: General
  std::string shown;   // what a spreadsheet program shows; a CSV file holds this
};
using BookRow = std::vector<std::optional<BookCell>>; // an empty optional is an empty cell

struct BookSheet {
  std::string name;
  std::vector<BookRow> rows;
};

struct Book {
  std::vector<BookSheet> sheets;
};

BookCell TextCell(const std::string& text);
BookCell NumberCell(double value, const std::string& format, const std::string& shown);
BookCell FormulaCell(const std::string& formula, double result, const std::string& format, const std::string& shown);
BookCell DateCell(int year, int month, int day);

// Budget: 120 rows of 8 columns (a heading row, 118 items with amounts, a
// formula for each item's total and a due date, and a row of column totals);
// Notes: 3 rows of 1 column.
Book BudgetBook();

// A sheet `rows` x `columns` of numbers and texts, for sizes and speed.
BookSheet GridSheet(const std::string& name, int rows, int columns);

std::string WriteXlsx(const Book& book);
std::string WriteOds(const Book& book);
std::string WriteExcel2003Xml(const Book& book);
std::string WriteGnumeric(const Book& book); // gzip-compressed, as Gnumeric saves
std::string WriteCsv(const BookSheet& sheet);

// An Office Open XML workbook of one sheet "S" whose <sheetData> holds the
// given XML as it stands, for cell types the Book model does not write.
std::string WriteXlsxSheetData(const std::string& sheetData);

// The parts of the book's archive, to be zipped with MakeZip.
std::vector<ZipEntry> XlsxArchiveParts(const Book& book);
std::vector<ZipEntry> OdsArchiveParts(const Book& book);

// The book's archive with one part ("xl/styles.xml", "content.xml") holding
// the given text instead, or added when the book has no such part.
std::string WriteXlsxWithPart(const Book& book, const std::string& name, const std::string& content);
std::string WriteOdsWithPart(const Book& book, const std::string& name, const std::string& content);

// The namespace declarations of an OpenDocument spreadsheet's XML parts
// (office, style, text, table, number, fo, of, loext, calcext), for the
// root element of a hand-written content.xml or styles.xml.
std::string OdsNamespaces();
// An OpenDocument spreadsheet of the given content.xml and styles.xml, with
// its mimetype and manifest.
std::string MakeOds(const std::string& content, const std::string& styles);

// A budget laid out as a spreadsheet program saves it: 150 rows of 10
// columns, a bold title over all ten (merged, 14 points), a bold header
// row the file repeats on every page (its print titles), the file's column
// widths (column A kLaidOutBudgetColumnA points, the others wider), one
// wrapped note (kLaidOutBudgetNote, in column J of row 3) and amounts in
// #,##0.00. `fitToWidth`: the file asks for the sheet scaled to the
// page width.
inline constexpr double kLaidOutBudgetColumnA = 30; // points
inline constexpr const char* kLaidOutBudgetTitle = "Household budget 2024, every amount in pounds sterling";
inline constexpr const char* kLaidOutBudgetNote = "Paid in two parts: the first in March and the rest after the audit";
std::string WriteLaidOutBudgetOds(bool fitToWidth = false);
std::string WriteLaidOutBudgetXlsx(bool fitToWidth = false);

// "A", "B", ... "Z", "AA" for a 0-based column.
std::string ColumnName(int column);

} // namespace quillory::test
