// The builder's content calls: each appends its fragment to the report's
// markup in the device's code page.
#include "formwork/formwork.h"
#include "formwork/fragments.h"
#include "formwork/report.h"
#include "platform/text.h"
#include "pressmark/bitmap_file.h"
#include "vellum/markup/markup_escape.h"

#include <algorithm>
#include <new>
#include <optional>

using namespace quillory;
using namespace quillory::formwork;

namespace {

std::string CodePage(const WCHAR* text) { return ToCodePage(WideView(text)); }

// A null face is kept apart from an empty one: null yields no font tag at all, and MakeTextRuns
// then drops the point size too, while an empty string still yields a tag with an empty face.
std::optional<std::string> Face(const WCHAR* face) {
  if (!face) return std::nullopt;
  return CodePage(face);
}

// The style runs with the text between them; clears "underline next".
std::string StyledText(FormworkReport& report, const WCHAR* text, const WCHAR* face, unsigned pointSize, int bold,
                       int italic) {
  std::optional<std::string> faceText = Face(face);
  TextRuns runs = MakeTextRuns(faceText ? &*faceText : nullptr, pointSize, bold != 0, italic != 0, report.underlineNext);
  // Cleared only after MakeTextRuns has read it, so the option covers a single text. Callers given
  // a null text never get here, which leaves the flag set for the next text.
  report.underlineNext = false;
  // The text is escaped while it is still UTF-16, and the runs are added afterwards so that their
  // tags stay markup.
  return runs.opening + ToCodePage(vellum::EscapeMarkupText(WideView(text))) + runs.closing;
}

// Saves the bitmap as the report's next bitmap file and gives its image
// tag, or nothing when it cannot be saved. The count grows either way.
std::string BitmapImage(FormworkReport& report, QyBitmap bitmap, int width, int height, int alignment) {
  // The number is used before it grows, so the first bitmap gets 0. FormworkExecute deletes
  // numbers 0 to imageCount - 1, so each number handed out has to stay counted for its file to be
  // removed.
  const std::u16string path = BitmapFilePath(report, report.imageCount++);
  // An empty result makes FormworkAddBitmap append nothing, while FormworkAddTableCellBitmap still
  // writes its cell, so the columns stay in step.
  if (!bitmap || !WriteBitmapFile(bitmap, HostPath(path).c_str())) return "";
  std::string tag = "<img src=\"" + ToCodePage(path) + "\" ";
  // A -1 in either size drops both attributes: 200 by -1 writes neither, 200 by 100 writes both.
  if (width != -1 && height != -1) tag += "width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) + "\"";
  return tag + AlignAttribute(alignment) + ">";
}

std::string CellOpening(unsigned widthPercent, const std::string& align, int border) {
  return "<td" + WidthPercentAttribute(widthPercent) + align + (border ? " border=\"1\"" : "") + ">";
}

// Guards the cells and the end of a row. Both flags must hold, and a null report counts as no row,
// so callers need no null check of their own.
bool InRow(const FormworkReport* report) { return report && report->tableOpen && report->rowOpen; }

} // namespace

FormworkReport* FormworkCreate(void) {
  auto* report = new (std::nothrow) FormworkReport;
  if (!report) return nullptr;
  if (!report->store.Allocate()) {
    delete report;
    return nullptr;
  }
  // Has to come before SetBaseName, which builds the markup paths from this folder.
  report->documentsFolder = DocumentsFolder();
  SetBaseName(*report, u"QYReport");
  return report;
}

// Closing the file does not write what the store still holds: markup reaches the disk through
// FormworkEnd or an earlier overflow of the store. Files already on disk are left there.
void FormworkDestroy(FormworkReport* report) {
  if (!report) return;
  report->store.Close();
  delete report;
}

int FormworkBegin(FormworkReport* report, const WCHAR* title) {
  if (!report) return 0;
  if (title)
    Append(*report, "<html><head><title>" + CodePage(title) + "</title></head><body>");
  else
    Append(*report, "<html><body>");
  return 0;
}

void FormworkSkipLines(FormworkReport* report, unsigned count) {
  if (!report) return;
  std::string lines;
  // Capped at 20: a count of 50 adds 20 breaks, and 0 gives an empty fragment, which Append
  // ignores.
  for (unsigned i = 0; i < std::min(count, 20u); ++i) lines += "<br>";
  Append(*report, lines);
}

void FormworkAddText(FormworkReport* report, const WCHAR* text, int alignment, const WCHAR* face, unsigned pointSize,
                     int bold, int italic) {
  if (!report || !text) return;
  Append(*report, "<p" + AlignAttribute(alignment) + ">" + StyledText(*report, text, face, pointSize, bold, italic) +
                      "</p>");
}

void FormworkAddBitmap(FormworkReport* report, QyBitmap bitmap, int width, int height, int alignment) {
  if (!report) return;
  Append(*report, BitmapImage(*report, bitmap, width, height, alignment));
}

void FormworkAddImage(FormworkReport* report, const WCHAR* path, int width, int height, int alignment) {
  if (!report || !path) return;
  Append(*report, "<IMG SRC=\"" + CodePage(path) + "\"" + AlignAttributeOrLeft(alignment) +
                      ImageSizeAttributes(width, height) + ">");
}

void FormworkBeginTable(FormworkReport* report, unsigned widthPercent, int border) {
  if (!report) return;
  // Tables do not nest. Of three openings in a row the first opens, the second closes without
  // opening another, and the third opens again.
  if (report->tableOpen) { // a second opening only closes the first table
    FormworkEndTable(report);
    return;
  }
  Append(*report, "<table" + WidthPercentAttribute(widthPercent) + (border ? " border=\"1\"" : " border=\"0\"") + ">");
  report->tableOpen = true;
}

void FormworkEndTable(FormworkReport* report) {
  if (!report || !report->tableOpen) return;
  Append(*report, "</table>");
  report->tableOpen = false;
}

void FormworkBeginTableRow(FormworkReport* report) {
  if (!report || !report->tableOpen) return;
  if (report->rowOpen) { // a second opening only closes the first row
    FormworkEndTableRow(report);
    return;
  }
  Append(*report, "<tr>");
  report->rowOpen = true;
}

void FormworkEndTableRow(FormworkReport* report) {
  if (!InRow(report)) return;
  Append(*report, "</tr>");
  report->rowOpen = false;
}

void FormworkAddTableCell(FormworkReport* report, const WCHAR* text, unsigned widthPercent, int alignment,
                          const WCHAR* face, unsigned pointSize, int bold, int italic, int border) {
  if (!InRow(report)) return;
  std::string cell = CellOpening(widthPercent, AlignAttribute(alignment), border);
  // A null text still writes an empty cell, so the row keeps its column count, and a pending
  // underline waits for the next text.
  if (text) cell += StyledText(*report, text, face, pointSize, bold, italic);
  Append(*report, cell + "</td>");
}

void FormworkAddTableCellBitmap(FormworkReport* report, QyBitmap bitmap, int width, int height, unsigned widthPercent,
                                int alignment, int border) {
  if (!InRow(report)) return;
  std::string cell = CellOpening(widthPercent, AlignAttribute(alignment), border);
  Append(*report, cell + BitmapImage(*report, bitmap, width, height, alignment) + "</td>");
}

void FormworkAddTableCellImage(FormworkReport* report, const WCHAR* path, int width, int height, unsigned widthPercent,
                               int alignment, int border) {
  if (!InRow(report) || !path) return;
  // One string serves both the cell and the image, so an alignment of 7 gives left on both. A null
  // path has already returned without writing a cell, unlike a null text in FormworkAddTableCell.
  const std::string align = AlignAttributeOrLeft(alignment);
  Append(*report, CellOpening(widthPercent, align, border) + "<IMG SRC=\"" + CodePage(path) + "\"" + align +
                      ImageSizeAttributes(width, height) + "></td>");
}

void FormworkAddRaw(FormworkReport* report, const WCHAR* text) {
  // Raw text, barcodes and logos are written only outside a table; while one is open these calls
  // do nothing.
  if (!report || !text || report->tableOpen) return;
  Append(*report, "<raw>" + CodePage(text) + "</raw>");
}

void FormworkAddBarcode(FormworkReport* report, const WCHAR* type, const WCHAR* data, int height, int narrowWidth,
                        int wideWidth, int textVisible) {
  if (!report || !type || !data || report->tableOpen) return;
  Append(*report, "<barcode type=\"" + CodePage(type) + "\" data=\"" + CodePage(data) + "\" height=\"" +
                      std::to_string(height) + "\" narrow-width=\"" + std::to_string(narrowWidth) +
                      "\" wide-width=\"" + std::to_string(wideWidth) + "\" text-visible=\"" +
                      (textVisible ? "true" : "false") + "\">");
}

void FormworkAddLogo(FormworkReport* report, const WCHAR* name, int xScale, int yScale) {
  if (!report || !name || report->tableOpen) return;
  Append(*report, "<logo name=\"" + CodePage(name) + "\" xscale=\"" + std::to_string(xScale) + "\" yscale=\"" +
                      std::to_string(yScale) + "\">");
}

void FormworkPagebreak(FormworkReport* report) {
  if (report) Append(*report, "<pagebreak>");
}

// The header and footer calls keep no state, so pairing each opening with its end is up to the
// caller.
void FormworkBeginHeader(FormworkReport* report) {
  if (report) Append(*report, "<PAGEHEADER>");
}

void FormworkEndHeader(FormworkReport* report) {
  if (report) Append(*report, "</PAGEHEADER>");
}

void FormworkBeginFooter(FormworkReport* report) {
  if (report) Append(*report, "<PAGEFOOTER>");
}

void FormworkEndFooter(FormworkReport* report) {
  if (report) Append(*report, "</PAGEFOOTER>");
}

void FormworkSetOption(FormworkReport* report, int option, const void* value) {
  if (!report) return;
  switch (option) {
  case FORMWORK_OPTION_NAME:
    if (!value) return;
    SetBaseName(*report, std::u16string(WideView(static_cast<const WCHAR*>(value))));
    report->keepFiles = true;
    return;
  case FORMWORK_OPTION_UNDERLINE: report->underlineNext = true; return;
  // The pointer is the number itself and is not dereferenced; null means 0 copies. FormworkExecute
  // passes on a count of 2 or more, and the request to ask the user only when the count is lower.
  case FORMWORK_OPTION_COPIES: report->copies = static_cast<int>(reinterpret_cast<intptr_t>(value)); return;
  case FORMWORK_OPTION_ASK_COPIES: report->promptForCopies = true; return;
  default: return;
  }
}

int FormworkEnd(FormworkReport* report) {
  if (!report) return 0;
  if (report->tableOpen) {
    // The row has to close before the table for the tags to nest; a report left inside a table is
    // still completed.
    if (report->rowOpen) Append(*report, "</tr>");
    Append(*report, "</table>");
    report->tableOpen = false;
    report->rowOpen = false;
  }
  Append(*report, "</body></html>");
  // A report shorter than the store may have no file until now. Finish writes the rest and closes
  // the file, which has to happen before FormworkExecute hands its path to the renderer.
  report->store.Finish(report->markupHostPath);
  report->ended = true;
  return 0;
}
