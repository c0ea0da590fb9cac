/*
 * Gathers print and wrap settings while the parts of the archive are parsed, and joins them at the
 * end. ObserverFor makes an observer for each part it knows, and the observers write into one
 * shared Found, each kind to its own members. The parts may come in any order, because nothing is
 * matched up until Apply, which goes from sheet number to relationship id to target to worksheet
 * part. Apply and WrappedStyles therefore give full answers only once the parsing is done.
 */
#include "vellum/sheet/xlsx_print_settings.h"

#include "vellum/sheet/load_limits.h"

#include <charconv>
#include <cstdlib>

namespace quillory::vellum {

namespace {

// Caps each collection filled from the file at 65536 entries, so its size does not depend on what
// the file holds.
constexpr size_t kMostEntries = 1 << 16;

// The parser puts a space between namespace and local name, so what follows the last space is the
// local name. An attribute without a prefix has no space and comes back whole.
std::string_view Local(std::string_view name) {
  const size_t space = name.rfind(' ');
  return space == std::string_view::npos ? name : name.substr(space + 1);
}

// The list alternates names and values and ends with null. Namespaces are ignored, so "id" finds a
// relationship id whatever its prefix; the first match wins.
const char* Attribute(const char** list, std::string_view local) {
  for (size_t i = 0; list[i] && list[i + 1]; i += 2)
    if (Local(list[i]) == local) return list[i + 1];
  return nullptr;
}

bool True(const char* value) {
  return value && (std::string_view(value) == "1" || std::string_view(value) == "true");
}

} // namespace

void ParsePrintTitles(std::string_view titles, SheetLayoutInfo* layout) {
  // A quoted sheet name may contain a comma, so only commas outside quotes separate ranges. A
  // doubled quote inside a name flips this twice and changes nothing.
  bool quoted = false;
  size_t start = 0;
  // Runs one step past the end so that the last range, which no comma follows, is parsed as well.
  for (size_t i = 0; i <= titles.size(); ++i) {
    if (i < titles.size() && titles[i] == '\'') quoted = !quoted;
    if (i < titles.size() && (quoted || titles[i] != ',')) continue;
    CellRange range;
    const bool parsed = ParseCellRange(titles.substr(start, i - start), &range);
    start = i + 1;
    if (!parsed) continue;
    // Rows and columns count from 0, so "$1:$2" gives title rows 0 to 1. A range of neither kind
    // changes nothing, and a later range of the same kind replaces an earlier one.
    if (range.firstColumn == 0 && range.lastColumn == kMaxSheetColumns - 1) { // whole rows
      layout->titleRowFirst = range.firstRow;
      layout->titleRowLast = range.lastRow;
    } else if (range.firstRow == 0 && range.lastRow == kMaxSheetRows - 1) { // whole columns
      layout->titleColumnFirst = range.firstColumn;
      layout->titleColumnLast = range.lastColumn;
    }
  }
}

struct XlsxPrintSettings::Found {
  std::vector<std::string> sheetIds;             // relationship ids of the sheets, in order
  std::map<std::string, std::string> targets;    // relationship id -> target
  std::map<size_t, std::string> titles;          // sheet number -> its print titles
  std::map<size_t, std::string> areas;           // sheet number -> its print area
  std::vector<char> wrapped;                     // by cell style
  struct Page {
    bool acrossFirst = false;
    bool fitToPage = false;
    bool fitToWidth = true; // pageSetup's fitToWidth, 1 unless it says 0
  };
  // The key is the full path in the archive, such as "xl/worksheets/sheet1.xml"; Apply has to
  // build the same form from a relationship target.
  std::map<std::string, Page> pages;             // worksheet part -> its page setup
};

namespace {

using Found = XlsxPrintSettings::Found;

class WorkbookPart : public XmlObserver {
public:
  explicit WorkbookPart(Found& found) : found_(found) {}
  void Start(std::string_view name, const char** a) override {
    const std::string_view local = Local(name);
    if (local == "sheet" && found_.sheetIds.size() < kMostEntries) {
      const char* id = Attribute(a, "id");
      // A sheet without an id still takes its place in the list, since the position is the sheet
      // number.
      found_.sheetIds.emplace_back(id ? id : "");
    } else if (local == "definedName") {
      const char* defined = Attribute(a, "name");
      const char* sheet = Attribute(a, "localSheetId");
      // Only names bound to one sheet count; without localSheetId there is no sheet to give the
      // range to.
      inTitles_ = defined && sheet && std::string_view(defined) == "_xlnm.Print_Titles";
      inArea_ = defined && sheet && std::string_view(defined) == "_xlnm.Print_Area";
      if (inTitles_ || inArea_) sheet_ = static_cast<size_t>(std::strtoul(sheet, nullptr, 10));
      text_.clear();
    }
  }
  void End(std::string_view name) override {
    if ((inTitles_ || inArea_) && Local(name) == "definedName") {
      auto& into = inTitles_ ? found_.titles : found_.areas;
      // Stored at the end tag because the parser may deliver the text in several pieces. A second
      // definition for the same sheet replaces the first.
      if (into.size() < kMostEntries) into[sheet_] = text_;
      inTitles_ = inArea_ = false;
    }
  }
  void Text(std::string_view text) override {
    if ((inTitles_ || inArea_) && text_.size() < 4096) text_ += text;
  }

private:
  Found& found_;
  bool inTitles_ = false;
  bool inArea_ = false;
  size_t sheet_ = 0;
  std::string text_;
};

class RelationshipsPart : public XmlObserver {
public:
  explicit RelationshipsPart(Found& found) : found_(found) {}
  void Start(std::string_view name, const char** a) override {
    if (Local(name) != "Relationship" || found_.targets.size() >= kMostEntries) return;
    const char* id = Attribute(a, "Id");
    const char* target = Attribute(a, "Target");
    if (id && target) found_.targets[id] = target;
  }
  void End(std::string_view) override {}
  void Text(std::string_view) override {}

private:
  Found& found_;
};

class StylesPart : public XmlObserver {
public:
  explicit StylesPart(Found& found) : found_(found) {}
  void Start(std::string_view name, const char** a) override {
    const std::string_view local = Local(name);
    // Cell style numbers count the xf elements inside cellXfs only. Other lists in the styles part
    // hold xf elements too, and counting those would shift every number.
    if (local == "cellXfs") inCellXfs_ = true;
    if (!inCellXfs_) return;
    if (local == "xf" && found_.wrapped.size() < kMostEntries) found_.wrapped.push_back(0);
    // An alignment belongs to the xf opened last. Three xf elements with wrapText="1" in the
    // second give 0, 1, 0.
    if (local == "alignment" && !found_.wrapped.empty() && True(Attribute(a, "wrapText"))) found_.wrapped.back() = 1;
  }
  void End(std::string_view name) override {
    if (Local(name) == "cellXfs") inCellXfs_ = false;
  }
  void Text(std::string_view) override {}

private:
  Found& found_;
  bool inCellXfs_ = false;
};

class WorksheetPart : public XmlObserver {
public:
  WorksheetPart(Found& found, std::string part) : found_(found), part_(std::move(part)) {}
  void Start(std::string_view name, const char** a) override {
    const std::string_view local = Local(name);
    if (local != "pageSetUpPr" && local != "pageSetup") return;
    // When the map is full, a part already in it can still be updated by its second element.
    if (found_.pages.size() >= kMostEntries && !found_.pages.count(part_)) return;
    // Both elements fill the same entry, and a worksheet with neither gets none, so Apply leaves
    // its page order and fit-to-width alone.
    Found::Page& page = found_.pages[part_];
    if (local == "pageSetUpPr") page.fitToPage = True(Attribute(a, "fitToPage"));
    if (local == "pageSetup") {
      const char* order = Attribute(a, "pageOrder");
      page.acrossFirst = order && std::string_view(order) == "overThenDown";
      const char* width = Attribute(a, "fitToWidth");
      page.fitToWidth = !width || std::string_view(width) != "0";
    }
  }
  void End(std::string_view) override {}
  void Text(std::string_view) override {}

private:
  Found& found_;
  std::string part_;
};

} // namespace

XlsxPrintSettings::XlsxPrintSettings() : found_(std::make_unique<Found>()) {}
// Defined here, where Found is complete, as unique_ptr needs that to delete it.
XlsxPrintSettings::~XlsxPrintSettings() = default;

// The observer stays owned by this object, and its address holds while observers_ grows, so the
// caller may use the pointer as long as this object lives.
XmlObserver* XlsxPrintSettings::ObserverFor(std::string_view part) {
  std::unique_ptr<XmlObserver> observer;
  if (part == "xl/workbook.xml") observer = std::make_unique<WorkbookPart>(*found_);
  else if (part == "xl/_rels/workbook.xml.rels") observer = std::make_unique<RelationshipsPart>(*found_);
  else if (part == "xl/styles.xml") observer = std::make_unique<StylesPart>(*found_);
  else if (part.starts_with("xl/worksheets/") && part.ends_with(".xml") && part.find('/', 14) == std::string_view::npos)
    observer = std::make_unique<WorksheetPart>(*found_, std::string(part));
  if (!observer || observers_.size() >= kMostEntries) return nullptr;
  observers_.push_back(std::move(observer));
  return observers_.back().get();
}

std::vector<char> XlsxPrintSettings::WrappedStyles() const { return found_->wrapped; }

void XlsxPrintSettings::Apply(Workbook* book) const {
  for (size_t i = 0; i < book->sheets.size(); ++i) {
    SheetLayoutInfo& layout = book->sheets[i].layout;
    // Titles and areas are keyed by sheet number, so they are applied before the relationship
    // lookups below, which may skip the rest for this sheet.
    if (const auto titles = found_->titles.find(i); titles != found_->titles.end())
      ParsePrintTitles(titles->second, &layout);
    if (const auto area = found_->areas.find(i); area != found_->areas.end()) {
      // The first of its ranges (a print area of several prints their span).
      const std::string_view text = area->second;
      layout.hasPrintArea = ParseCellRange(text.substr(0, text.find(',')), &layout.printArea);
    }
    if (i >= found_->sheetIds.size()) continue;
    const auto target = found_->targets.find(found_->sheetIds[i]);
    if (target == found_->targets.end()) continue;
    // A target is either absolute or relative to "xl/": "/xl/worksheets/sheet1.xml" and
    // "worksheets/sheet1.xml" both become "xl/worksheets/sheet1.xml".
    const std::string part = target->second.starts_with("/") ? target->second.substr(1) : "xl/" + target->second;
    if (const auto page = found_->pages.find(part); page != found_->pages.end()) {
      layout.pageOrder = page->second.acrossFirst ? PageOrder::kAcrossThenDown : PageOrder::kDownThenAcross;
      // fitToWidth counts only when fitToPage is on. With it on and no fitToWidth given, the
      // result is true; with fitToWidth="0" it is false.
      layout.fitToWidth = page->second.fitToPage && page->second.fitToWidth;
    }
  }
}

} // namespace quillory::vellum
