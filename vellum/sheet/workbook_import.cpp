/*
 * Collects what a spreadsheet reader reports and turns it into a Workbook. The reader calls
 * interface objects handed out by the factory, which write to one shared Impl; it keeps cells as
 * records in arrival order and styles as lists by index. Finish then sorts and merges each sheet's
 * records, works out formats and looks, and moves the book out. AddSheet and AddText fill the same
 * Impl without the factory. Crossing a limit sets a flag that makes Finish refuse to build.
 */
#include "vellum/sheet/workbook_import.h"

#include <orcus/exception.hpp>
#include <orcus/spreadsheet/import_interface.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <unordered_map>

namespace quillory::vellum {

namespace ss = orcus::spreadsheet;
namespace iface = orcus::spreadsheet::iface;

namespace {

// The largest sheet readers are told about.
constexpr ss::row_t kMaxRows = kMaxSheetRows;
constexpr ss::col_t kMaxColumns = kMaxSheetColumns;

// Formats committed without a number of their own are told apart from the
// built-in numbers (0..163) and the numbers files give (164 up).
constexpr size_t kFirstUnnumberedFormat = size_t{1} << 20;

// Marks a cell without a style of its own; incoming style numbers are capped one below it, so none
// can be mistaken for it.
constexpr uint32_t kNoStyle = UINT32_MAX;

// A cell as received: a value, a style, or both, in arrival order.
struct Received {
  int32_t row;
  int32_t column;
  uint32_t style = kNoStyle; // the reader's cell style (xf) index
  // False for a record that carries a style alone; such a cell is dropped unless another record
  // gives it a value.
  bool hasValue = false;
  CellKind kind = CellKind::kText;
  double number = 0;
  uint32_t text = 0;
};

// A style given to a block of cells, used for cells that got none of their own.
struct StyledRange {
  ss::range_t range;
  uint32_t style;
};

// Whether a text reads as a number ("1,415.00", "-3.5e2", "12%").
bool LooksNumeric(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  bool digits = false, point = false;
  // Commas pass once a digit has come and before the point; how they group the digits is not
  // checked. In "1,415.00" the loop takes all eight characters, while "1.2.3" stops at the second
  // point and fails the closing test.
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if (c == ',' && digits && !point) {
      continue;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!digits) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '-' || text[j] == '+')) ++j;
    size_t k = j;
    while (k < text.size() && text[k] >= '0' && text[k] <= '9') ++k;
    // An 'e' with no digits after it is not an exponent: the position stays on it and the closing
    // test fails, as for "12em".
    if (k > j) i = k;
  }
  if (i < text.size() && text[i] == '%') ++i;
  while (i < text.size() && text[i] == ' ') ++i;
  return i == text.size();
}

// A cell reference in either notation a file uses (ParseCellRange): a
// whole column or row, as print titles name them, is its first cell, or its
// last with `last`.
ss::src_address_t ParseAddress(std::string_view text, bool last = false) {
  CellRange range;
  if (!ParseCellRange(text, &range)) throw orcus::general_error("not a cell address: " + std::string(text));
  ss::src_address_t address{};
  // A sheet name in the reference is dropped; the address is given as on sheet 0.
  address.sheet = 0;
  address.row = static_cast<ss::row_t>(last ? range.lastRow : range.firstRow);
  address.column = static_cast<ss::col_t>(last ? range.lastColumn : range.firstColumn);
  return address;
}

} // namespace

struct WorkbookImport::Impl {
  explicit Impl(const LoadLimits& l) : limits(l) {}

  LoadLimits limits;
  bool overLimit = false;
  // Counts records over all sheets, not distinct cells: records with a style alone and later
  // returns to a cell are included.
  size_t cellCount = 0;
  Workbook book;

  struct SheetData {
    std::string name;
    // In arrival order; a cell may have several records until BuildSheet merges them.
    std::vector<Received> cells;
    std::vector<StyledRange> ranges;
    SheetLayoutInfo layout;
  };
  std::vector<SheetData> sheets;

  // Number formats by their number, and the number each cell style names.
  std::map<size_t, std::string> formatCodes;
  // Kept in step with styleLooks: entry n of both describes cell style n.
  std::vector<size_t> styleFormats;
  size_t unnumberedFormats = 0;
  // Fonts by their number; each cell style's look.
  struct Font {
    bool bold = false;
    bool italic = false;
    double points = 0;
  };
  std::vector<Font> fonts;
  std::vector<CellLook> styleLooks;
  std::vector<char> wrappedStyles; // by cell style, from the file's own styles part


  // The flag is set before the throw, so the limit is still known if the exception is caught on
  // its way or replaced by another.
  [[noreturn]] void Stop() {
    overLimit = true;
    throw LoadLimitExceeded{};
  }

  uint32_t AddText(std::string_view text) {
    // Equal texts are not looked for here; a repeated text gets a new entry.
    book.texts.emplace_back(text);
    return static_cast<uint32_t>(book.texts.size() - 1);
  }

  static bool InSheet(ss::row_t row, ss::col_t column) {
    return row >= 0 && row < kMaxRows && column >= 0 && column < kMaxColumns;
  }

  // The record of the cell: the last one when the reader is still on it.
  Received* Cell(size_t sheet, ss::row_t row, ss::col_t column) {
    // Stops a reader that carries on after the first throw. The pointer returned below holds until
    // the next record is added.
    if (overLimit) throw LoadLimitExceeded{};
    if (!InSheet(row, column)) return nullptr;
    auto& cells = sheets[sheet].cells;
    // Joins a value and a style that come one after the other. A cell met again after others gets
    // a second record, merged later.
    if (!cells.empty() && cells.back().row == row && cells.back().column == column) return &cells.back();
    // With a limit of 100 the hundredth record still goes in and the next one stops the read.
    if (++cellCount > limits.cells) Stop();
    cells.push_back(Received{row, column});
    return &cells.back();
  }

  void SetValue(size_t sheet, ss::row_t row, ss::col_t column, CellKind kind, double number, uint32_t text) {
    Received* cell = Cell(sheet, row, column);
    if (!cell) return;
    // A later value replaces kind, number and text together and leaves the style alone.
    cell->hasValue = true;
    cell->kind = kind;
    cell->number = number;
    cell->text = text;
  }

  void SetText(size_t sheet, ss::row_t row, ss::col_t column, std::string_view text, bool fromText) {
    // Tested before AddText runs, so a text for a cell outside the sheet is not stored.
    if (text.empty() || !InSheet(row, column)) return;
    // Text that reads as a number still shows as written; the kind changes only how it is aligned.
    const CellKind kind = fromText && LooksNumeric(text) ? CellKind::kNumberText : CellKind::kText;
    SetValue(sheet, row, column, kind, 0, AddText(text));
  }

  std::string FormatCode(uint32_t style) const {
    // An empty code means General to FormatIndex.
    if (style == kNoStyle) return {};
    if (style >= styleFormats.size()) return {};
    const size_t number = styleFormats[style];
    // A code the file gives wins over the built-in one of the same number.
    if (auto it = formatCodes.find(number); it != formatCodes.end()) return it->second;
    return std::string(BuiltInFormatCode(number));
  }

  uint32_t FormatIndex(const std::string& code, std::unordered_map<std::string, uint32_t>& known) {
    if (code.empty() || code == "General" || code == "GENERAL" || code == "general") return 0;
    // The size of the list is the index a new code would get, and an existing entry is left alone.
    // The first new code finds General alone in the list and becomes 1.
    auto [it, added] = known.emplace(code, static_cast<uint32_t>(book.formats.size()));
    if (added) book.formats.push_back(code);
    return it->second;
  }

  uint32_t LookIndex(uint32_t style, std::map<size_t, uint32_t>& known) {
    if (style == kNoStyle || style >= styleLooks.size()) return 0;
    // A style is compared with the book's looks once per sheet; after that the map answers.
    if (auto it = known.find(style); it != known.end()) return it->second;
    CellLook look = styleLooks[style];
    // Wrapping does not come through the reader's calls but from a separate list matched by style
    // index; a style past its end does not wrap.
    look.wrap = style < wrappedStyles.size() && wrappedStyles[style];
    uint32_t index = 0;
    // Equal looks share one entry, also across sheets. A style that changes nothing matches the
    // plain look and gets 0.
    for (; index < book.looks.size() && !(book.looks[index] == look); ++index) {}
    if (index == book.looks.size()) book.looks.push_back(look);
    known.emplace(style, index);
    return index;
  }

  Sheet BuildSheet(SheetData& data, std::unordered_map<std::string, uint32_t>& knownFormats) {
    Sheet sheet;
    sheet.name = std::move(data.name);
    sheet.layout = std::move(data.layout);
    // The same row may have been reported twice. unique drops only neighbours that are equal, so
    // the sort has to come first; columns go the same way below.
    std::sort(sheet.layout.hiddenRows.begin(), sheet.layout.hiddenRows.end());
    sheet.layout.hiddenRows.erase(std::unique(sheet.layout.hiddenRows.begin(), sheet.layout.hiddenRows.end()),
                                  sheet.layout.hiddenRows.end());
    std::sort(sheet.layout.hiddenColumns.begin(), sheet.layout.hiddenColumns.end());
    sheet.layout.hiddenColumns.erase(
        std::unique(sheet.layout.hiddenColumns.begin(), sheet.layout.hiddenColumns.end()),
        sheet.layout.hiddenColumns.end());
    std::map<size_t, uint32_t> knownLooks;
    auto& cells = data.cells;
    // The sort must be stable: records of one cell keep their arrival order, and the merge below
    // takes the last as the newest.
    std::stable_sort(cells.begin(), cells.end(), [](const Received& a, const Received& b) {
      return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    for (size_t i = 0; i < cells.size();) {
      // Every record of one cell: its last value and its last style.
      Received merged = cells[i];
      size_t j = i + 1;
      // Records of value 7, style 4 and value 9 for one cell merge into value 9 with style 4.
      for (; j < cells.size() && cells[j].row == merged.row && cells[j].column == merged.column; ++j) {
        if (cells[j].hasValue) {
          merged.hasValue = true;
          merged.kind = cells[j].kind;
          merged.number = cells[j].number;
          merged.text = cells[j].text;
        }
        if (cells[j].style != kNoStyle) merged.style = cells[j].style;
      }
      // Moved on before the skip below, or a cell without a value would be visited for ever.
      i = j;
      // A cell with a style alone is not printed and does not widen the used range.
      if (!merged.hasValue) continue;
      // Ranges are a fallback for cells with no style. They are searched from the newest back, so
      // where two overlap the later one wins.
      if (merged.style == kNoStyle)
        for (auto r = data.ranges.rbegin(); r != data.ranges.rend(); ++r)
          if (merged.row >= r->range.first.row && merged.row <= r->range.last.row &&
              merged.column >= r->range.first.column && merged.column <= r->range.last.column) {
            merged.style = r->style;
            break;
          }
      SheetCell cell;
      cell.row = merged.row;
      cell.column = merged.column;
      cell.kind = merged.kind;
      cell.number = merged.number;
      cell.text = merged.text;
      cell.look = LookIndex(merged.style, knownLooks);
      if (cell.kind == CellKind::kNumber || cell.kind == CellKind::kDate) {
        const std::string code = FormatCode(merged.style);
        cell.format = FormatIndex(code, knownFormats);
        // A date that arrives as a plain number is known by its format alone, so the kind is
        // settled here, once the style is known.
        if (cell.kind == CellKind::kNumber && IsDateFormat(code)) cell.kind = CellKind::kDate;
      }
      sheet.cells.push_back(cell);
    }
    // Swapping with an empty vector gives the memory back now; clear would keep it while the next
    // sheets are built.
    std::vector<Received>().swap(cells);
    // The cells were added in row order, which FindUsedRange relies on.
    sheet.FindUsedRange();
    return sheet;
  }
};

namespace {

using Impl = WorkbookImport::Impl;

// Puts the reader's strings into the book's own text list, so the indexes returned are places in
// the list where set_string looks them up.
class SharedStrings : public iface::import_shared_strings {
public:
  explicit SharedStrings(Impl& impl) : impl_(impl) {}
  size_t append(std::string_view s) override { return impl_.AddText(s); }
  // Reuses the entry of a text that came through here before; append instead gives a new entry
  // each time, so a repeated string keeps a place of its own.
  size_t add(std::string_view s) override {
    auto it = known_.find(std::string(s));
    if (it != known_.end()) return it->second;
    const uint32_t index = impl_.AddText(s);
    known_.emplace(std::string(s), index);
    return index;
  }
  void set_segment_font(size_t) override {}
  void set_segment_bold(bool) override {}
  void set_segment_italic(bool) override {}
  void set_segment_font_name(std::string_view) override {}
  void set_segment_font_size(double) override {}
  void set_segment_font_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {}
  // The runs of a formatted text are joined into one string, and the empty setters above drop
  // their fonts.
  void append_segment(std::string_view s) override { segments_ += s; }
  size_t commit_segments() override {
    const size_t index = impl_.AddText(segments_);
    // Cleared so that the next text does not begin with this one.
    segments_.clear();
    return index;
  }

private:
  Impl& impl_;
  std::string segments_;
  std::unordered_map<std::string, uint32_t> known_;
};

// Only the number formats matter for printing; the rest of the styles is
// counted so the indexes the reader uses stay right.
class Styles : public iface::import_styles {
public:
  // The setters fill a pending font, number format or cell style, and the matching commit stores
  // it and returns its index. Bold, italic, size and horizontal alignment are kept along with the
  // number format.
  explicit Styles(Impl& impl) : impl_(impl) {}
  void set_font_count(size_t) override {}
  void set_font_bold(bool b) override { font_.bold = b; }
  void set_font_italic(bool b) override { font_.italic = b; }
  void set_font_name(std::string_view) override {}
  // 0 stands for the sheet's own size; it replaces sizes that are not finite, not positive, or
  // 1000 and up.
  void set_font_size(double points) override { font_.points = std::isfinite(points) && points > 0 && points < 1000 ? points : 0; }
  void set_font_underline(ss::underline_t) override {}
  void set_font_underline_width(ss::underline_width_t) override {}
  void set_font_underline_mode(ss::underline_mode_t) override {}
  void set_font_underline_type(ss::underline_type_t) override {}
  void set_font_underline_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {}
  void set_font_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {}
  void set_strikethrough_style(ss::strikethrough_style_t) override {}
  void set_strikethrough_type(ss::strikethrough_type_t) override {}
  void set_strikethrough_width(ss::strikethrough_width_t) override {}
  void set_strikethrough_text(ss::strikethrough_text_t) override {}
  size_t commit_font() override {
    // Past the cap the font is not kept, but the count below goes on, so the index returned is
    // still the font's place in the reader's order. A style naming such a font gets no font
    // settings.
    if (impl_.fonts.size() < kMaxStyles) impl_.fonts.push_back(font_);
    font_ = {};
    return fonts_++;
  }
  void set_fill_count(size_t) override {}
  void set_fill_pattern_type(ss::fill_pattern_t) override {}
  void set_fill_fg_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {}
  void set_fill_bg_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {}
  size_t commit_fill() override { return fills_++; }
  void set_border_count(size_t) override {}
  void set_border_style(ss::border_direction_t, ss::border_style_t) override {}
  void set_border_color(ss::border_direction_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t,
                        ss::color_elem_t) override {}
  void set_border_width(ss::border_direction_t, double, orcus::length_unit_t) override {}
  size_t commit_border() override { return borders_++; }
  void set_cell_hidden(bool) override {}
  void set_cell_locked(bool) override {}
  void set_cell_print_content(bool) override {}
  void set_cell_formula_hidden(bool) override {}
  size_t commit_cell_protection() override { return protections_++; }

  void set_number_format_count(size_t) override {}
  void set_number_format_identifier(size_t id) override { formatNumber_ = id; }
  void set_number_format_code(std::string_view s) override { formatCode_ = s; }
  size_t commit_number_format() override {
    // The argument of value_or is evaluated even when a number was set, so the counter moves with
    // each commit and leaves gaps. These numbers need only differ from one another.
    const size_t number = formatNumber_.value_or(kFirstUnnumberedFormat + impl_.unnumberedFormats++);
    // A format without a code is not stored, and FormatCode then asks the built-in table for its
    // number.
    if (!formatCode_.empty() && impl_.formatCodes.size() < kMaxFormats) impl_.formatCodes[number] = formatCode_;
    formatNumber_.reset();
    formatCode_.clear();
    return number;
  }

  void set_cell_xf_count(size_t) override {}
  void set_cell_style_xf_count(size_t) override {}
  void set_dxf_count(size_t) override {}
  void set_xf_font(size_t index) override { xfFont_ = index; }
  void set_xf_fill(size_t) override {}
  void set_xf_border(size_t) override {}
  void set_xf_protection(size_t) override {}
  void set_xf_number_format(size_t index) override { xfFormat_ = index; }
  void set_xf_style_xf(size_t) override {}
  void set_xf_apply_alignment(bool) override {}
  void set_xf_horizontal_alignment(ss::hor_alignment_t align) override { xfAlign_ = align; }
  void set_xf_vertical_alignment(ss::ver_alignment_t) override {}
  size_t commit_cell_xf() override {
    // Too many cell styles end the whole read, where extra fonts are just left out.
    if (impl_.styleFormats.size() >= kMaxStyles) impl_.Stop();
    impl_.styleFormats.push_back(xfFormat_);
    CellLook look;
    // The font is copied now, so it has to be committed before the styles that use it.
    if (xfFont_ < impl_.fonts.size()) {
      look.bold = impl_.fonts[xfFont_].bold;
      look.italic = impl_.fonts[xfFont_].italic;
      look.points = impl_.fonts[xfFont_].points;
    }
    // The file's alignments are reduced to three: justified and filled go left, distributed goes
    // to the centre. An unknown one leaves aligned false, so the cell's kind decides.
    switch (xfAlign_) {
    case ss::hor_alignment_t::left:
    case ss::hor_alignment_t::justified:
    case ss::hor_alignment_t::filled: look.aligned = true; look.align = CellAlign::kLeft; break;
    case ss::hor_alignment_t::center:
    case ss::hor_alignment_t::distributed: look.aligned = true; look.align = CellAlign::kCenter; break;
    case ss::hor_alignment_t::right: look.aligned = true; look.align = CellAlign::kRight; break;
    case ss::hor_alignment_t::unknown: break;
    }
    impl_.styleLooks.push_back(look);
    // Reset, so the next style does not inherit a setting the reader leaves out.
    xfFormat_ = 0;
    xfFont_ = 0;
    xfAlign_ = ss::hor_alignment_t::unknown;
    return impl_.styleFormats.size() - 1;
  }
  size_t commit_cell_style_xf() override {
    // The xf setters serve cell_xf, cell_style_xf and dxf alike. What was set for this one is
    // cleared, or the next cell style would take it over.
    xfFormat_ = 0;
    xfFont_ = 0;
    xfAlign_ = ss::hor_alignment_t::unknown;
    return styleXfs_++;
  }
  size_t commit_dxf() override {
    xfFormat_ = 0;
    xfFont_ = 0;
    xfAlign_ = ss::hor_alignment_t::unknown;
    return dxfs_++;
  }
  void set_cell_style_count(size_t) override {}
  void set_cell_style_name(std::string_view) override {}
  void set_cell_style_xf(size_t) override {}
  void set_cell_style_builtin(size_t) override {}
  void set_cell_style_parent_name(std::string_view) override {}
  size_t commit_cell_style() override { return cellStyles_++; }

private:
  static constexpr size_t kMaxFormats = 65536;
  static constexpr size_t kMaxStyles = 1 << 20;
  Impl& impl_;
  std::optional<size_t> formatNumber_;
  std::string formatCode_;
  size_t xfFormat_ = 0;
  size_t xfFont_ = 0;
  ss::hor_alignment_t xfAlign_ = ss::hor_alignment_t::unknown;
  Impl::Font font_;
  size_t fonts_ = 0, fills_ = 0, borders_ = 0, protections_ = 0, styleXfs_ = 0, dxfs_ = 0, cellStyles_ = 0;
};

class GlobalSettings : public iface::import_global_settings {
public:
  explicit GlobalSettings(Impl& impl) : impl_(impl) {}
  void set_origin_date(int year, int month, int day) override {
    // An origin outside these ranges is ignored and the one in place stays. set_date_time counts
    // from the origin in place when it is called, so the origin has to arrive before such cells.
    if (year >= 1800 && year <= 2100 && month >= 1 && month <= 12 && day >= 1 && day <= 31)
      impl_.book.origin = DateOrigin{year, month, day};
  }
  void set_default_formula_grammar(ss::formula_grammar_t grammar) override { grammar_ = grammar; }
  ss::formula_grammar_t get_default_formula_grammar() const override { return grammar_; }
  void set_character_set(orcus::character_set_t) override {}

private:
  Impl& impl_;
  ss::formula_grammar_t grammar_ = ss::formula_grammar_t::unknown;
};

class ReferenceResolver : public iface::import_reference_resolver {
public:
  ss::src_address_t resolve_address(std::string_view address) override { return ParseAddress(address); }
  ss::src_range_t resolve_range(std::string_view range) override {
    ss::src_range_t out{};
    // The same text is parsed twice, for its first cell and for its last: "A1:B2" gives row 0,
    // column 0 and then row 1, column 1.
    out.first = ParseAddress(range);
    out.last = ParseAddress(range, true);
    return out;
  }
};

// A formula cell prints its result, as the file stores it. A formula the
// file gives no result for prints as its text.
class Formula : public iface::import_formula {
public:
  Formula(Impl& impl, size_t sheet) : impl_(impl), sheet_(sheet) {}
  void set_position(ss::row_t row, ss::col_t column) override {
    row_ = row;
    column_ = column;
    // Starts the cell afresh, so nothing left over from a formula that was never committed gets
    // in.
    formula_.clear();
    result_.reset();
  }
  void set_formula(ss::formula_grammar_t, std::string_view formula) override { formula_ = formula; }
  void set_shared_formula_index(size_t) override {}
  void set_result_string(std::string_view value) override {
    result_ = Result{CellKind::kText, 0, std::string(value)};
    // A text that starts with '#', such as "#DIV/0!", is taken as an error value, which is centred
    // unless its style aligns it.
    if (!value.empty() && value[0] == '#') result_->kind = CellKind::kError;
  }
  void set_result_value(double value) override { result_ = Result{CellKind::kNumber, value, {}}; }
  void set_result_bool(bool value) override { result_ = Result{CellKind::kBool, value ? 1.0 : 0.0, {}}; }
  // An empty result is still a result: commit then records nothing and does not fall back to the
  // formula's text.
  void set_result_empty() override { result_ = Result{CellKind::kText, 0, {}}; }
  void commit() override {
    if (result_) {
      if (result_->kind == CellKind::kNumber || result_->kind == CellKind::kBool) {
        impl_.SetValue(sheet_, row_, column_, result_->kind, result_->number, 0);
      } else if (!result_->text.empty()) {
        impl_.SetValue(sheet_, row_, column_, result_->kind, 0, impl_.AddText(result_->text));
      }
    } else if (!formula_.empty()) {
      // The '=' is added when the reader left it off, so "A1+B1" shows as "=A1+B1". Passing false
      // keeps the text from being aligned as a number.
      impl_.SetText(sheet_, row_, column_, formula_[0] == '=' ? formula_ : "=" + formula_, false);
    }
    formula_.clear();
    result_.reset();
  }

private:
  struct Result {
    CellKind kind;
    double number;
    std::string text;
  };
  Impl& impl_;
  size_t sheet_;
  ss::row_t row_ = -1;
  ss::col_t column_ = -1;
  std::string formula_;
  std::optional<Result> result_;
};

// Results come one cell at a time with their own positions, so they are stored at once, and the
// range, the formula and commit have nothing left to do.
class ArrayFormula : public iface::import_array_formula {
public:
  ArrayFormula(Impl& impl, size_t sheet) : impl_(impl), sheet_(sheet) {}
  void set_range(const ss::range_t&) override {}
  void set_formula(ss::formula_grammar_t, std::string_view) override {}
  void set_result_string(ss::row_t row, ss::col_t column, std::string_view value) override {
    if (!value.empty()) impl_.SetValue(sheet_, row, column, CellKind::kText, 0, impl_.AddText(value));
  }
  void set_result_value(ss::row_t row, ss::col_t column, double value) override {
    impl_.SetValue(sheet_, row, column, CellKind::kNumber, value, 0);
  }
  void set_result_bool(ss::row_t row, ss::col_t column, bool value) override {
    impl_.SetValue(sheet_, row, column, CellKind::kBool, value ? 1.0 : 0.0, 0);
  }
  void set_result_empty(ss::row_t, ss::col_t) override {}
  void commit() override {}

private:
  Impl& impl_;
  size_t sheet_;
};

// Column widths, hidden rows and columns, merged cells.
class SheetProperties : public iface::import_sheet_properties {
public:
  SheetProperties(Impl& impl, size_t sheet) : impl_(impl), sheet_(sheet) {}
  void set_column_width(ss::col_t column, double width, orcus::length_unit_t unit) override {
    // A width that cannot be used leaves the column as it was. The upper bound applies to the
    // number as given, before its unit is converted.
    if (column < 0 || column >= kMaxColumns || !std::isfinite(width) || width <= 0 || width > 1e4) return;
    double points = 0;
    switch (unit) {
    // At 0.75 points a pixel, 7 pixels make 5.25 points and 5 pixels of padding 3.75, so a width
    // of 10 digits comes to 56.25 points.
    case orcus::length_unit_t::xlsx_column_digit: points = width * 5.25 + 3.75; break; // digits of 7 pixels, and the padding
    case orcus::length_unit_t::inch: points = width * 72; break;
    case orcus::length_unit_t::centimeter: points = width * 72 / 2.54; break;
    case orcus::length_unit_t::millimeter: points = width * 72 / 25.4; break;
    case orcus::length_unit_t::point: points = width; break;
    case orcus::length_unit_t::twip: points = width / 20; break;
    case orcus::length_unit_t::pixel: points = width * 0.75; break;
    case orcus::length_unit_t::unknown: return;
    }
    auto& widths = Layout().columnWidths;
    // The entries added are 0, which means as wide as the cells: setting column 3 first gives four
    // entries, three of them 0.
    if (widths.size() <= static_cast<size_t>(column)) widths.resize(static_cast<size_t>(column) + 1, 0);
    widths[static_cast<size_t>(column)] = points;
  }
  void set_column_hidden(ss::col_t column, bool hidden) override {
    // Repeats are let in and count towards the cap; BuildSheet removes them.
    if (hidden && column >= 0 && column < kMaxColumns && Layout().hiddenColumns.size() < kMaxHidden)
      Layout().hiddenColumns.push_back(column);
  }
  void set_row_height(ss::row_t, double, orcus::length_unit_t) override {}
  void set_row_hidden(ss::row_t row, bool hidden) override {
    if (hidden && row >= 0 && row < kMaxRows && Layout().hiddenRows.size() < kMaxHidden) Layout().hiddenRows.push_back(row);
  }
  void set_merge_cell_range(const ss::range_t& range) override {
    // Ranges that start at a negative place or run backwards are dropped, as are those past the
    // cap.
    if (Layout().merges.size() >= kMaxHidden || range.first.row < 0 || range.first.column < 0 ||
        range.last.row < range.first.row || range.last.column < range.first.column)
      return;
    Layout().merges.push_back({range.first.row, range.first.column, std::min<int32_t>(range.last.row, kMaxRows - 1),
                               std::min<int32_t>(range.last.column, kMaxColumns - 1)});
  }

private:
  static constexpr size_t kMaxHidden = 1 << 20;
  // Looked up on each call and not kept, because adding a sheet may move the entries of
  // impl_.sheets.
  SheetLayoutInfo& Layout() { return impl_.sheets[sheet_].layout; }
  Impl& impl_;
  size_t sheet_;
};

class SheetImport : public iface::import_sheet {
public:
  SheetImport(Impl& impl, size_t sheet)
      : impl_(impl), sheet_(sheet), formula_(impl, sheet), array_(impl, sheet), properties_(impl, sheet) {}

  iface::import_sheet_properties* get_sheet_properties() override { return &properties_; }
  iface::import_formula* get_formula() override { return &formula_; }
  iface::import_array_formula* get_array_formula() override { return &array_; }

  void set_auto(ss::row_t row, ss::col_t column, std::string_view s) override {
    impl_.SetText(sheet_, row, column, s, true);
  }
  void set_string(ss::row_t row, ss::col_t column, ss::string_id_t index) override {
    // An index past the list or an empty text leaves no cell. Otherwise the cell takes the index
    // itself, so cells with the same string share one copy.
    if (index >= impl_.book.texts.size() || impl_.book.texts[index].empty()) return;
    impl_.SetValue(sheet_, row, column, CellKind::kText, 0, index);
  }
  void set_value(ss::row_t row, ss::col_t column, double value) override {
    impl_.SetValue(sheet_, row, column, CellKind::kNumber, value, 0);
  }
  void set_bool(ss::row_t row, ss::col_t column, bool value) override {
    impl_.SetValue(sheet_, row, column, CellKind::kBool, value ? 1.0 : 0.0, 0);
  }
  void set_date_time(ss::row_t row, ss::col_t column, int year, int month, int day, int hour, int minute,
                     double second) override {
    if (month < 1 || month > 12 || day < 1 || day > 31 || year < 1 || year > 9999) return;
    const DateOrigin& origin = impl_.book.origin;
    // The serial is whole days from the origin plus the time as a part of a day. With an origin of
    // 1900-01-01, 18:00 on 1900-01-03 gives 2 + 64800 / 86400 = 2.75.
    const double days = static_cast<double>(DaysFromCivil(year, month, day) -
                                            DaysFromCivil(origin.year, origin.month, origin.day));
    const double time = (hour * 3600.0 + minute * 60.0 + (std::isfinite(second) ? second : 0)) / 86400.0;
    impl_.SetValue(sheet_, row, column, CellKind::kDate, days + time, 0);
  }
  void set_format(ss::row_t row, ss::col_t column, size_t style) override {
    // Adds a record if the last one is for another cell, so the style may come before or after the
    // value. The cap keeps a huge number off kNoStyle; being past the end of the style lists, it
    // means General and the plain look.
    if (Received* cell = impl_.Cell(sheet_, row, column)) cell->style = static_cast<uint32_t>(std::min<size_t>(style, kNoStyle - 1));
  }
  void set_format(ss::row_t rowStart, ss::col_t columnStart, ss::row_t rowEnd, ss::col_t columnEnd,
                  size_t style) override {
    auto& ranges = impl_.sheets[sheet_].ranges;
    // The cap bounds the search BuildSheet makes for each cell without a style; ranges past it
    // have no effect.
    if (ranges.size() >= kMaxRanges) return;
    ss::range_t range{};
    range.first = {rowStart, columnStart};
    range.last = {rowEnd, columnEnd};
    ranges.push_back({range, static_cast<uint32_t>(std::min<size_t>(style, kNoStyle - 1))});
  }
  void fill_down_cells(ss::row_t row, ss::col_t column, ss::row_t count) override {
    auto& cells = impl_.sheets[sheet_].cells;
    const Received* source = nullptr;
    // Searched from the end, so the newest value of the cell is the one copied down.
    for (auto it = cells.rbegin(); it != cells.rend(); ++it)
      if (it->row == row && it->column == column && it->hasValue) {
        source = &*it;
        break;
      }
    if (!source) return;
    // A copy and not the pointer, because SetValue adds records and may move the vector the
    // pointer leads into.
    const Received copy = *source;
    // From row 4 with a count of 3 the value goes to rows 5, 6 and 7, or as far as the sheet
    // reaches. The style is not copied, and a text is shared by its index.
    for (ss::row_t r = 1; r <= count && Impl::InSheet(row + r, column); ++r)
      impl_.SetValue(sheet_, row + r, column, copy.kind, copy.number, copy.text);
  }
  ss::range_size_t get_sheet_size() const override { return {kMaxRows, kMaxColumns}; }

private:
  static constexpr size_t kMaxRanges = 4096;
  Impl& impl_;
  size_t sheet_;
  Formula formula_;
  ArrayFormula array_;
  SheetProperties properties_;
};

class Factory : public iface::import_factory {
public:
  explicit Factory(Impl& impl) : impl_(impl), strings_(impl), styles_(impl), settings_(impl) {}

  iface::import_global_settings* get_global_settings() override { return &settings_; }
  iface::import_shared_strings* get_shared_strings() override { return &strings_; }
  iface::import_styles* get_styles() override { return &styles_; }
  iface::import_reference_resolver* get_reference_resolver(ss::formula_ref_context_t) override { return &resolver_; }

  iface::import_sheet* append_sheet(ss::sheet_t index, std::string_view name) override {
    if (impl_.overLimit) throw LoadLimitExceeded{};
    if (impl_.sheets.size() >= impl_.limits.sheets) impl_.Stop();
    // Sheets have to come in order from 0, since the index is also the place in the list; another
    // index gets no sheet.
    if (index != static_cast<ss::sheet_t>(impl_.sheets.size())) return nullptr;
    impl_.sheets.push_back({std::string(name), {}, {}, {}});
    // Held through pointers, so the object handed to the reader stays where it is when the list
    // grows.
    sheets_.push_back(std::make_unique<SheetImport>(impl_, impl_.sheets.size() - 1));
    return sheets_.back().get();
  }
  iface::import_sheet* get_sheet(std::string_view name) override {
    // The name is found in impl_.sheets and the answer taken from the same place in sheets_, so
    // both lists must match. append_sheet adds to both, AddSheet to impl_.sheets alone.
    for (size_t i = 0; i < impl_.sheets.size(); ++i)
      if (impl_.sheets[i].name == name) return sheets_[i].get();
    return nullptr;
  }
  iface::import_sheet* get_sheet(ss::sheet_t index) override {
    return index >= 0 && static_cast<size_t>(index) < sheets_.size() ? sheets_[static_cast<size_t>(index)].get()
                                                                     : nullptr;
  }
  // Nothing is built when the reader ends; that waits for WorkbookImport::Finish.
  void finalize() override {}

private:
  Impl& impl_;
  SharedStrings strings_;
  Styles styles_;
  GlobalSettings settings_;
  ReferenceResolver resolver_;
  std::vector<std::unique_ptr<SheetImport>> sheets_;
};

} // namespace

// Wraps Factory, whose unnamed namespace keeps it from being named outside this source.
struct WorkbookImport::Parts {
  explicit Parts(Impl& impl) : factory(impl) {}
  Factory factory;
};

WorkbookImport::WorkbookImport(const LoadLimits& limits) : impl_(std::make_unique<Impl>(limits)) {
  // The factory and its helpers keep references into the Impl, so it has to be made first and must
  // outlive their use.
  parts_ = std::make_unique<Parts>(*impl_);
}

// Defined here, where Impl and Parts are complete, as unique_ptr needs the full type to delete it.
WorkbookImport::~WorkbookImport() = default;

iface::import_factory* WorkbookImport::factory() { return &parts_->factory; }

bool WorkbookImport::overLimit() const { return impl_->overLimit; }

// Entry n belongs to cell style n. LookIndex reads the list while Finish runs, so it has to be set
// before that.
void WorkbookImport::UseWrappedStyles(std::vector<char> wrapped) { impl_->wrappedStyles = std::move(wrapped); }

int WorkbookImport::AddSheet(std::string_view name) {
  if (impl_->sheets.size() >= impl_->limits.sheets) {
    // Sets the flag without throwing: the caller sees -1, and Finish still refuses to build.
    impl_->overLimit = true;
    return -1;
  }
  impl_->sheets.push_back({std::string(name), {}, {}, {}});
  return static_cast<int>(impl_->sheets.size() - 1);
}

bool WorkbookImport::AddText(int sheet, int32_t row, int32_t column, std::string_view text) {
  // Also turns away the -1 that AddSheet returns on failure.
  if (sheet < 0 || static_cast<size_t>(sheet) >= impl_->sheets.size()) return false;
  try {
    // The limit's exception stops here and becomes false. An empty text or a place outside the
    // sheet adds nothing and still returns true.
    impl_->SetText(static_cast<size_t>(sheet), row, column, text, true);
  } catch (const LoadLimitExceeded&) {
    return false;
  }
  return true;
}

bool WorkbookImport::Finish(Workbook* book) {
  // On failure *book is left as it was; clearing it is up to the caller.
  if (impl_->overLimit) return false;
  // One map for all the sheets, since they share the book's format list; a map for each would add
  // the same code again.
  std::unordered_map<std::string, uint32_t> knownFormats;
  Workbook& built = impl_->book;
  for (auto& data : impl_->sheets) built.sheets.push_back(impl_->BuildSheet(data, knownFormats));
  // Names, layouts and cells have been moved out by now, so the import is spent and Finish is good
  // for one call.
  impl_->sheets.clear();
  *book = std::move(built);
  return true;
}

} // namespace quillory::vellum
