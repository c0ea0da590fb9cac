/*
 * Turns the XML of a spreadsheet's styles.xml and content.xml into a Workbook. An XML parser
 * drives the observers handed out by ObserverFor, and both of them pass style elements to a
 * StyleReader, which files them by name in the shared State. The content observer also gathers
 * sheets, rows and cells there, with repeats written out and cell styles kept as indexes of names.
 * Styles are looked up by name in Finish, which therefore has to run after the parts have been
 * parsed. It flattens the styles into looks and format codes, replaces the indexes and moves the
 * result out.
 */
#include "vellum/sheet/ods_reader.h"

#include "vellum/sheet/number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

namespace quillory::vellum {

namespace {

constexpr int32_t kMaxRows = kMaxSheetRows;
constexpr int32_t kMaxColumns = kMaxSheetColumns;
// Going past these caps drops the surplus and reading goes on. The sheet and cell counts in
// LoadLimits are different: passing one of them makes the whole load fail through overLimit.
constexpr size_t kMaxStyles = 1 << 16;
constexpr size_t kMaxMerges = 1 << 16;
constexpr size_t kMaxHidden = 1 << 20;
constexpr size_t kMaxText = 1 << 16; // of one cell
// Bounds the walk up the parent styles, so that a style naming itself as an ancestor cannot loop
// for ever.
constexpr int kMaxStyleDepth = 16;

enum class Ns { kOther, kOffice, kStyle, kText, kTable, kNumber, kFo, kCalcext, kLoext };

struct Name {
  Ns ns = Ns::kOther;
  std::string_view local;
  bool Is(Ns n, std::string_view l) const { return ns == n && local == l; }
};

// The parser gives a qualified name as namespace URI, a space, then the local name, so the table
// URI followed by " table-cell" becomes kTable and "table-cell". Names without a space or with an
// unlisted URI become kOther. The local part is a view into the argument and must not outlive it.
Name Split(std::string_view name) {
  static const std::pair<std::string_view, Ns> kSpaces[] = {
      {"urn:oasis:names:tc:opendocument:xmlns:office:1.0", Ns::kOffice},
      {"urn:oasis:names:tc:opendocument:xmlns:style:1.0", Ns::kStyle},
      {"urn:oasis:names:tc:opendocument:xmlns:text:1.0", Ns::kText},
      {"urn:oasis:names:tc:opendocument:xmlns:table:1.0", Ns::kTable},
      {"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0", Ns::kNumber},
      {"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0", Ns::kFo},
      {"urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0", Ns::kCalcext},
      {"urn:org:documentfoundation:names:experimental:office:xmlns:loext:1.0", Ns::kLoext},
  };
  const size_t space = name.find(' ');
  if (space == std::string_view::npos) return {Ns::kOther, name};
  const std::string_view uri = name.substr(0, space);
  for (const auto& [known, ns] : kSpaces)
    if (uri == known) return {ns, name.substr(space + 1)};
  return {Ns::kOther, name.substr(space + 1)};
}

// The attributes of an element by namespace and local name.
class Attributes {
public:
  // The list alternates names and values and ends with a null pointer. It is borrowed, so the
  // object is good for the length of the parser callback only.
  explicit Attributes(const char** list) : list_(list) {}
  // Null tells a missing attribute from an empty one, which View does not. Callers use Get where a
  // missing attribute has to leave an inherited setting alone.
  const char* Get(Ns ns, std::string_view local) const {
    for (size_t i = 0; list_[i] && list_[i + 1]; i += 2)
      if (Split(list_[i]).Is(ns, local)) return list_[i + 1];
    return nullptr;
  }
  std::string_view View(Ns ns, std::string_view local) const {
    const char* value = Get(ns, local);
    return value ? std::string_view(value) : std::string_view();
  }
  int Int(Ns ns, std::string_view local, int fallback) const {
    const std::string_view text = View(ns, local);
    int value = fallback;
    // A number at the start is enough, so "12x" gives 12. A leading space or plus sign, or a value
    // too large for int, gives the fallback.
    if (text.empty() || std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc()) return fallback;
    return value;
  }
  bool True(Ns ns, std::string_view local) const { return View(ns, local) == "true"; }

private:
  const char** list_;
};

std::optional<double> ParseDouble(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  // from_chars does not accept a leading plus sign, so it is taken off first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The text after the number is ignored, so "30.5Z" gives 30.5, which DateSerial relies on for
  // seconds followed by a zone mark. Infinity and NaN, which from_chars can read, are refused.
  if (error != std::errc() || !std::isfinite(value)) return std::nullopt;
  (void)end;
  return value;
}

// A length ("0.889in", "2.258cm", "22.58mm", "64pt", "6pc") in points.
double Points(std::string_view text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || !std::isfinite(value) || value < 0) return 0;
  // Whatever follows the number has to be exactly a known unit: "2.54cm" gives 72 points, while
  // "120%" or a bare "12" gives 0. Callers take 0 as no size given.
  const std::string_view unit(end, static_cast<size_t>(text.data() + text.size() - end));
  if (unit == "in") return value * 72;
  if (unit == "cm") return value * 72 / 2.54;
  if (unit == "mm") return value * 72 / 25.4;
  if (unit == "pt") return value;
  if (unit == "pc") return value * 12;
  return 0;
}

// "2024-03-12" or "2024-03-12T08:30:00.5" as days since the origin.
std::optional<double> DateSerial(std::string_view text, const DateOrigin& origin) {
  int year = 0, month = 0, day = 0;
  auto number = [&](size_t at, size_t length, int* out) {
    if (at + length > text.size()) return false;
    return std::from_chars(text.data() + at, text.data() + at + length, *out).ec == std::errc();
  };
  // The search starts at 1 so that a leading minus sign is not taken for the separator. In
  // "2024-03-12" the dash is at 4, the month is read at 5 and the day at 8.
  const size_t dash = text.find('-', 1);
  if (dash == std::string_view::npos || !number(0, dash, &year) || !number(dash + 1, 2, &month) ||
      dash + 3 >= text.size() || text[dash + 3] != '-' || !number(dash + 4, 2, &day))
    return std::nullopt;
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
  // Both dates are counted from the same day, so their difference does not depend on it. With the
  // origin 1899-12-30, 2024-03-12 gives 45363.
  double serial = static_cast<double>(DaysFromCivil(year, month, day) - DaysFromCivil(origin.year, origin.month, origin.day));
  const size_t t = text.find('T');
  if (t != std::string_view::npos) {
    int hour = 0, minute = 0;
    // Hour, minute and second are read 1, 4 and 7 places after the T. "T08:30:00" adds 30600 /
    // 86400, about 0.354. When the hour or minute cannot be read the date stands alone, and
    // missing seconds count as 0.
    if (number(t + 1, 2, &hour) && number(t + 4, 2, &minute)) {
      const double second = t + 7 < text.size() ? ParseDouble(text.substr(t + 7)).value_or(0) : 0;
      serial += (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
    }
  }
  return serial;
}

// An ISO 8601 duration ("PT08H30M00S", "PT1234H05M06.5S", "-P1DT2H") as a
// fraction of days.
std::optional<double> Duration(std::string_view text) {
  bool negative = false;
  if (!text.empty() && text.front() == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  if (text.empty() || text.front() != 'P') return std::nullopt;
  text.remove_prefix(1);
  // Sums the parts in seconds and divides once at the end. "PT1234H05M06.5S" gives 4442706.5
  // seconds, about 51.42 days, so hours beyond 24 are kept and carried into whole days.
  double seconds = 0;
  bool time = false;
  while (!text.empty()) {
    if (text.front() == 'T') {
      time = true;
      text.remove_prefix(1);
      continue;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A number must be followed by a unit letter, and the end pointer is read just below, so text
    // that stops after the digits is refused.
    if (error != std::errc() || end == text.data() + text.size()) return std::nullopt;
    const char unit = *end;
    text.remove_prefix(static_cast<size_t>(end - text.data()) + 1);
    // Hours, minutes and seconds count only after the T. An M before it would mean months, which
    // have no fixed length, so it is refused together with years and weeks.
    if (unit == 'D') seconds += value * 86400;
    else if (unit == 'H' && time) seconds += value * 3600;
    else if (unit == 'M' && time) seconds += value * 60;
    else if (unit == 'S' && time) seconds += value;
    else return std::nullopt;
  }
  const double days = seconds / 86400;
  return std::isfinite(days) ? (negative ? -days : days) : std::optional<double>();
}

// One element of a data style.
struct StylePart {
  std::string element;
  std::string text;
  // Here -1 stands for an attribute that was not given, which differs from 0: a plain number with
  // no decimal places given shows as General, one with 0 places as a whole number.
  int decimals = -1, minDecimals = -1, minIntegers = -1, minExponent = -1;
  int minNumerator = -1, minDenominator = -1, denominator = -1;
  bool grouping = false, longStyle = false, textual = false, hasIntegers = false, overflow = false;
};

struct DataStyle {
  std::string family; // "number-style", "currency-style", "percentage-style", "date-style", ...
  std::vector<StylePart> parts;
  std::vector<std::pair<std::string, std::string>> maps; // condition, style applied
};

// Text shown as it stands: one quoted run, a double quote escaped.
std::string Quoted(std::string_view text) {
  std::string out, run;
  auto flush = [&] {
    if (!run.empty()) out += '"' + run + '"';
    run.clear();
  };
  for (char c : text) {
    // A double quote cannot stand inside a quoted run, so the run is closed, the quote is written
    // with a backslash and a new run begins. The text 5" x becomes "5"\"" x". Empty text adds
    // nothing, not even a pair of quotes.
    if (c == '"') {
      flush();
      out += "\\\"";
    } else {
      run += c;
    }
  }
  flush();
  return out;
}

// The clamp matters because a negative count cast to size_t would ask for an enormous string.
std::string Digits(char digit, int count) { return std::string(static_cast<size_t>(std::max(0, count)), digit); }

// The format code of one section.
std::string SectionCode(const DataStyle& style) {
  // Walks the parts in document order and appends the code for each. The family matters in two
  // places: a percent sign is special only in a percentage style, and bracketed hours are written
  // only in a time style.
  const bool percentage = style.family == "percentage-style";
  const bool time = style.family == "time-style";
  std::string code;
  bool percentSeen = false;
  for (const StylePart& p : style.parts) {
    const std::string& e = p.element;
    if (e == "number" && p.decimals < 0 && !p.grouping) {
      code += "General"; // no decimal places given: as many as the value has
    } else if (e == "number" || e == "scientific-number") {
      const int integers = p.minIntegers < 0 ? 1 : p.minIntegers;
      // Builds the pattern so that at least one thousands separator shows in it: 1 digit gives
      // "#,##0", 3 give "#,000", none gives "#,###" and 5 give "00,000". The substr length stays
      // within 2 to 5 because this branch has integers from 0 to 3.
      if (p.grouping) {
        code += integers >= 4 ? Digits('0', integers - 3) + ",000"
                              : std::string("#,###").substr(0, 5 - static_cast<size_t>(integers)) + Digits('0', integers);
      } else {
        code += integers == 0 ? "#" : Digits('0', integers);
      }
      const int decimals = std::max(0, p.decimals);
      // Places that must show become 0 and the optional ones #, so 3 places with a minimum of 1
      // give ".0##". The minimum is capped at the number of places to keep the two counts adding
      // up to it.
      const int fixed = p.minDecimals < 0 ? decimals : std::min(p.minDecimals, decimals);
      if (decimals > 0) code += "." + Digits('0', fixed) + Digits('#', decimals - fixed);
      if (e == "scientific-number") code += "E+" + Digits('0', p.minExponent < 1 ? 2 : p.minExponent);
    } else if (e == "fraction") {
      // A whole part is written only if the attribute was present, even as 0: that gives "# ?/?",
      // and without the attribute the fraction is "?/?". A fixed denominator of 8 gives "?/8".
      if (p.hasIntegers) code += (p.minIntegers > 0 ? Digits('0', p.minIntegers) : std::string("#")) + " ";
      code += Digits('?', std::max(1, p.minNumerator)) + "/";
      code += p.denominator > 0 ? std::to_string(p.denominator) : Digits('?', std::max(1, p.minDenominator));
    } else if (e == "text") {
      // The first percent sign of a percentage style stays outside the quotes, because a quoted
      // one would be a mere literal and the value would not be multiplied by 100. The text around
      // it is still quoted, so " %" becomes " " in quotes followed by a bare %.
      if (percentage && !percentSeen && p.text.find('%') != std::string::npos) {
        const size_t at = p.text.find('%');
        code += Quoted(p.text.substr(0, at)) + "%" + Quoted(p.text.substr(at + 1));
        percentSeen = true;
      } else {
        code += Quoted(p.text);
      }
    } else if (e == "currency-symbol") {
      code += Quoted(p.text);
    } else if (e == "day") {
      code += p.longStyle ? "dd" : "d";
    } else if (e == "month") {
      code += p.textual ? (p.longStyle ? "mmmm" : "mmm") : (p.longStyle ? "mm" : "m");
    } else if (e == "year") {
      code += p.longStyle ? "yyyy" : "yy";
    } else if (e == "day-of-week") {
      code += p.longStyle ? "dddd" : "ddd";
    } else if (e == "hours") {
      const std::string hours = p.longStyle ? "hh" : "h";
      // Brackets make the hours run on past a day, so 1.5 days shows as 36 rather than 12. They
      // stand for truncate-on-overflow="false".
      code += time && p.overflow ? "[" + hours + "]" : hours;
    } else if (e == "minutes") {
      code += p.longStyle ? "mm" : "m";
    } else if (e == "seconds") {
      code += p.longStyle ? "ss" : "s";
      if (p.decimals > 0) code += "." + Digits('0', p.decimals);
    } else if (e == "am-pm") {
      code += "AM/PM";
    } else if (e == "text-content") {
      code += "@";
    }
  }
  return code;
}

// A cell style as written: what it sets itself, the rest from its parent.
struct CellStyleDef {
  std::string parent;
  std::optional<std::string> dataStyle;
  std::optional<bool> bold, italic, wrap;
  std::optional<double> points;
  std::optional<CellAlign> align; // set with no value: aligned by the value's kind
  // Tells an alignment that was not mentioned from one set to follow the value's kind. In both
  // cases align is empty, but the second must hide the parent's alignment in Resolve.
  bool alignSet = false;
};

struct PageStyle {
  std::optional<PageOrder> order;
  bool fitToWidth = false;
};

struct RawCell {
  int32_t column = 0;
  CellKind kind = CellKind::kText;
  double number = 0;
  std::string text;
  int style = -1; // index into styleNames
  // EndCell drops a cell without a value, though a span it has is still recorded as a merge.
  bool hasValue = false;
};

struct ColumnInfo {
  int style = -1;       // its width's style
  int defaultCell = -1; // the style of its cells that name none
  bool hidden = false;
};

struct RawSheet {
  std::string name;
  std::string tableStyle;
  std::vector<SheetCell> cells; // style in `look` (index into styleNames + 1), format set later
  // One entry for each column with repeats written out, so the position in the vector is the
  // column number.
  std::vector<ColumnInfo> columns;
  SheetLayoutInfo layout;
};

} // namespace

struct OdsReader::State {
  explicit State(const LoadLimits& l) : limits(l) {}

  LoadLimits limits;
  // Once set, the content observer ignores further events and Finish returns false.
  bool overLimit = false;
  // Counts cells with a value over all sheets, including the copies made by repeated columns and
  // rows.
  size_t cellCount = 0;
  Workbook book;

  // Styles, from either part.
  std::map<std::string, DataStyle> dataStyles;
  std::map<std::string, CellStyleDef> cellStyles;
  CellStyleDef defaultCellStyle;
  std::map<std::string, double> columnWidths;
  std::map<std::string, std::string> tableMasterPages;
  std::map<std::string, std::string> masterPageLayouts;
  std::map<std::string, PageStyle> pageLayouts;
  // Cells and columns hold positions in this list, and styleIndex maps a name back to its
  // position, so entries may be appended but not moved or removed.
  std::vector<std::string> styleNames;
  std::unordered_map<std::string, int> styleIndex;

  std::vector<RawSheet> sheets;

  // Gives a style name a stable number without asking whether the style has been defined yet. An
  // empty name gives -1, as does a new name once the table is full; in that case the entry just
  // added is taken out again so the two containers stay in step.
  int InternStyle(std::string_view name) {
    if (name.empty()) return -1;
    auto [it, added] = styleIndex.emplace(std::string(name), static_cast<int>(styleNames.size()));
    if (added) {
      if (styleNames.size() >= kMaxStyles) {
        styleIndex.erase(it);
        return -1;
      }
      styleNames.emplace_back(name);
    }
    return it->second;
  }

  // The flattened cell style.
  CellStyleDef Resolve(const std::string& name) const {
    CellStyleDef out;
    std::string at = name;
    // Goes from the style up to its ancestors and takes a setting only where none was found
    // before, so the nearest style wins. An unknown name ends the walk. An empty name skips it and
    // gives the defaults, which Finish uses for cells without a style.
    for (int depth = 0; depth < kMaxStyleDepth && !at.empty(); ++depth) {
      const auto it = cellStyles.find(at);
      if (it == cellStyles.end()) break;
      const CellStyleDef& s = it->second;
      if (!out.dataStyle) out.dataStyle = s.dataStyle;
      if (!out.bold) out.bold = s.bold;
      if (!out.italic) out.italic = s.italic;
      if (!out.wrap) out.wrap = s.wrap;
      if (!out.points) out.points = s.points;
      // The flag and the alignment are taken together, so a style that asks for alignment by value
      // kind hides an ancestor's "center".
      if (!out.alignSet && s.alignSet) {
        out.alignSet = true;
        out.align = s.align;
      }
      at = s.parent;
    }
    const CellStyleDef& d = defaultCellStyle;
    if (!out.bold) out.bold = d.bold;
    if (!out.italic) out.italic = d.italic;
    if (!out.wrap) out.wrap = d.wrap;
    if (!out.points) out.points = d.points;
    return out;
  }

  // A data style's whole format code: its conditions become sections.
  std::string FormatCode(const std::string& name) const {
    const auto it = dataStyles.find(name);
    if (it == dataStyles.end()) return {};
    const DataStyle& style = it->second;
    // The style's own section covers the values that its conditions do not. A condition is
    // recognised with its spaces removed, and one that is not recognised or names an unknown style
    // is passed over.
    std::string own = SectionCode(style);
    std::optional<std::string> positive, negative;
    for (const auto& [condition, applied] : style.maps) {
      const auto target = dataStyles.find(applied);
      if (target == dataStyles.end()) continue;
      std::string compact;
      for (char c : condition)
        if (c != ' ') compact += c;
      if (compact == "value()>=0" || compact == "value()>0") positive = SectionCode(target->second);
      else if (compact == "value()<0" || compact == "value()<=0") negative = SectionCode(target->second);
    }
    // Sections go in the order positive, negative, rest. A style for negative numbers with a map
    // for value()>=0 gives the mapped code, a semicolon and its own code; with a map for value()<0
    // the style's own code comes first.
    if (positive && negative) return *positive + ";" + *negative + ";" + own;
    if (positive) return *positive + ";" + own;
    if (negative) return own + ";" + *negative;
    if (own.empty() && (style.family == "time-style" || style.family == "date-style")) return {};
    return own;
  }
};

namespace {

using State = OdsReader::State;

// Styles: data styles, cell, column and table styles, page layouts and
// master pages; in styles.xml and in content.xml's automatic styles.
class StyleReader {
public:
  explicit StyleReader(State& state) : s_(state) {}

  // True when the element was a style element.
  bool Start(const Name& n, const Attributes& a) {
    if (n.ns == Ns::kNumber && n.local.ends_with("-style")) {
      const std::string name(a.View(Ns::kStyle, "name"));
      // Cleared before the limit is tested, so the parts of a style that is not kept do not end up
      // in the one read before it.
      dataStyle_ = nullptr;
      if (s_.dataStyles.size() < kMaxStyles || s_.dataStyles.count(name)) {
        // The pointer stays good while other styles are added, because std::map does not move its
        // elements. A name defined again starts afresh, so the later definition replaces the
        // earlier one.
        dataStyle_ = &s_.dataStyles[name];
        *dataStyle_ = DataStyle{std::string(n.local), {}, {}};
      }
      return true;
    }
    if (dataStyle_ && n.ns == Ns::kNumber) {
      StylePart p;
      p.element = std::string(n.local);
      p.decimals = a.Int(Ns::kNumber, "decimal-places", -1);
      p.minDecimals = a.Int(Ns::kNumber, "min-decimal-places", -1);
      p.minIntegers = a.Int(Ns::kNumber, "min-integer-digits", -1);
      p.hasIntegers = a.Get(Ns::kNumber, "min-integer-digits") != nullptr;
      p.minExponent = a.Int(Ns::kNumber, "min-exponent-digits", -1);
      p.minNumerator = a.Int(Ns::kNumber, "min-numerator-digits", -1);
      p.minDenominator = a.Int(Ns::kNumber, "min-denominator-digits", -1);
      p.denominator = a.Int(Ns::kNumber, "denominator-value", -1);
      p.grouping = a.True(Ns::kNumber, "grouping");
      p.longStyle = a.View(Ns::kNumber, "style") == "long";
      p.textual = a.True(Ns::kNumber, "textual");
      p.overflow = a.View(Ns::kNumber, "truncate-on-overflow") == "false";
      if (dataStyle_->parts.size() < 64) dataStyle_->parts.push_back(std::move(p));
      inPart_ = dataStyle_->parts.size() <= 64;
      return true;
    }
    if (dataStyle_ && n.Is(Ns::kStyle, "map")) {
      if (dataStyle_->maps.size() < 8)
        dataStyle_->maps.emplace_back(a.View(Ns::kStyle, "condition"), a.View(Ns::kStyle, "apply-style-name"));
      return true;
    }
    // The family and name are kept until the element ends, since the property elements inside it
    // do not repeat them. cell_ is set for the table-cell family alone, which keeps the text
    // properties of other families out of the cell styles.
    if (n.Is(Ns::kStyle, "style") || n.Is(Ns::kStyle, "default-style")) {
      family_ = a.View(Ns::kStyle, "family");
      name_ = a.View(Ns::kStyle, "name");
      if (family_ == "table-cell") {
        if (n.local == "default-style") {
          cell_ = &s_.defaultCellStyle;
        } else if (s_.cellStyles.size() < kMaxStyles || s_.cellStyles.count(name_)) {
          cell_ = &s_.cellStyles[name_];
          *cell_ = CellStyleDef{};
          cell_->parent = a.View(Ns::kStyle, "parent-style-name");
          // An absent attribute leaves dataStyle unset, so Resolve goes on to look for it in the
          // parent.
          if (const char* data = a.Get(Ns::kStyle, "data-style-name")) cell_->dataStyle = data;
        }
      } else if (family_ == "table" && s_.tableMasterPages.size() < kMaxStyles) {
        s_.tableMasterPages[name_] = a.View(Ns::kStyle, "master-page-name");
      }
      return true;
    }
    if (cell_ && n.Is(Ns::kStyle, "text-properties")) {
      // atoi gives 0 for a word such as "normal", so a weight counts as bold when it is the word
      // "bold" or a number from 600 up.
      if (const char* weight = a.Get(Ns::kFo, "font-weight"))
        cell_->bold = std::string_view(weight) == "bold" || std::atoi(weight) >= 600;
      if (const char* slant = a.Get(Ns::kFo, "font-style")) cell_->italic = std::string_view(slant) != "normal";
      if (const char* size = a.Get(Ns::kFo, "font-size"))
        if (const double points = Points(size); points > 0) cell_->points = points;
      return true;
    }
    if (cell_ && n.Is(Ns::kStyle, "paragraph-properties")) {
      if (const char* align = a.Get(Ns::kFo, "text-align")) {
        const std::string_view value = align;
        cell_->alignSet = true;
        // Values other than center, end and right, such as "start" or "justify", are shown at the
        // left.
        cell_->align = value == "center" ? CellAlign::kCenter
                       : value == "end" || value == "right" ? CellAlign::kRight
                                                            : CellAlign::kLeft;
      }
      return true;
    }
    if (cell_ && n.Is(Ns::kStyle, "table-cell-properties")) {
      if (const char* wrap = a.Get(Ns::kFo, "wrap-option")) cell_->wrap = std::string_view(wrap) == "wrap";
      // Aligned by the value's kind after all.
      if (a.View(Ns::kStyle, "text-align-source") == "value-type") {
        cell_->alignSet = true;
        cell_->align.reset();
      }
      return true;
    }
    if (family_ == "table-column" && n.Is(Ns::kStyle, "table-column-properties")) {
      if (s_.columnWidths.size() < kMaxStyles) s_.columnWidths[name_] = Points(a.View(Ns::kStyle, "column-width"));
      return true;
    }
    if (n.Is(Ns::kStyle, "page-layout")) {
      pageLayout_ = a.View(Ns::kStyle, "name");
      return true;
    }
    if (!pageLayout_.empty() && n.Is(Ns::kStyle, "page-layout-properties") && s_.pageLayouts.size() < kMaxStyles) {
      PageStyle& page = s_.pageLayouts[pageLayout_];
      const std::string_view order = a.View(Ns::kStyle, "print-page-order");
      if (order == "ttb") page.order = PageOrder::kDownThenAcross;
      if (order == "ltr") page.order = PageOrder::kAcrossThenDown;
      // Older files write scale-to-X, newer loext:scale-to-X.
      const char* across = a.Get(Ns::kStyle, "scale-to-X");
      if (!across) across = a.Get(Ns::kLoext, "scale-to-X");
      // A missing attribute or a page count of 0 means that the width is not fitted.
      page.fitToWidth = across && std::atoi(across) >= 1;
      return true;
    }
    if (n.Is(Ns::kStyle, "master-page") && s_.masterPageLayouts.size() < kMaxStyles) {
      s_.masterPageLayouts[std::string(a.View(Ns::kStyle, "name"))] = a.View(Ns::kStyle, "page-layout-name");
      return true;
    }
    // Tells ContentPart that the element is not a style, so that it goes on to try it as part of a
    // table.
    return false;
  }

  // Undoes what Start opened. Without clearing the pointers and names, property elements met later
  // would be written into a style that has already ended.
  void End(const Name& n) {
    if (n.ns == Ns::kNumber && n.local.ends_with("-style")) dataStyle_ = nullptr;
    else if (dataStyle_ && n.ns == Ns::kNumber) inPart_ = false;
    else if (n.Is(Ns::kStyle, "style") || n.Is(Ns::kStyle, "default-style")) {
      cell_ = nullptr;
      family_.clear();
      name_.clear();
    } else if (n.Is(Ns::kStyle, "page-layout")) {
      pageLayout_.clear();
    }
  }

  void Text(std::string_view text) {
    // The parser may hand over one text in several pieces, so they are joined on the last part.
    // The length is tested before adding, so the result can pass 256 by up to one piece.
    if (dataStyle_ && inPart_ && !dataStyle_->parts.empty() && dataStyle_->parts.back().text.size() < 256)
      dataStyle_->parts.back().text += text;
  }

private:
  State& s_;
  DataStyle* dataStyle_ = nullptr;
  bool inPart_ = false;
  CellStyleDef* cell_ = nullptr;
  std::string family_, name_, pageLayout_;
};

// Passes the events of styles.xml straight to the StyleReader. Elements that are not styles are
// ignored, as the result of Start is not used.
class StylesPart : public XmlObserver {
public:
  explicit StylesPart(State& state) : styles_(state) {}
  void Start(std::string_view name, const char** attributes) override { styles_.Start(Split(name), Attributes(attributes)); }
  void End(std::string_view name) override { styles_.End(Split(name)); }
  void Text(std::string_view text) override { styles_.Text(text); }

private:
  StyleReader styles_;
};

// The sheets: tables, their columns, rows and cells.
class ContentPart : public XmlObserver {
public:
  explicit ContentPart(State& state) : s_(state), styles_(state) {}

  void Start(std::string_view qualified, const char** list) override {
    const Name n = Split(qualified);
    const Attributes a(list);
    if (s_.overLimit) return;
    // While inside a note every element is only counted, so the note's paragraphs do not reach the
    // cell. End counts down in the same way and comes back to 0 at the end of the note itself.
    if (annotation_ > 0) {
      ++annotation_;
      return;
    }
    if (inCell_) return CellContent(n, a);
    // Tried before the tables because content.xml carries automatic styles of its own ahead of the
    // sheets.
    if (styles_.Start(n, a)) return;
    // Dates become serial numbers as soon as their cells are read, so a new origin affects only
    // the cells that follow it. A date that is malformed or outside the years 1800 to 2100 leaves
    // the origin as it was.
    if (n.Is(Ns::kTable, "null-date")) {
      const std::string_view date = a.View(Ns::kTable, "date-value");
      int year = 0, month = 0, day = 0;
      if (date.size() >= 10 && std::from_chars(date.data(), date.data() + 4, year).ec == std::errc() &&
          std::from_chars(date.data() + 5, date.data() + 7, month).ec == std::errc() &&
          std::from_chars(date.data() + 8, date.data() + 10, day).ec == std::errc() && year >= 1800 && year <= 2100 &&
          month >= 1 && month <= 12 && day >= 1 && day <= 31)
        s_.book.origin = DateOrigin{year, month, day};
    } else if (n.Is(Ns::kTable, "table")) {
      if (s_.sheets.size() >= s_.limits.sheets) return Stop();
      s_.sheets.push_back(RawSheet{});
      // Adding another sheet may move the vector's elements, so this pointer is good only until
      // the next push_back, which sets it anew at once.
      sheet_ = &s_.sheets.back();
      sheet_->name = a.View(Ns::kTable, "name");
      sheet_->tableStyle = a.View(Ns::kTable, "style-name");
      // The first of the print ranges, which are parted by spaces.
      const std::string_view ranges = a.View(Ns::kTable, "print-ranges");
      if (!ranges.empty())
        sheet_->layout.hasPrintArea = ParseCellRange(ranges.substr(0, ranges.find(' ')), &sheet_->layout.printArea);
      row_ = 0;
      column_ = 0;
    } else if (!sheet_) {
      // The branches below write through sheet_, so row, column and cell elements outside a table
      // are skipped here.
      return;
    } else if (n.Is(Ns::kTable, "table-header-rows")) {
      headerRows_ = true;
    } else if (n.Is(Ns::kTable, "table-header-columns")) {
      headerColumns_ = true;
    } else if (n.Is(Ns::kTable, "table-column")) {
      const int repeat = std::max(1, a.Int(Ns::kTable, "number-columns-repeated", 1));
      ColumnInfo info;
      info.style = s_.InternStyle(a.View(Ns::kTable, "style-name"));
      info.defaultCell = s_.InternStyle(a.View(Ns::kTable, "default-cell-style-name"));
      info.hidden = a.View(Ns::kTable, "visibility") == "collapse" || a.View(Ns::kTable, "visibility") == "filter";
      const int32_t first = static_cast<int32_t>(sheet_->columns.size());
      for (int i = 0; i < repeat && sheet_->columns.size() < static_cast<size_t>(kMaxColumns); ++i)
        sheet_->columns.push_back(info);
      // With several header groups the first column stays and the last one moves on, so the range
      // spans them all. Nothing changes when the column cap kept this element from adding a
      // column.
      if (headerColumns_ && static_cast<int32_t>(sheet_->columns.size()) > first) {
        if (sheet_->layout.titleColumnFirst < 0) sheet_->layout.titleColumnFirst = first;
        sheet_->layout.titleColumnLast = static_cast<int32_t>(sheet_->columns.size()) - 1;
      }
    } else if (n.Is(Ns::kTable, "table-row")) {
      rowRepeat_ = std::max(1, a.Int(Ns::kTable, "number-rows-repeated", 1));
      rowHidden_ = a.View(Ns::kTable, "visibility") == "collapse" || a.View(Ns::kTable, "visibility") == "filter";
      rowDefault_ = s_.InternStyle(a.View(Ns::kTable, "default-cell-style-name"));
      // The cells and merges of a row are only collected here. EndRow writes them out once for
      // each repetition of the row.
      rowCells_.clear();
      rowMerges_.clear();
      column_ = 0;
    } else if (n.Is(Ns::kTable, "table-cell") || n.Is(Ns::kTable, "covered-table-cell")) {
      StartCell(n, a);
    }
  }

  void End(std::string_view qualified) override {
    const Name n = Split(qualified);
    if (s_.overLimit) return;
    if (annotation_ > 0) {
      --annotation_;
      return;
    }
    if (inCell_) {
      if (n.Is(Ns::kTable, "table-cell") || n.Is(Ns::kTable, "covered-table-cell")) return EndCell();
      // CellContent does not count paragraphs of covered cells or of cells with a fixed text, so
      // this can fall below 0 for them. That does no harm: Text asks for a value above 0, and
      // StartCell sets it back to 0.
      if (n.Is(Ns::kText, "p") || n.Is(Ns::kText, "h")) --paragraph_;
      return;
    }
    styles_.End(n);
    if (!sheet_) return;
    if (n.Is(Ns::kTable, "table")) {
      sheet_ = nullptr;
      headerRows_ = headerColumns_ = false;
    } else if (n.Is(Ns::kTable, "table-header-rows")) {
      headerRows_ = false;
    } else if (n.Is(Ns::kTable, "table-header-columns")) {
      headerColumns_ = false;
    } else if (n.Is(Ns::kTable, "table-row")) {
      EndRow();
    }
  }

  void Text(std::string_view text) override {
    if (s_.overLimit || annotation_ > 0) return;
    if (inCell_) {
      // Text outside a paragraph, such as the white space between elements, is left out.
      if (paragraph_ > 0 && cell_.text.size() < kMaxText) cell_.text += text;
      return;
    }
    styles_.Text(text);
  }

private:
  // Clears sheet_ as well, so callers have to return at once and not touch the sheet again.
  void Stop() {
    s_.overLimit = true;
    sheet_ = nullptr;
  }

  void StartCell(const Name& n, const Attributes& a) {
    inCell_ = true;
    paragraph_ = 0;
    paragraphs_ = 0;
    covered_ = n.local == "covered-table-cell";
    cell_ = RawCell{};
    cell_.column = column_;
    cellRepeat_ = std::max(1, a.Int(Ns::kTable, "number-columns-repeated", 1));
    const int styleName = s_.InternStyle(a.View(Ns::kTable, "style-name"));
    cell_.style = styleName;
    spanColumns_ = std::max(1, a.Int(Ns::kTable, "number-columns-spanned", 1));
    spanRows_ = std::max(1, a.Int(Ns::kTable, "number-rows-spanned", 1));
    // A cell hidden under a merge still takes up its columns, which is why its repeat count was
    // read above, but its value is not read.
    if (covered_) return;
    std::string_view type = a.View(Ns::kOffice, "value-type");
    // The calcext type goes first because the office type of a cell with an error may name another
    // kind, such as a string.
    if (a.View(Ns::kCalcext, "value-type") == "error") type = "error";
    if (type == "float" || type == "currency" || type == "percentage") {
      // If the value cannot be read the kind stays kText, and the text shown in the cell's
      // paragraphs becomes its value in EndCell. The date and time branches do the same.
      if (auto value = ParseDouble(a.View(Ns::kOffice, "value"))) {
        cell_.kind = CellKind::kNumber;
        cell_.number = *value;
        cell_.hasValue = true;
      }
    } else if (type == "date") {
      if (auto serial = DateSerial(a.View(Ns::kOffice, "date-value"), s_.book.origin)) {
        cell_.kind = CellKind::kDate;
        cell_.number = *serial;
        cell_.hasValue = true;
      }
    } else if (type == "time") {
      if (auto days = Duration(a.View(Ns::kOffice, "time-value"))) {
        // A time is stored as a fraction of a day under the date kind. Finish gives it a time
        // format if its style has none.
        cell_.kind = CellKind::kDate;
        cell_.number = *days;
        cell_.hasValue = true;
      }
    } else if (type == "boolean") {
      cell_.kind = CellKind::kBool;
      cell_.number = a.True(Ns::kOffice, "boolean-value") ? 1 : 0;
      cell_.hasValue = true;
    } else if (type == "error") {
      cell_.kind = CellKind::kError;
    } else if (const char* text = a.Get(Ns::kOffice, "string-value")) {
      cell_.text = text;
      cell_.hasValue = true;
      // The attribute holds the whole text, so the paragraphs that show it are skipped; adding
      // them would double it.
      fixedText_ = true;
      return;
    }
    fixedText_ = false;
  }

  void CellContent(const Name& n, const Attributes& a) {
    if (n.Is(Ns::kOffice, "annotation")) {
      annotation_ = 1;
      return;
    }
    if (fixedText_ || covered_) return;
    if (n.Is(Ns::kText, "p") || n.Is(Ns::kText, "h")) {
      // paragraphs_ counts the paragraphs begun in this cell, while paragraph_ is how many are
      // open now. The break goes before the second and later ones, so "a" and "b" give "a", a
      // newline and "b", with none at the end.
      if (paragraphs_++ > 0 && cell_.text.size() < kMaxText) cell_.text += '\n';
      ++paragraph_;
    } else if (paragraph_ > 0 && n.Is(Ns::kText, "s")) {
      // This element stands for a run of spaces, one if no count is given. The clamp keeps a huge
      // count from filling memory.
      const int count = std::clamp(a.Int(Ns::kText, "c", 1), 1, 1024);
      if (cell_.text.size() < kMaxText) cell_.text.append(static_cast<size_t>(count), ' ');
    } else if (paragraph_ > 0 && n.Is(Ns::kText, "tab")) {
      cell_.text += '\t';
    } else if (paragraph_ > 0 && n.Is(Ns::kText, "line-break")) {
      cell_.text += '\n';
    }
  }

  void EndCell() {
    inCell_ = false;
    const int32_t first = column_;
    // Added in 64 bits because the repeat count can be close to the largest int. Column 3 with a
    // repeat of 4 covers 3 to 6 and leaves column_ at 7. Once at kMaxColumns, the loop below does
    // not run at all.
    column_ = static_cast<int32_t>(std::min<int64_t>(kMaxColumns, int64_t{column_} + cellRepeat_));
    if (covered_) return;
    // A text or error cell has a value only when some text was collected. Empty cells that just
    // carry a style are thus dropped, which matters as they often repeat to the edge of the sheet.
    if (!fixedText_ && !cell_.text.empty() && (cell_.kind == CellKind::kText || cell_.kind == CellKind::kError))
      cell_.hasValue = true;
    if (cell_.style < 0 && static_cast<size_t>(first) < sheet_->columns.size())
      cell_.style = sheet_->columns[static_cast<size_t>(first)].defaultCell;
    if (cell_.style < 0) cell_.style = rowDefault_;
    for (int32_t c = first; c < column_; ++c) {
      // Recorded before the test for a value, so a merge over an empty cell is kept. The rows
      // count from 0 here; a span of 3 columns from column 2 covers 2 to 4.
      if (spanColumns_ > 1 || spanRows_ > 1) {
        if (rowMerges_.size() < kMaxMerges)
          rowMerges_.push_back({0, c, spanRows_ - 1, static_cast<int32_t>(std::min<int64_t>(kMaxColumns - 1, int64_t{c} + spanColumns_ - 1))});
      }
      if (!cell_.hasValue) continue;
      if (++s_.cellCount > s_.limits.cells) return Stop();
      RawCell copy = cell_;
      copy.column = c;
      rowCells_.push_back(std::move(copy));
    }
  }

  void EndRow() {
    for (int r = 0; r < rowRepeat_ && row_ < kMaxRows; ++r, ++row_) {
      // EndCell has already counted the first copy of the row. Further copies are counted before
      // they are made, so the limit stops a large repeat before it uses the memory.
      if (r > 0) {
        s_.cellCount += rowCells_.size();
        if (s_.cellCount > s_.limits.cells) return Stop();
      }
      for (const RawCell& raw : rowCells_) {
        SheetCell cell;
        cell.row = row_;
        cell.column = raw.column;
        cell.kind = raw.kind;
        cell.number = raw.number;
        // Text and error cells get an entry even for an empty string. A number gets one only when
        // the file also gave its shown text.
        if (!raw.text.empty() || raw.kind == CellKind::kText || raw.kind == CellKind::kError) {
          s_.book.texts.push_back(raw.text);
          cell.text = static_cast<uint32_t>(s_.book.texts.size() - 1);
        }
        // Adding 1 makes the -1 of a cell without a style slot 0, which Finish fills with the
        // defaults.
        cell.look = static_cast<uint32_t>(raw.style + 1); // the style, resolved when the book is built
        sheet_->cells.push_back(cell);
      }
      // Taken by value, because the same relative merge is placed again for each repetition. One
      // with a relative last row of 1 becomes rows 5 to 6 at row 5, then 6 to 7 at row 6.
      for (CellRange merge : rowMerges_) {
        if (sheet_->layout.merges.size() >= kMaxMerges) break;
        merge.lastRow = static_cast<int32_t>(std::min<int64_t>(kMaxRows - 1, int64_t{row_} + merge.lastRow));
        merge.firstRow = row_;
        sheet_->layout.merges.push_back(merge);
      }
      if (rowHidden_ && sheet_->layout.hiddenRows.size() < kMaxHidden) sheet_->layout.hiddenRows.push_back(row_);
      if (headerRows_) {
        if (sheet_->layout.titleRowFirst < 0) sheet_->layout.titleRowFirst = row_;
        sheet_->layout.titleRowLast = row_;
      }
      // A long run of empty rows (the rest of the sheet) is stepped over at once.
      if (rowCells_.empty() && rowMerges_.empty() && !rowHidden_ && !headerRows_) {
        // From row 10 with a repeat of 5 this goes straight to 15, and the break skips the loop's
        // own increment. Hidden and header rows cannot take this way, since each of their row
        // numbers has to be recorded.
        row_ = static_cast<int32_t>(std::min<int64_t>(kMaxRows, int64_t{row_} + rowRepeat_ - r));
        break;
      }
    }
    rowCells_.clear();
    rowMerges_.clear();
  }

  State& s_;
  StyleReader styles_;
  RawSheet* sheet_ = nullptr;
  int32_t row_ = 0, column_ = 0;
  int rowRepeat_ = 1;
  bool rowHidden_ = false;
  int rowDefault_ = -1;
  bool headerRows_ = false, headerColumns_ = false;
  std::vector<RawCell> rowCells_;
  std::vector<CellRange> rowMerges_; // rows relative to the row
  bool inCell_ = false, covered_ = false, fixedText_ = false;
  int paragraph_ = 0, paragraphs_ = 0, annotation_ = 0;
  int cellRepeat_ = 1, spanColumns_ = 1, spanRows_ = 1;
  RawCell cell_;
};

} // namespace

OdsReader::OdsReader(const LoadLimits& limits) : state_(std::make_unique<State>(limits)) {}
OdsReader::~OdsReader() = default;

// Observers are made on first request and belong to the reader, so the pointers must not outlive
// it. Asking again for the same part gives the same observer. Null means that the reader has no
// use for the part.
XmlObserver* OdsReader::ObserverFor(std::string_view part) {
  if (part == "styles.xml") {
    if (!styles_) styles_ = std::make_unique<StylesPart>(*state_);
    return styles_.get();
  }
  if (part == "content.xml") {
    if (!content_) content_ = std::make_unique<ContentPart>(*state_);
    return content_.get();
  }
  return nullptr;
}

// Moves the workbook out of the state, so it is meant to be called once, after the parts are
// parsed. On false the caller's book is left untouched.
bool OdsReader::Finish(Workbook* book) {
  State& s = *state_;
  if (s.overLimit) return false;
  Workbook& built = s.book;
  // Each named style once: its look and its format.
  std::vector<uint32_t> looks(s.styleNames.size() + 1, 0);
  // Slot 0 is for cells without a style and slot i + 1 for styleNames[i], matching the value
  // EndRow left in cell.look. A format left at 0 means no format of its own.
  std::vector<uint32_t> formats(s.styleNames.size() + 1, 0);
  std::vector<char> dateFormat(s.styleNames.size() + 1, 0);
  // Maps a format code to its place in the workbook, so that styles with the same code share one
  // entry.
  std::unordered_map<std::string, uint32_t> knownFormats;
  // Styles that look the same share one look. The search is linear, but it runs once for each
  // named style and not for each cell. A full table gives look 0.
  auto lookIndex = [&](const CellLook& look) -> uint32_t {
    for (size_t i = 0; i < built.looks.size(); ++i)
      if (built.looks[i] == look) return static_cast<uint32_t>(i);
    if (built.looks.size() >= kMaxStyles) return 0;
    built.looks.push_back(look);
    return static_cast<uint32_t>(built.looks.size() - 1);
  };
  const CellStyleDef plain = s.Resolve("");
  for (size_t i = 0; i <= s.styleNames.size(); ++i) {
    const CellStyleDef style = i == 0 ? plain : s.Resolve(s.styleNames[i - 1]);
    CellLook look;
    look.bold = style.bold.value_or(false);
    look.italic = style.italic.value_or(false);
    look.points = style.points.value_or(0);
    look.wrap = style.wrap.value_or(false);
    // Alignment by the value's kind leaves this false, and the kLeft filled in next then carries
    // no meaning.
    look.aligned = style.alignSet && style.align.has_value();
    look.align = style.align.value_or(CellAlign::kLeft);
    looks[i] = lookIndex(look);
    const std::string code = style.dataStyle ? s.FormatCode(*style.dataStyle) : std::string();
    if (!code.empty() && code != "General") {
      auto [it, added] = knownFormats.emplace(code, static_cast<uint32_t>(built.formats.size()));
      if (added) built.formats.push_back(code);
      formats[i] = it->second;
      dateFormat[i] = IsDateFormat(code);
    }
  }
  for (RawSheet& raw : s.sheets) {
    Sheet sheet;
    sheet.name = std::move(raw.name);
    sheet.cells = std::move(raw.cells);
    sheet.layout = std::move(raw.layout);
    for (SheetCell& cell : sheet.cells) {
      // cell.look still holds the style slot here and is overwritten on the next line, so the slot
      // is saved first for the format lookups.
      const size_t style = cell.look;
      cell.look = looks[style];
      if (cell.kind == CellKind::kNumber || cell.kind == CellKind::kDate) {
        cell.format = formats[style];
        // A plain number whose style shows a date counts as a date from here on, so this has to
        // come before the test for times.
        if (cell.kind == CellKind::kNumber && dateFormat[style]) cell.kind = CellKind::kDate;
        // A time with no format of its own shows as a time.
        if (cell.kind == CellKind::kDate && cell.format == 0 && std::fabs(cell.number) < 1 && cell.number != 0) {
          auto [it, added] = knownFormats.emplace("hh:mm:ss", static_cast<uint32_t>(built.formats.size()));
          if (added) built.formats.push_back("hh:mm:ss");
          cell.format = it->second;
        }
      }
    }
    for (size_t c = 0; c < raw.columns.size(); ++c) {
      const ColumnInfo& info = raw.columns[c];
      if (info.hidden) sheet.layout.hiddenColumns.push_back(static_cast<int32_t>(c));
      if (info.style >= 0) {
        const auto width = s.columnWidths.find(s.styleNames[static_cast<size_t>(info.style)]);
        if (width != s.columnWidths.end() && width->second > 0) {
          // Grows the list only as far as the last column with a known width, and the columns
          // passed over get 0. A width on column 2 alone gives 0, 0 and that width.
          sheet.layout.columnWidths.resize(c + 1, 0);
          sheet.layout.columnWidths[c] = width->second;
        }
      }
    }
    // Print settings are found in three steps: table style to master page, master page to page
    // layout, page layout to its settings. An empty master page name stands for "Default", and a
    // missing link leaves the sheet's settings as they were.
    if (const auto master = s.tableMasterPages.find(raw.tableStyle); master != s.tableMasterPages.end()) {
      const auto layoutName = s.masterPageLayouts.find(master->second.empty() ? "Default" : master->second);
      if (layoutName != s.masterPageLayouts.end())
        if (const auto page = s.pageLayouts.find(layoutName->second); page != s.pageLayouts.end()) {
          if (page->second.order) sheet.layout.pageOrder = *page->second.order;
          sheet.layout.fitToWidth = page->second.fitToWidth;
        }
    }
    sheet.FindUsedRange();
    built.sheets.push_back(std::move(sheet));
  }
  s.sheets.clear();
  *book = std::move(built);
  return true;
}

} // namespace quillory::vellum
