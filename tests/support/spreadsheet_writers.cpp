/*
 * Builds sample spreadsheets in memory and turns them into the bytes of XLSX, ODS, Excel 2003 XML,
 * Gnumeric and CSV files. The cell makers and sample builders fill sheets whose cells carry a
 * value, a number format and the text to show; the writers then walk the cells and take the fields
 * their format needs. Where styles are numbered, Formats() lists the distinct formats and
 * FormatIndex() gives a cell's place in that list. The laid-out budget uses no such cells: both
 * its writers take texts, amounts and widths from the same Budget functions and write their XML
 * directly.
 */
#include "tests/support/spreadsheet_writers.h"

#include "tests/support/zip_writer.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>

namespace quillory::test {

namespace {

// Works character by character on the input, so the ampersand of an entity just added is not
// escaped in its turn. The double quote is replaced as well because the result also goes into
// attribute values.
std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '"': out += "&quot;"; break;
    default: out += c;
    }
  }
  return out;
}

std::string Number(double value) {
  // Fifteen significant digits give short decimals back as they were written and drop trailing
  // zeros: 37.25 stays "37.25" and 45292.0 becomes "45292". From 1e15 on the result has an
  // exponent.
  char text[64];
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

// Days from 1970-01-01 to the civil date.
long DaysFromCivil(int year, int month, int day) {
  // Years are counted from March, so that a leap day is the last day of its year and shifts no
  // month after it. January and February therefore belong to the year before.
  year -= month <= 2;
  // An era is 400 years, after which the calendar repeats. The 399 makes the division round down
  // for negative years: -1 gives -400 / 400 = -1, where plain division would give 0.
  const long era = (year >= 0 ? year : year - 399) / 400;
  const long yearOfEra = year - era * 400;
  // Spreads the months of 31 and 30 days from March on: March has 2 / 5 = 0 days before it, April
  // 155 / 5 = 31, May 308 / 5 = 61.
  const long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // An era has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01. For 1970-01-01
  // itself the era is 4, the year of the era 369 and the day of the year 306, so 4 * 146097 +
  // 135080 - 719468 = 0.
  return era * 146097 + dayOfEra - 719468;
}

// Formats the magnitude, groups the digits before the point in threes and puts the sign back last.
// The sign is kept out of the digits since it would be counted as one of them: -1234.5 with two
// decimals gives "-1,234.50", and 100 gives "100.00" without a comma.
std::string Thousands(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, std::fabs(value));
  std::string digits = text;
  const size_t point = digits.find('.');
  std::string whole = digits.substr(0, point), grouped;
  for (size_t i = 0; i < whole.size(); ++i) {
    if (i > 0 && (whole.size() - i) % 3 == 0) grouped += ',';
    grouped += whole[i];
  }
  return (value < 0 ? "-" : "") + grouped + (point == std::string::npos ? "" : digits.substr(point));
}

// The distinct number formats of a book, in the order first met.
std::vector<std::string> Formats(const Book& book) {
  // The order of this list is the style numbering of a file, so the styles have to be written in
  // the same order in which the cells look them up. In BudgetBook() the amount format "#,##0.00"
  // comes first and "yyyy-mm-dd" second.
  std::vector<std::string> formats;
  for (const auto& sheet : book.sheets)
    for (const auto& row : sheet.rows)
      for (const auto& cell : row)
        if (cell && !cell->format.empty()) {
          bool known = false;
          for (const auto& f : formats) known = known || f == cell->format;
          if (!known) formats.push_back(cell->format);
        }
  return formats;
}

// Counts from 1 and leaves 0 for the default style, where an empty format ends up because
// Formats() skips it.
int FormatIndex(const std::vector<std::string>& formats, const std::string& format) {
  for (size_t i = 0; i < formats.size(); ++i)
    if (formats[i] == format) return static_cast<int>(i) + 1;
  return 0;
}

// A1 references in a formula as absolute R1C1 ones ("C2" -> "R2C3").
std::string R1C1(const std::string& formula) {
  // Looks for a run of capitals from i to j and a run of digits from j to k; each branch moves i
  // forward, so the loop ends. "SUM(C2:F2)" becomes "SUM(R2C3:R2C6)": SUM has no digits after it
  // and is copied, C2 and F2 are rewritten.
  std::string out;
  for (size_t i = 0; i < formula.size();) {
    size_t j = i;
    while (j < formula.size() && std::isupper(static_cast<unsigned char>(formula[j]))) ++j;
    size_t k = j;
    while (k < formula.size() && std::isdigit(static_cast<unsigned char>(formula[k]))) ++k;
    const bool startsWord = i == 0 || !std::isalnum(static_cast<unsigned char>(formula[i - 1]));
    // A reference starts a word, has one to three letters and a row number, and no parenthesis
    // after it. This keeps a function name like LOG10( as it is, and also a name like rateA1,
    // whose end looks like a reference.
    if (startsWord && j > i && j - i <= 3 && k > j && (k == formula.size() || formula[k] != '(')) {
      int column = 0;
      // Letters are digits of base 26 with A as 1: C gives 3, AB gives 1 * 26 + 2 = 28.
      for (size_t c = i; c < j; ++c) column = column * 26 + (formula[c] - 'A' + 1);
      out += "R" + formula.substr(j, k - j) + "C" + std::to_string(column);
      i = k;
    } else if (j > i) {
      out += formula.substr(i, j - i);
      i = j;
    } else {
      out += formula[i++];
    }
  }
  return out;
}

// An A1 range "C2:C119" as OpenFormula's "[.C2:.C119]".
std::string OpenFormula(const std::string& formula) {
  // Finds references by the same two runs as R1C1(), but treats a range as one unit with a single
  // pair of brackets around both ends. "SUM(C2:C119)" becomes "SUM([.C2:.C119])", and a lone C2
  // becomes "[.C2]".
  std::string out;
  for (size_t i = 0; i < formula.size();) {
    size_t j = i;
    while (j < formula.size() && std::isupper(static_cast<unsigned char>(formula[j]))) ++j;
    size_t k = j;
    while (k < formula.size() && std::isdigit(static_cast<unsigned char>(formula[k]))) ++k;
    if (j > i && k > j && (k == formula.size() || formula[k] != '(')) {
      const std::string first = formula.substr(i, k - i);
      if (k < formula.size() && formula[k] == ':') {
        // Takes the far end of the range along and jumps past it; otherwise the next round would
        // put that end in brackets of its own.
        size_t m = k + 1;
        while (m < formula.size() && std::isalnum(static_cast<unsigned char>(formula[m]))) ++m;
        out += "[." + first + ":." + formula.substr(k + 1, m - k - 1) + "]";
        i = m;
      } else {
        out += "[." + first + "]";
        i = k;
      }
    } else if (j > i) {
      out += formula.substr(i, j - i);
      i = j;
    } else {
      out += formula[i++];
    }
  }
  return out;
}

// Goes by a few marks in the format string and does not parse it: a 'y' selects the date style
// year-month-day, whatever the order in the string, and other formats become numbers with decimals
// and grouping.
std::string OdsNumberStyle(const std::string& name, const std::string& format) {
  if (format.find('y') != std::string::npos)
    return "<number:date-style style:name=\"" + name + "\"><number:year number:style=\"long\"/><number:text>-</number:text>"
           "<number:month number:style=\"long\"/><number:text>-</number:text><number:day number:style=\"long\"/>"
           "</number:date-style>";
  const size_t point = format.find('.');
  // What follows the point is counted as decimals, so a format has to end with its decimal digits:
  // "#,##0.00" has 8 characters with the point at 5, which gives 8 - 5 - 1 = 2.
  const int decimals = point == std::string::npos ? 0 : static_cast<int>(format.size() - point - 1);
  const bool grouping = format.find(',') != std::string::npos;
  return "<number:number-style style:name=\"" + name + "\"><number:number number:decimal-places=\"" +
         std::to_string(decimals) + "\" number:min-integer-digits=\"1\"" + (grouping ? " number:grouping=\"true\"" : "") +
         "/></number:number-style>";
}

} // namespace

// Declared here because functions above its definition call it. Like the definition it stands
// outside the unnamed namespace; a second declaration inside would make those calls ambiguous.
std::vector<ZipEntry> OdsParts(const Book& book);

// Turns a column counted from 0 into letters. Letters have no zero digit, hence the count from 1
// and the c - 1 in each round: 2 gives "C", 25 gives "Z", and 26 runs through c = 27 and c = 1 to
// "AA". A negative column gives an empty string.
std::string ColumnName(int column) {
  std::string name;
  for (int c = column + 1; c > 0; c = (c - 1) / 26) name.insert(name.begin(), static_cast<char>('A' + (c - 1) % 26));
  return name;
}

BookCell TextCell(const std::string& text) {
  BookCell cell;
  cell.kind = BookCell::Kind::kText;
  cell.text = text;
  cell.shown = text;
  return cell;
}

// The shown text is taken as given, so a caller has to keep it in step with value and format. CSV
// and ODS write it; the other writers leave the display to the program that reads the file.
BookCell NumberCell(double value, const std::string& format, const std::string& shown) {
  BookCell cell;
  cell.kind = BookCell::Kind::kNumber;
  cell.number = value;
  cell.format = format;
  cell.shown = shown;
  return cell;
}

// The formula is in A1 notation without its equals sign, which the writers add where their format
// wants it. The result has to be passed in because nothing here evaluates formulas.
BookCell FormulaCell(const std::string& formula, double result, const std::string& format, const std::string& shown) {
  BookCell cell = NumberCell(result, format, shown);
  cell.kind = BookCell::Kind::kFormula;
  cell.text = formula;
  return cell;
}

BookCell DateCell(int year, int month, int day) {
  char iso[16];
  std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", year, month, day);
  // The number is a spreadsheet serial, the days since 1899-12-30: 2024-01-01 gives 45292. XLSX
  // and Gnumeric write this serial, ODS and Excel 2003 XML the ISO text, so both have to name the
  // same day.
  BookCell cell = NumberCell(static_cast<double>(DaysFromCivil(year, month, day) - DaysFromCivil(1899, 12, 30)),
                             "yyyy-mm-dd", iso);
  cell.kind = BookCell::Kind::kDate;
  cell.text = iso;
  return cell;
}

// The first sheet has its headings in row 1, 118 items in rows 2 to 119 and the totals in row 120.
// Results are added up while the rows are made, so the stored values agree with what the formulas
// compute.
Book BudgetBook() {
  static const char* kCategories[] = {"Office", "Travel", "Stock", "Rent"};
  BookSheet budget{"Budget", {}};
  budget.rows.push_back({TextCell("Item"), TextCell("Category"), TextCell("Jan"), TextCell("Feb"), TextCell("Mar"),
                         TextCell("Apr"), TextCell("Total"), TextCell("Due")});
  std::vector<double> sums(5, 0.0);
  for (int i = 1; i <= 118; ++i) {
    const int row = i + 1;
    BookRow cells{TextCell("Item " + std::to_string(i)), TextCell(kCategories[i % 4])};
    double total = 0;
    for (int m = 0; m < 4; ++m) {
      // Repeatable amounts of at most 1499.75. Their fractions are quarters, which a double holds
      // exactly, so the sums carry no rounding error: item 1 gets 37.25, 248.25, 459.25 and
      // 670.25, together 1415.
      const double amount = (i * 37 + m * 211) % 1500 + (i % 4) * 0.25;
      total += amount;
      sums[static_cast<size_t>(m)] += amount;
      cells.push_back(NumberCell(amount, "#,##0.00", Thousands(amount, 2)));
    }
    sums[4] += total;
    cells.push_back(FormulaCell("SUM(C" + std::to_string(row) + ":F" + std::to_string(row) + ")", total, "#,##0.00",
                                Thousands(total, 2)));
    // The day stays within 1 to 28 and so exists in any month; item 1 falls on 2024-02-02.
    cells.push_back(DateCell(2024, 1 + (i % 12), 1 + (i % 28)));
    budget.rows.push_back(std::move(cells));
  }
  BookRow totals{TextCell("Total"), std::nullopt};
  for (int m = 0; m < 5; ++m) {
    const std::string column = ColumnName(2 + m);
    // The ranges run over the item rows, from C2:C119 to G2:G119. The 119 is written out here and
    // has to follow the number of items above.
    totals.push_back(FormulaCell("SUM(" + column + "2:" + column + "119)", sums[static_cast<size_t>(m)], "#,##0.00",
                                 Thousands(sums[static_cast<size_t>(m)], 2)));
  }
  budget.rows.push_back(std::move(totals));

  BookSheet notes{"Notes", {}};
  notes.rows.push_back({TextCell("Amounts in euros")});
  notes.rows.push_back({TextCell("Totals are formulas")});
  // Holds an ampersand and angle brackets, so an XML writer that left out Escape() would yield a
  // broken document.
  notes.rows.push_back({TextCell("Checked by R & D <finance>")});
  return Book{{std::move(budget), std::move(notes)}};
}

// The content follows from the cell's position alone, so equal sizes give equal sheets. Columns A,
// D, G and so on hold a text that names its cell and differs from the others, which makes the
// shared string table of an XLSX grow with the grid.
BookSheet GridSheet(const std::string& name, int rows, int columns) {
  BookSheet sheet{name, {}};
  sheet.rows.reserve(static_cast<size_t>(rows));
  for (int r = 0; r < rows; ++r) {
    BookRow row;
    for (int c = 0; c < columns; ++c) {
      if (c % 3 == 0) {
        row.push_back(TextCell("R" + std::to_string(r + 1) + ColumnName(c)));
      } else {
        // The cell at r = 1, c = 1 gets 31 + 7 + 0.5 = 38.5, shown as "38.50"; no value exceeds
        // 9999.5.
        const double value = (r * 31 + c * 7) % 10000 + 0.5;
        char shown[32];
        std::snprintf(shown, sizeof shown, "%.2f", value);
        row.push_back(NumberCell(value, "0.00", shown));
      }
    }
    sheet.rows.push_back(std::move(row));
  }
  return sheet;
}

namespace {

// The workbook's parts; `sheetData`, when given, replaces the first sheet's
// cells.
std::vector<ZipEntry> XlsxParts(const Book& book, const std::string* sheetData) {
  // The cellXfs entries below follow this list after a plain entry 0, so the number from
  // FormatIndex() serves directly as a cell's s attribute.
  const std::vector<std::string> formats = Formats(book);
  // Formats with a built-in number are written by number only, as Excel does.
  const std::map<std::string, int> builtIn{{"0", 1}, {"0.00", 2}, {"#,##0", 3}, {"#,##0.00", 4}, {"0%", 9}};
  std::string numFmts, xfs = "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>";
  // Identifiers below 164 are kept for built-in formats, so custom ones count up from there. In
  // BudgetBook() the amounts get the built-in 4 and the dates 164.
  int custom = 164, customCount = 0;
  for (const auto& format : formats) {
    int id;
    if (auto it = builtIn.find(format); it != builtIn.end()) {
      id = it->second;
    } else {
      id = custom++;
      ++customCount;
      numFmts += "<numFmt numFmtId=\"" + std::to_string(id) + "\" formatCode=\"" + Escape(format) + "\"/>";
    }
    xfs += "<xf numFmtId=\"" + std::to_string(id) +
           "\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>";
  }
  std::string styles =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
  if (customCount > 0) styles += "<numFmts count=\"" + std::to_string(customCount) + "\">" + numFmts + "</numFmts>";
  styles += "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
            "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill></fills>"
            "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
            "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
            "<cellXfs count=\"" + std::to_string(formats.size() + 1) + "\">" + xfs + "</cellXfs>"
            "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
            "</styleSheet>";

  std::vector<std::string> strings;
  std::map<std::string, size_t> stringIndex;
  // Gives a text's index in the shared string table, adding the text at its first use. For a known
  // text emplace keeps the older index: in BudgetBook() the "Total" that opens the last row gets
  // 6, the index of the heading.
  auto shared = [&](const std::string& text) {
    auto [it, added] = stringIndex.emplace(text, strings.size());
    if (added) strings.push_back(text);
    return it->second;
  };

  std::vector<ZipEntry> entries;
  std::string sheetsXml, relsXml, typesXml;
  for (size_t s = 0; s < book.sheets.size(); ++s) {
    const BookSheet& sheet = book.sheets[s];
    const std::string n = std::to_string(s + 1);
    std::string data;
    for (size_t r = 0; r < sheet.rows.size(); ++r) {
      std::string row;
      for (size_t c = 0; c < sheet.rows[r].size(); ++c) {
        const auto& cell = sheet.rows[r][c];
        // A gap needs no element, as each cell written names its position in the r attribute.
        if (!cell) continue;
        const std::string ref = ColumnName(static_cast<int>(c)) + std::to_string(r + 1);
        const int style = FormatIndex(formats, cell->format);
        std::string attrs = " r=\"" + ref + "\"" + (style ? " s=\"" + std::to_string(style) + "\"" : "");
        switch (cell->kind) {
        case BookCell::Kind::kText:
          row += "<c" + attrs + " t=\"s\"><v>" + std::to_string(shared(cell->text)) + "</v></c>";
          break;
        case BookCell::Kind::kNumber:
        // A date goes in as a plain number; the number format of its style is what makes it a
        // date.
        case BookCell::Kind::kDate:
          row += "<c" + attrs + "><v>" + Number(cell->number) + "</v></c>";
          break;
        case BookCell::Kind::kFormula:
          row += "<c" + attrs + "><f>" + Escape(cell->text) + "</f><v>" + Number(cell->number) + "</v></c>";
          break;
        }
      }
      data += "<row r=\"" + std::to_string(r + 1) + "\">" + row + "</row>";
    }
    // Replaces the finished row XML and goes in unescaped. Styles and strings collected from the
    // replaced cells stay in their tables.
    if (sheetData && s == 0) data = *sheetData;
    entries.push_back({"xl/worksheets/sheet" + n + ".xml",
                       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                       "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                       "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                       "<sheetData>" + data + "</sheetData></worksheet>"});
    sheetsXml += "<sheet name=\"" + Escape(sheet.name) + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
    relsXml += "<Relationship Id=\"rId" + n +
               "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
               "Target=\"worksheets/sheet" + n + ".xml\"/>";
    typesXml += "<Override PartName=\"/xl/worksheets/sheet" + n +
                ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
  }
  // The sheets hold the identifiers from rId1 on, so these two take the next ones, rId3 and rId4
  // for the two sheets of BudgetBook(). An identifier used twice would make the relationships
  // ambiguous.
  relsXml += "<Relationship Id=\"rId" + std::to_string(book.sheets.size() + 1) +
             "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
             "Target=\"sharedStrings.xml\"/>"
             "<Relationship Id=\"rId" + std::to_string(book.sheets.size() + 2) +
             "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
             "Target=\"styles.xml\"/>";
  std::string sst;
  for (const auto& text : strings) sst += "<si><t xml:space=\"preserve\">" + Escape(text) + "</t></si>";

  std::vector<ZipEntry> all;
  // Gives the parts their content types: rels and xml by extension, and the workbook, sheets,
  // strings and styles by an override on their path. A part added later under a new name gets no
  // more than the type of its extension.
  all.push_back({"[Content_Types].xml",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                 "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                 "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                 "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                 "<Override PartName=\"/xl/workbook.xml\" "
                 "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>" +
                     typesXml +
                     "<Override PartName=\"/xl/sharedStrings.xml\" "
                     "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
                     "<Override PartName=\"/xl/styles.xml\" "
                     "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
                     "</Types>"});
  all.push_back({"_rels/.rels",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                 "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                 "<Relationship Id=\"rId1\" "
                 "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
                 "Target=\"xl/workbook.xml\"/></Relationships>"});
  all.push_back({"xl/workbook.xml",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                 "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                 "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                 "<sheets>" + sheetsXml + "</sheets></workbook>"});
  all.push_back({"xl/_rels/workbook.xml.rels",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                 "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + relsXml +
                     "</Relationships>"});
  all.push_back({"xl/sharedStrings.xml",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                 "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"" +
                     std::to_string(strings.size()) + "\" uniqueCount=\"" + std::to_string(strings.size()) + "\">" +
                     sst + "</sst>"});
  all.push_back({"xl/styles.xml", styles});
  for (auto& e : entries) all.push_back(std::move(e));
  return all;
}

// Works on its own copy of the list. A known name is overwritten in place and keeps its position,
// which matters for the leading mimetype entry of an ODS; an unknown name goes to the end. The
// content types and the manifest are not adjusted.
std::string WithPart(std::vector<ZipEntry> parts, const std::string& name, const std::string& content) {
  bool found = false;
  for (ZipEntry& part : parts)
    if (part.name == name) {
      part.data = content;
      found = true;
    }
  if (!found) parts.emplace_back(name, content);
  return MakeZip(parts);
}

} // namespace

std::string WriteXlsx(const Book& book) { return MakeZip(XlsxParts(book, nullptr)); }

// Puts raw row XML into a workbook with one sheet. The Book behind it has no cells, so the file
// has an empty shared string table and style 0 alone, and the XML can refer to no shared text and
// no other style.
std::string WriteXlsxSheetData(const std::string& sheetData) {
  return MakeZip(XlsxParts(Book{{BookSheet{"S", {}}}}, &sheetData));
}

std::vector<ZipEntry> XlsxArchiveParts(const Book& book) { return XlsxParts(book, nullptr); }

std::vector<ZipEntry> OdsArchiveParts(const Book& book) { return OdsParts(book); }

std::string WriteXlsxWithPart(const Book& book, const std::string& name, const std::string& content) {
  return WithPart(XlsxParts(book, nullptr), name, content);
}

std::string WriteOdsWithPart(const Book& book, const std::string& name, const std::string& content) {
  return WithPart(OdsParts(book), name, content);
}

std::vector<ZipEntry> OdsParts(const Book& book) {
  const std::vector<std::string> formats = Formats(book);
  std::string styles;
  // A format needs a pair of styles: data style N1 describes the number, and cell style ce1 refers
  // to it. The numbers match FormatIndex(), by which the cells below pick their style.
  for (size_t i = 0; i < formats.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    styles += OdsNumberStyle("N" + n, formats[i]);
    styles += "<style:style style:name=\"ce" + n + "\" style:family=\"table-cell\" style:parent-style-name=\"Default\" "
              "style:data-style-name=\"N" + n + "\"/>";
  }
  std::string body;
  for (const BookSheet& sheet : book.sheets) {
    size_t columns = 0;
    for (const auto& row : sheet.rows) columns = std::max(columns, row.size());
    body += "<table:table table:name=\"" + Escape(sheet.name) + "\">";
    body += "<table:table-column table:number-columns-repeated=\"" + std::to_string(columns) + "\"/>";
    for (const auto& row : sheet.rows) {
      body += "<table:table-row>";
      for (const auto& cell : row) {
        if (!cell) {
          // Cells have no position of their own here, so a gap is written as an empty cell;
          // without it the cells after it would move left.
          body += "<table:table-cell/>";
          continue;
        }
        const int style = FormatIndex(formats, cell->format);
        const std::string styleAttr = style ? " table:style-name=\"ce" + std::to_string(style) + "\"" : "";
        const std::string shown = "<text:p>" + Escape(cell->shown) + "</text:p>";
        switch (cell->kind) {
        case BookCell::Kind::kText:
          body += "<table:table-cell office:value-type=\"string\" calcext:value-type=\"string\">" + shown +
                  "</table:table-cell>";
          break;
        case BookCell::Kind::kNumber:
          body += "<table:table-cell" + styleAttr + " office:value-type=\"float\" office:value=\"" +
                  Number(cell->number) + "\" calcext:value-type=\"float\">" + shown + "</table:table-cell>";
          break;
        case BookCell::Kind::kDate:
          body += "<table:table-cell" + styleAttr + " office:value-type=\"date\" office:date-value=\"" + cell->text +
                  "\" calcext:value-type=\"date\">" + shown + "</table:table-cell>";
          break;
        case BookCell::Kind::kFormula:
          // The of: prefix names the formula language and is bound by OdsNamespaces().
          // "SUM(C2:C119)" goes in as "of:=SUM([.C2:.C119])", its result beside it in
          // office:value.
          body += "<table:table-cell" + styleAttr + " table:formula=\"of:=" + Escape(OpenFormula(cell->text)) +
                  "\" office:value-type=\"float\" office:value=\"" + Number(cell->number) +
                  "\" calcext:value-type=\"float\">" + shown + "</table:table-cell>";
          break;
        }
      }
      body += "</table:table-row>";
    }
    body += "</table:table>";
  }
  const std::string content =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<office:document-content " + OdsNamespaces() + "><office:automatic-styles>" +
      styles + "</office:automatic-styles><office:body><office:spreadsheet>" + body +
      "</office:spreadsheet></office:body></office:document-content>";
  const std::string manifest =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" manifest:version=\"1.2\">"
      "<manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.2\" "
      "manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>"
      "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>"
      "</manifest:manifest>";
  // ODF wants the mimetype entry first in the archive and stored without compression, so that the
  // type can be read at a fixed place. Keep it at the head of this list.
  return {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet", false},
          {"META-INF/manifest.xml", manifest},
          {"content.xml", content}};
}

std::string WriteOds(const Book& book) { return MakeZip(OdsParts(book)); }

std::string WriteExcel2003Xml(const Book& book) {
  const std::vector<std::string> formats = Formats(book);
  std::string xml =
      "<?xml version=\"1.0\"?>\n<?mso-application progid=\"Excel.Sheet\"?>\n"
      "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
      "xmlns:o=\"urn:schemas-microsoft-com:office:office\" xmlns:x=\"urn:schemas-microsoft-com:office:excel\" "
      "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\" xmlns:html=\"http://www.w3.org/TR/REC-html40\">\n"
      "<Styles><Style ss:ID=\"Default\" ss:Name=\"Normal\"/>";
  for (size_t i = 0; i < formats.size(); ++i)
    xml += "<Style ss:ID=\"s" + std::to_string(i + 1) + "\"><NumberFormat ss:Format=\"" + Escape(formats[i]) +
           "\"/></Style>";
  xml += "</Styles>\n";
  for (const BookSheet& sheet : book.sheets) {
    xml += "<Worksheet ss:Name=\"" + Escape(sheet.name) + "\"><Table>\n";
    for (const auto& row : sheet.rows) {
      // Rows carry no number, so one without cells is written too; leaving it out would move up
      // the rows after it.
      xml += "<Row>";
      size_t skipped = 0;
      for (size_t c = 0; c < row.size(); ++c) {
        const auto& cell = row[c];
        if (!cell) {
          ++skipped;
          continue;
        }
        const int style = FormatIndex(formats, cell->format);
        // Cells follow one another unless ss:Index, counted from 1, says otherwise, so it is
        // needed just after a gap: in the totals row of BudgetBook() the cell after the empty B
        // gets 3, and the next ones continue from there.
        std::string attrs = skipped ? " ss:Index=\"" + std::to_string(c + 1) + "\"" : "";
        skipped = 0;
        if (style) attrs += " ss:StyleID=\"s" + std::to_string(style) + "\"";
        switch (cell->kind) {
        case BookCell::Kind::kText:
          xml += "<Cell" + attrs + "><Data ss:Type=\"String\">" + Escape(cell->text) + "</Data></Cell>";
          break;
        case BookCell::Kind::kNumber:
          xml += "<Cell" + attrs + "><Data ss:Type=\"Number\">" + Number(cell->number) + "</Data></Cell>";
          break;
        case BookCell::Kind::kDate:
          xml += "<Cell" + attrs + "><Data ss:Type=\"DateTime\">" + cell->text + "T00:00:00.000</Data></Cell>";
          break;
        case BookCell::Kind::kFormula:
          xml += "<Cell" + attrs + " ss:Formula=\"=" + Escape(R1C1(cell->text)) + "\"><Data ss:Type=\"Number\">" +
                 Number(cell->number) + "</Data></Cell>";
          break;
        }
      }
      xml += "</Row>\n";
    }
    xml += "</Table></Worksheet>\n";
  }
  return xml + "</Workbook>\n";
}

std::string WriteGnumeric(const Book& book) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<gnm:Workbook xmlns:gnm=\"http://www.gnumeric.org/v10.dtd\">\n<gnm:SheetNameIndex>";
  for (const BookSheet& sheet : book.sheets) xml += "<gnm:SheetName>" + Escape(sheet.name) + "</gnm:SheetName>";
  xml += "</gnm:SheetNameIndex>\n<gnm:Sheets>\n";
  for (const BookSheet& sheet : book.sheets) {
    size_t columns = 0;
    for (const auto& row : sheet.rows) columns = std::max(columns, row.size());
    // MaxCol and MaxRow are the last indexes counted from 0, hence the - 1. An empty sheet is
    // caught first, since 0 - 1 in size_t would wrap round to a huge number.
    xml += "<gnm:Sheet><gnm:Name>" + Escape(sheet.name) + "</gnm:Name><gnm:MaxCol>" +
           std::to_string(columns ? columns - 1 : 0) + "</gnm:MaxCol><gnm:MaxRow>" +
           std::to_string(sheet.rows.empty() ? 0 : sheet.rows.size() - 1) + "</gnm:MaxRow><gnm:Cells>\n";
    for (size_t r = 0; r < sheet.rows.size(); ++r)
      for (size_t c = 0; c < sheet.rows[r].size(); ++c) {
        const auto& cell = sheet.rows[r][c];
        if (!cell) continue;
        // Counted from 0, unlike the r attribute of XLSX. As both are given, gaps need nothing.
        const std::string at = "Row=\"" + std::to_string(r) + "\" Col=\"" + std::to_string(c) + "\"";
        const std::string format = cell->format.empty() ? "" : " ValueFormat=\"" + Escape(cell->format) + "\"";
        switch (cell->kind) {
        case BookCell::Kind::kText:
          xml += "<gnm:Cell " + at + " ValueType=\"60\">" + Escape(cell->text) + "</gnm:Cell>\n";
          break;
        case BookCell::Kind::kNumber:
        case BookCell::Kind::kDate:
          xml += "<gnm:Cell " + at + " ValueType=\"40\"" + format + ">" + Number(cell->number) + "</gnm:Cell>\n";
          break;
        case BookCell::Kind::kFormula:
          // The formula goes in without its stored result, so the reading program has to calculate
          // it.
          xml += "<gnm:Cell " + at + format + ">=" + Escape(cell->text) + "</gnm:Cell>\n";
          break;
        }
      }
    xml += "</gnm:Cells></gnm:Sheet>\n";
  }
  return Gzip(xml + "</gnm:Sheets>\n</gnm:Workbook>\n");
}

// Writes the shown text, so amounts keep their separators and formulas appear as results. An
// amount like 1,415.00 contains a comma and is therefore quoted.
std::string WriteCsv(const BookSheet& sheet) {
  std::string csv;
  for (const auto& row : sheet.rows) {
    for (size_t c = 0; c < row.size(); ++c) {
      if (c > 0) csv += ',';
      // The comma is already written, so an empty cell leaves an empty field and later columns
      // keep their place.
      if (!row[c]) continue;
      const std::string& text = row[c]->shown;
      if (text.find_first_of(",\"\r\n") == std::string::npos) {
        csv += text;
      } else {
        csv += '"';
        // A quote inside a quoted field is doubled, so that it is not taken for the field's end.
        for (char ch : text) csv += ch == '"' ? std::string("\"\"") : std::string(1, ch);
        csv += '"';
      }
    }
    csv += "\r\n";
  }
  return csv;
}

} // namespace quillory::test

namespace quillory::test {

namespace {

// Column widths of the laid-out budget, in points: A narrow, B for the
// item names, C to I for amounts, J for notes.
double BudgetColumnWidth(int column) {
  if (column == 0) return kLaidOutBudgetColumnA;
  if (column == 1) return 90;
  if (column == 9) return 80;
  return 46;
}

// Rows and columns count from 0: the title, the heads, then the items, numbered row - 1, so row 2
// is item 1. Below the heads, columns 2 to 8 give an empty string; their numbers come from
// BudgetAmount(). The column has to be within 0 to 9, as it indexes the heads.
std::string BudgetText(int row, int column) {
  if (row == 0) return column == 0 ? kLaidOutBudgetTitle : "";
  if (row == 1) {
    static const char* kHeads[] = {"No.", "Item", "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Total", "Note"};
    return kHeads[column];
  }
  if (column == 0) return std::to_string(row - 1);
  if (column == 1) return "Item " + std::to_string(row - 1);
  if (column == 9) return row == 2 ? kLaidOutBudgetNote : "";
  return "";
}

// Repeatable amounts in quarters, so Number() writes them exactly: row 2, column 2 gives (74 +
// 422) % 1500 + 0.5 = 496.5. Column 8 follows the same rule as the months and is not their sum.
double BudgetAmount(int row, int column) { return ((row * 37 + column * 211) % 1500) + 0.25 * (row % 4); }

constexpr int kBudgetRows = 150;
// The writers also hold this width in fixed form, as the span of 10, the 9 covered cells, the
// range A1:J1 and the limit of 9 for amount columns, so a change has to reach those too.
constexpr int kBudgetColumns = 10;

} // namespace

// Goes into the start tag of a document's root element. It ends with office:version, so a caller
// must not add that attribute again: XML forbids repeating one.
std::string OdsNamespaces() {
  return "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
         "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
         "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
         "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
         "xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\" "
         "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
         "xmlns:of=\"urn:oasis:names:tc:opendocument:xmlns:of:1.2\" "
         "xmlns:loext=\"urn:org:documentfoundation:names:experimental:office:xmlns:loext:1.0\" "
         "xmlns:calcext=\"urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0\" office:version=\"1.3\"";
}

std::string MakeOds(const std::string& content, const std::string& styles) {
  return MakeZip({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet", false},
                  {"content.xml", content},
                  {"styles.xml", styles},
                  {"META-INF/manifest.xml",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<manifest:manifest "
                   "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" manifest:version=\"1.3\">"
                   "<manifest:file-entry manifest:full-path=\"/\" "
                   "manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>"
                   "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>"
                   "<manifest:file-entry manifest:full-path=\"styles.xml\" manifest:media-type=\"text/xml\"/>"
                   "</manifest:manifest>"}});
}

std::string WriteLaidOutBudgetOds(bool fitToWidth) {
  std::string columns;
  for (int c = 0; c < kBudgetColumns; ++c)
    columns += "<style:style style:name=\"co" + std::to_string(c + 1) + "\" style:family=\"table-column\">"
               "<style:table-column-properties style:column-width=\"" + Number(BudgetColumnWidth(c)) + "pt\"/></style:style>";
  std::string rows;
  // Extra attributes are put straight into the tag, so they have to begin with a space. An empty
  // style name leaves the style attribute out.
  auto textCell = [](const std::string& style, const std::string& text, const std::string& extra = "") {
    return "<table:table-cell" + (style.empty() ? "" : " table:style-name=\"" + style + "\"") + extra +
           " office:value-type=\"string\" calcext:value-type=\"string\"><text:p>" + Escape(text) + "</text:p></table:table-cell>";
  };
  // The title cell and the nine covered cells under its span make up the ten columns.
  rows += "<table:table-row>" + textCell("ceTitle", kLaidOutBudgetTitle, " table:number-columns-spanned=\"10\" table:number-rows-spanned=\"1\"") +
          "<table:covered-table-cell table:number-columns-repeated=\"9\"/></table:table-row>";
  // Rows inside this element are repeated on each printed page; the XLSX writer gets the same with
  // its print title.
  rows += "<table:table-header-rows><table:table-row>";
  for (int c = 0; c < kBudgetColumns; ++c) rows += textCell("ceHead", BudgetText(1, c));
  rows += "</table:table-row></table:table-header-rows>";
  for (int r = 2; r < kBudgetRows; ++r) {
    rows += "<table:table-row><table:table-cell office:value-type=\"float\" office:value=\"" + std::to_string(r - 1) +
            "\" calcext:value-type=\"float\"><text:p>" + std::to_string(r - 1) + "</text:p></table:table-cell>";
    rows += textCell("", BudgetText(r, 1));
    for (int c = 2; c < 9; ++c) {
      const double amount = BudgetAmount(r, c);
      rows += "<table:table-cell table:style-name=\"ceAmount\" office:value-type=\"float\" office:value=\"" +
              Number(amount) + "\" calcext:value-type=\"float\"><text:p>" + Thousands(amount, 2) + "</text:p></table:table-cell>";
    }
    rows += r == 2 ? textCell("ceNote", kLaidOutBudgetNote) : "<table:table-cell/>";
    rows += "</table:table-row>";
  }
  const std::string ns = OdsNamespaces();
  std::string tableColumns;
  for (int c = 0; c < kBudgetColumns; ++c) tableColumns += "<table:table-column table:style-name=\"co" + std::to_string(c + 1) + "\"/>";
  const std::string content =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content " + ns + "><office:automatic-styles>" +
      columns +
      "<style:style style:name=\"ta1\" style:family=\"table\" style:master-page-name=\"Default\"/>"
      "<number:number-style style:name=\"N4\"><number:number number:decimal-places=\"2\" number:min-decimal-places=\"2\" "
      "number:min-integer-digits=\"1\" number:grouping=\"true\"/></number:number-style>"
      "<style:style style:name=\"ceTitle\" style:family=\"table-cell\" style:parent-style-name=\"Default\">"
      "<style:text-properties fo:font-size=\"14pt\" fo:font-weight=\"bold\"/></style:style>"
      "<style:style style:name=\"ceHead\" style:family=\"table-cell\" style:parent-style-name=\"Default\">"
      "<style:paragraph-properties fo:text-align=\"center\"/><style:text-properties fo:font-weight=\"bold\"/></style:style>"
      "<style:style style:name=\"ceAmount\" style:family=\"table-cell\" style:parent-style-name=\"Default\" "
      "style:data-style-name=\"N4\"/>"
      "<style:style style:name=\"ceNote\" style:family=\"table-cell\" style:parent-style-name=\"Default\">"
      "<style:table-cell-properties fo:wrap-option=\"wrap\"/></style:style>"
      "</office:automatic-styles><office:body><office:spreadsheet><table:table table:name=\"Budget\" "
      "table:style-name=\"ta1\">" + tableColumns + rows + "</table:table></office:spreadsheet></office:body></office:document-content>";
  // The page settings are reached by name: ta1 in the content names the master page Default, which
  // names the layout pm1, so a name changed in one place breaks the chain. fitToWidth adds
  // LibreOffice's own attributes for one page across, with the height left open.
  const std::string styles =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-styles " + ns +
      "><office:styles><style:default-style style:family=\"table-cell\"><style:text-properties fo:font-size=\"10pt\"/>"
      "</style:default-style><style:style style:name=\"Default\" style:family=\"table-cell\"/></office:styles>"
      "<office:automatic-styles><style:page-layout style:name=\"pm1\"><style:page-layout-properties "
      "style:print-page-order=\"ttb\"" + std::string(fitToWidth ? " loext:scale-to-X=\"1\" loext:scale-to-Y=\"0\"" : "") +
      "/></style:page-layout></office:automatic-styles><office:master-styles><style:master-page style:name=\"Default\" "
      "style:page-layout-name=\"pm1\"/></office:master-styles></office:document-styles>";
  return MakeOds(content, styles);
}

// Describes the same budget as WriteLaidOutBudgetOds(). The s attributes of its cells are
// positions in the cellXfs list, so an entry put in between would restyle the cells that use a
// later one.
std::string WriteLaidOutBudgetXlsx(bool fitToWidth) {
  // Styles: 0 plain, 1 the title (bold 14), 2 the header (bold, centred),
  // 3 amounts, 4 the wrapped note.
  const std::string styles =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
      "<fonts count=\"3\"><font><sz val=\"10\"/><name val=\"Arial\"/></font><font><b/><sz val=\"14\"/><name val=\"Arial\"/>"
      "</font><font><b/><sz val=\"10\"/><name val=\"Arial\"/></font></fonts>"
      "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill></fills>"
      "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
      "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
      "<cellXfs count=\"5\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
      "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/>"
      "<xf numFmtId=\"0\" fontId=\"2\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\" applyAlignment=\"1\">"
      "<alignment horizontal=\"center\"/></xf>"
      "<xf numFmtId=\"4\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
      "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyAlignment=\"1\">"
      "<alignment wrapText=\"1\"/></xf></cellXfs>"
      "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles></styleSheet>";
  std::vector<std::string> strings;
  // Adds an entry at each call and does not look for an equal text, as XlsxParts() does. An entry
  // thus belongs to one cell: 1 title, 10 heads, 148 items and 1 note make 160.
  auto shared = [&](const std::string& text) {
    strings.push_back(text);
    return std::to_string(strings.size() - 1);
  };
  std::string data;
  for (int r = 0; r < kBudgetRows; ++r) {
    const std::string n = std::to_string(r + 1);
    data += "<row r=\"" + n + "\">";
    for (int c = 0; c < kBudgetColumns; ++c) {
      const std::string ref = ColumnName(c) + n;
      if (r == 0) {
        if (c == 0) data += "<c r=\"" + ref + "\" s=\"1\" t=\"s\"><v>" + shared(kLaidOutBudgetTitle) + "</v></c>";
      } else if (r == 1) {
        data += "<c r=\"" + ref + "\" s=\"2\" t=\"s\"><v>" + shared(BudgetText(r, c)) + "</v></c>";
      } else if (c == 0) {
        data += "<c r=\"" + ref + "\"><v>" + std::to_string(r - 1) + "</v></c>";
      } else if (c == 1) {
        data += "<c r=\"" + ref + "\" t=\"s\"><v>" + shared(BudgetText(r, c)) + "</v></c>";
      } else if (c < 9) {
        data += "<c r=\"" + ref + "\" s=\"3\"><v>" + Number(BudgetAmount(r, c)) + "</v></c>";
      } else if (r == 2) {
        data += "<c r=\"" + ref + "\" s=\"4\" t=\"s\"><v>" + shared(kLaidOutBudgetNote) + "</v></c>";
      }
    }
    data += "</row>";
  }
  std::string cols;
  // XLSX measures widths in characters. The conversion takes 5.25 points a character and 3.75
  // points on top: 46 points give 42.25 / 5.25, about 8.05, and 90 points about 16.43.
  for (int c = 0; c < kBudgetColumns; ++c)
    cols += "<col min=\"" + std::to_string(c + 1) + "\" max=\"" + std::to_string(c + 1) + "\" width=\"" +
            Number((BudgetColumnWidth(c) - 3.75) / 5.25) + "\" customWidth=\"1\"/>";
  // The schema fixes the order of these elements. The fitToWidth and fitToHeight values are
  // written in both cases but take effect only with fitToPage in sheetPr; a height of 0 leaves the
  // number of pages down open.
  const std::string sheet =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">" +
      std::string(fitToWidth ? "<sheetPr><pageSetUpPr fitToPage=\"1\"/></sheetPr>" : "") + "<cols>" + cols +
      "</cols><sheetData>" + data + "</sheetData><mergeCells count=\"1\"><mergeCell ref=\"A1:J1\"/></mergeCells>"
      "<pageSetup paperSize=\"1\" pageOrder=\"downThenOver\" fitToWidth=\"1\" fitToHeight=\"0\"/></worksheet>";
  std::string sst;
  for (const auto& text : strings) sst += "<si><t xml:space=\"preserve\">" + Escape(text) + "</t></si>";
  // A book with one empty sheet yields the package around the cells. Sheet, styles and strings are
  // then replaced together, since the indexes in the sheet refer to the new tables. The sheet's
  // name has to match the one in the print title below.
  Book placeholder{{BookSheet{"Budget", {}}}};
  std::vector<ZipEntry> parts = XlsxParts(placeholder, nullptr);
  for (ZipEntry& part : parts) {
    if (part.name == "xl/styles.xml") part.data = styles;
    if (part.name == "xl/worksheets/sheet1.xml") part.data = sheet;
    if (part.name == "xl/sharedStrings.xml")
      part.data = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                  "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"" +
                  std::to_string(strings.size()) + "\" uniqueCount=\"" + std::to_string(strings.size()) + "\">" + sst + "</sst>";
    if (part.name == "xl/workbook.xml") {
      // Defined names have to follow the sheets, so they go behind the closing tag, which is 9
      // characters long. This one repeats row 2, the heads, on each printed page; localSheetId
      // counts sheets from 0.
      const size_t at = part.data.find("</sheets>");
      part.data.insert(at + 9, "<definedNames><definedName name=\"_xlnm.Print_Titles\" localSheetId=\"0\">Budget!$2:$2"
                               "</definedName></definedNames>");
    }
  }
  return MakeZip(parts);
}

} // namespace quillory::test
