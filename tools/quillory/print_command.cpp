/*
 * Prints a list of files of mixed kinds as one job. RunPrint reads the options, finds each file's
 * kind, learns what the printer can do, and lets each kind's check function examine its file; only
 * then does it open the port and call the print functions. What a check learns is kept in the
 * file's Document for the printing step, so a print function relies on its check having succeeded.
 * The kinds meet in one table of function pair per kind, and all of them print through the same
 * PrintSession, which also holds the running page count.
 */
#include "tools/quillory/print_command.h"

#include "interfaces/outlib.h"
#include "platform/loader.h"
#include "platform/text.h"
#include "pressmark/pressmark.h"
#include "printer_config/prn_config.h"
#include "printer_setup/named_printers.h"
#include "printer_setup/result_text.h"
#include "tools/command_line/command_line.h"
#include "tools/quillory/file_kind.h"
#include "tools/quillory/file_port_output.h"
#include "tools/quillory/image_job.h"
#include "tools/quillory/page_ranges.h"
#include "tools/quillory/pdf_job.h"
#include "tools/quillory/print_inputs.h"
#include "tools/quillory/print_session.h"
#include "tools/quillory/printer_choice.h"
#include "tools/quillory/report_job.h"
#include "tools/quillory/terminal_progress.h"
#include "tools/quillory/text_job.h"
#include "tools/quillory/text_reader.h"
#include "tools/quillory/word_job.h"
#include "vellum/print/document_printer.h"
#include "vellum/print/job_pages.h"
#include "vellum/print/sheet_layout.h"
#include "vellum/print/sheet_reader.h"
#include "vellum/print/text_document.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillory::cli {

namespace {

constexpr std::string_view kUsage =
    "usage: quillory print [OPTIONS] FILE...\n"
    "Prints every file on the configured printer (see `quillory setup`), each found\n"
    "by its content: text, reports (report markup), \".psw\" documents, Word \".doc\"\n"
    "documents, spreadsheets (OpenDocument, Office Open XML, Gnumeric, Excel 2003\n"
    "XML, CSV), pictures (PNG, JPEG, GIF, BMP) and PDF. Anything else is refused\n"
    "before the printer is opened. FILE \"-\" reads standard input. Every file starts\n"
    "on a new page; all of them go out as one job.\n"
    "\n"
    "  -n, --copies N      print every file N times (1 to 999)\n"
    "  -d, --printer NAME  print on the printer set up as NAME (`quillory setup --name`)\n"
    "      --config FILE   print with this printer configuration instead of prnt.cfg\n"
    "      --no-preview    no PNG preview beside a stream printed to a file (port type 4)\n"
    "      --preview-all   a preview of every page (default: the first 20)\n"
    "      --strict        a report element that cannot print (a missing picture,\n"
    "                      barcode data its symbology refuses) fails the job before\n"
    "                      anything is sent; without it each is a warning\n"
    "Text:\n"
    "      --font FACE     the typeface (default \"Courier New\")\n"
    "      --size POINTS   the size in points (4 to 144, default 10)\n"
    "Pictures and PDF:\n"
    "      --width DOTS    print pictures at this size (both or neither; default their\n"
    "      --height DOTS   own size, made narrower to fit the page when wider)\n"
    "      --fit           as large as the page allows, width and height\n"
    "      --halftone HOW  how shades become black dots: dither (default), threshold,\n"
    "                      or none (every dot that is not white prints)\n"
    "      --pages LIST    the pages of a PDF to print, e.g. 1-3,5 or 4- (default: all)\n"
    "Spreadsheets:\n"
    "      --sheet N|NAME  the sheet, by its number in `quillory sheets` (from 1, the\n"
    "                      default) or its name\n"
    "      --no-header     no sheet name over each page\n"
    "      --no-gridlines  cells not framed\n"
    "      --landscape     turn the page (for the whole job)\n"
    "Documents (\".psw\" and Word \".doc\"):\n"
    "      --no-file-name     no file name over each page\n"
    "      --no-page-numbers  no page number under each page\n"
    "  -h, --help          this text\n";

// ReadOptions asks for these options by name, so an option added here needs its reading there, its
// line in the usage text and, if it suits only some kinds of file, a rule in CheckOptionsApply.
const OptionSpec kOptions[] = {
    {"--copies", "N", 'n'}, {"--printer", "NAME", 'd'}, {"--config", "FILE"},  {"--font", "FACE"},
    {"--size", "POINTS"},   {"--width", "DOTS"},        {"--height", "DOTS"},  {"--halftone", "HOW"},
    {"--fit"},              {"--pages", "LIST"},        {"--sheet", "N|NAME"}, {"--no-header"},
    {"--no-gridlines"},     {"--landscape"},            {"--no-file-name"},    {"--no-page-numbers"},
    {"--no-preview"},       {"--preview-all"},      {"--strict"},
};

// The values here hold when an option is not given. ReadOptions fills all but textPrinter, which
// RunPrint sets after LearnPrinter and before the first check.
struct PrintOptions {
  int copies = 1;
  std::optional<std::string> configFile;
  std::optional<std::string> printerName;
  TextStyle text;
  PictureOptions picture;
  std::optional<std::vector<PageRange>> pages;
  // Kept as text, because it may be a number or a name; CheckSheet can tell only once it has the
  // workbook.
  std::string sheet = "1";
  vellum::SheetLayoutOptions sheetLayout;
  bool landscape = false;
  vellum::DocumentPrintOptions document;
  bool preview = true;
  bool previewAll = false;
  bool strict = false;
  bool textPrinter = false; // known once the printer is
};

// What the printer can do, known before a job is opened.
struct Printer {
  PrinterChoice choice;
  bool graphical = false;
};

// A file to print and what was learnt about it while checking it.
struct Document {
  // Filled in stages: the input, then the kind and its table row, then whatever the check for that
  // kind stores. The remaining fields keep their empty state. The owning pointers make a Document
  // movable but not copyable.
  PrintInput input;
  FileKind kind = FileKind::kUnsupported;
  const struct DocumentType* type = nullptr;
  TextFacts text;
  std::unique_ptr<vellum::MarkupDocument> report; // a report or a ".psw" document
  std::unique_ptr<vellum::Workbook> book;
  int sheet = 0;
  PdfFile pdf;
  std::vector<int> pdfPages;
  std::string wordText;          // a Word document's text, in a temporary file
  vellum::DocumentFrame frame;   // what a Word document prints over and under each page
};

// Each kind of document: checked before any port is opened (a message
// naming the file when it cannot be printed), then printed into the open
// job, adding the pages it ended.
struct DocumentType {
  FileKind kind;
  // Tested by RunPrint before the check is called, so a picture or PDF for a text-only printer is
  // refused without being examined.
  bool graphicalOnly;
  bool (*check)(Document& document, const PrintOptions& options, TemporaryFiles& temporaries, std::string* error);
  int (*print)(PrintSession& session, Document& document, const PrintOptions& options);
};

// Only the measuring result counts here; the width and height are dropped, and PrintPicture is
// given the path again when it prints.
bool CheckPicture(Document& document, const PrintOptions&, TemporaryFiles&, std::string* error) {
  int width = 0, height = 0;
  if (MeasurePicture(document.input.path, &width, &height) != PRN_OK) {
    *error = "cannot print " + document.input.name + ": it is not a picture that can be read (damaged, "
             "or larger than 10000 x 10000 dots)";
    return false;
  }
  return true;
}

int PrintPictureDocument(PrintSession& session, Document& document, const PrintOptions& options) {
  return PrintPicture(session.job(), document.input.path, options.picture, session.pages());
}

bool CheckText(Document& document, const PrintOptions&, TemporaryFiles&, std::string* error) {
  std::string reason;
  std::optional<TextFacts> facts = ExamineText(document.input.path, &reason);
  if (!facts) {
    *error = "cannot read " + document.input.name + ": " + reason;
    return false;
  }
  // A file without text is refused here, before it could add nothing to a job that is already
  // open.
  if (facts->empty) {
    *error = "cannot print " + document.input.name + ": it is empty";
    return false;
  }
  // Kept for PrintTextDocument, whose reader needs these facts along with the path.
  document.text = *facts;
  return true;
}

int PrintTextDocument(PrintSession& session, Document& document, const PrintOptions& options) {
  // Made anew at each call, so every copy reads the file from its start.
  TextReader reader(document.input.path, document.text);
  if (!reader.ok()) return PRN_ERR_FAILED;
  return session.pageLayer() ? PrintTextOnTextPrinter(session.job(), reader, options.text, session.pages())
                             : PrintTextOnGraphicalPrinter(session.job(), reader, options.text, session.pages());
}

// Serves reports and ".psw" documents alike; the two differ only in the page marks, which a report
// does not get. The opened document stays in memory, and each copy is printed from it.
bool CheckReport(Document& document, const PrintOptions& options, TemporaryFiles&, std::string* error) {
  document.report = OpenReport(document.input.path, document.input.name, error);
  if (!document.report) return false;
  if (document.kind == FileKind::kDocument)
    vellum::AddPageMarks(document.input.name, options.document, &document.report->frame());
  // What will not print is told now, one line each, or with --strict
  // refuses the job before anything is sent.
  std::vector<vellum::UnprintableElement> unprintable;
  // The answer depends on the printer as well as the file, so textPrinter must be set by now. The
  // callback lets the document ask whether a picture it names can be measured, by the same test
  // CheckPicture uses.
  document.report->FindUnprintable(options.textPrinter,
                                   [](const std::string& path) {
                                     int width = 0, height = 0;
                                     return MeasurePicture(path, &width, &height) == PRN_OK;
                                   },
                                   &unprintable);
  for (const auto& element : unprintable)
    std::fprintf(stderr, "quillory print: %s%s: %s cannot print: %s\n", options.strict ? "" : "warning: ",
                 document.input.name.c_str(), element.element.c_str(), element.reason.c_str());
  // All elements have been listed by now, so the user sees every reason and not just the first.
  // Without --strict they remain warnings and the check succeeds.
  if (options.strict && !unprintable.empty()) {
    *error = document.input.name + " has " + std::to_string(unprintable.size()) + " element" +
             (unprintable.size() == 1 ? "" : "s") + " that cannot print (--strict); nothing was sent";
    return false;
  }
  return true;
}

int PrintReportDocument(PrintSession& session, Document& document, const PrintOptions&) {
  return document.report->PrintOn(session.job(), session.pageLayer(), session.pages());
}

// The text is taken out into a temporary file now, so a document that cannot be read fails before
// the port is opened. That file belongs to the caller's TemporaryFiles, which must last until the
// printing is over.
bool CheckWord(Document& document, const PrintOptions& options, TemporaryFiles& temporaries, std::string* error) {
  std::string reason;
  if (!WordDocumentText(document.input.path, temporaries, &document.wordText, &reason)) {
    *error = "cannot print " + document.input.name + ": " + reason;
    return false;
  }
  // The title is the name without its folders: "letters/may.doc" gives "may.doc".
  document.frame.title = FromUtf8(std::filesystem::path(document.input.name).filename().string());
  document.frame.hasContent = true;
  vellum::AddPageMarks(document.input.name, options.document, &document.frame);
  return true;
}

int PrintWordDocument(PrintSession& session, Document& document, const PrintOptions&) {
  // Opened at each call, so a second copy starts at the top of the text again.
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(document.wordText.c_str(), "rb"), &std::fclose);
  if (!file) return PRN_ERR_FAILED;
  vellum::TextLines body(std::move(file));
  const int result = vellum::PrintOnJob(session.job(), session.pageLayer(), document.frame, body, session.pages());
  // Text that could not be read to its end fails the document even when the printer took all it
  // was given. An error from the printing itself is passed on as it is.
  return result == PRN_OK && body.failed() ? PRN_ERR_FAILED : result;
}

bool CheckSheet(Document& document, const PrintOptions& options, TemporaryFiles&, std::string* error) {
  document.book = std::make_unique<vellum::Workbook>();
  const vellum::LoadOutcome outcome = vellum::ReadSpreadsheetFile(document.input.path, document.book.get());
  if (!outcome.ok()) {
    *error = "cannot print " + document.input.name + ": " + outcome.reason;
    return false;
  }
  const auto& sheets = document.book->sheets;
  // -1 means not found yet, and it is also what keeps the search by name running.
  document.sheet = -1;
  // A number within the count wins over a name. With three sheets, "2" is index 1 even if another
  // sheet is named "2", while "2024" is out of range and is looked up as a name.
  if (auto number = ParseInteger(options.sheet, 1, static_cast<long>(sheets.size())))
    document.sheet = static_cast<int>(*number - 1);
  // Stops at the first sheet of that name; the comparison is exact.
  for (size_t i = 0; document.sheet < 0 && i < sheets.size(); ++i)
    if (sheets[i].name == options.sheet) document.sheet = static_cast<int>(i);
  if (document.sheet < 0) {
    *error = document.input.name + " has no sheet \"" + options.sheet + "\" (it has " + std::to_string(sheets.size()) +
             "; see `quillory sheets " + document.input.name + "`)";
    return false;
  }
  if (sheets[static_cast<size_t>(document.sheet)].empty()) {
    *error = "cannot print " + document.input.name + ": the sheet \"" + sheets[static_cast<size_t>(document.sheet)].name +
             "\" is empty";
    return false;
  }
  return true;
}

int PrintSheetDocument(PrintSession& session, Document& document, const PrintOptions& options) {
  vellum::JobPages target;
  // Opened for each sheet document on the session's job, so its page count starts afresh and can
  // be added to the session's total below.
  if (int result = target.Open(session.job(), session.pageLayer()); result != PRN_OK) return result;
  // The result is returned only after the pages have been added, so pages that ended before a
  // failure are counted as well.
  const int result = vellum::LayoutSheet(*document.book, document.book->sheets[static_cast<size_t>(document.sheet)],
                                         options.sheetLayout, target.measurer(), target.settings(), target.painter());
  *session.pages() += target.pages();
  return result;
}

bool CheckPdf(Document& document, const PrintOptions& options, TemporaryFiles&, std::string* error) {
  std::string reason;
  if (!document.pdf.Open(document.input.path, &reason)) {
    *error = "cannot print " + document.input.name + ": " + reason;
    return false;
  }
  const int count = document.pdf.pageCount();
  // Without --pages the range {1, 0} stands for page 1 to the last.
  document.pdfPages = options.pages ? SelectPages(*options.pages, count) : SelectPages({{1, 0}}, count);
  // Happens with "5-" on a 3-page file. It is an error, as the file would otherwise drop out of
  // the job unnoticed.
  if (document.pdfPages.empty()) {
    *error = "cannot print " + document.input.name + ": it has " + std::to_string(count) + " page" +
             (count == 1 ? "" : "s") + ", none of those --pages names";
    return false;
  }
  return true;
}

int PrintPdfDocument(PrintSession& session, Document& document, const PrintOptions& options) {
  // fit is handed over on its own because Print applies it while rendering and switches it off in
  // the options it passes on for the picture.
  return document.pdf.Print(session.job(), document.pdfPages, options.picture, options.picture.fit, session.pages());
}

// One row for each kind that can be printed. RunPrint looks the row up by kind and uses it without
// a null test, so a new kind needs a row here before it may be found in a file.
const DocumentType kDocumentTypes[] = {
    {FileKind::kText, false, CheckText, PrintTextDocument},
    {FileKind::kReport, false, CheckReport, PrintReportDocument},
    {FileKind::kDocument, false, CheckReport, PrintReportDocument},
    {FileKind::kWord, false, CheckWord, PrintWordDocument},
    {FileKind::kSpreadsheet, false, CheckSheet, PrintSheetDocument},
    {FileKind::kPicture, true, CheckPicture, PrintPictureDocument},
    {FileKind::kPdf, true, CheckPdf, PrintPdfDocument},
};

// The names carry their article, so that they fit after "is" in the message CheckOptionsApply
// builds.
const char* KindName(FileKind kind) {
  switch (kind) {
  case FileKind::kText: return "text";
  case FileKind::kReport: return "a report";
  case FileKind::kDocument: return "a document";
  case FileKind::kWord: return "a Word document";
  case FileKind::kSpreadsheet: return "a spreadsheet";
  case FileKind::kPicture: return "a picture";
  case FileKind::kPdf: return "a PDF";
  case FileKind::kUnsupported: break;
  }
  return "a file";
}

// Options that apply to some kinds of file only: a usage error when none of
// the files is of a kind it applies to.
std::optional<int> CheckOptionsApply(const Arguments& args, const std::vector<Document>& documents) {
  struct Applies {
    const char* option;
    std::vector<FileKind> kinds;
    const char* what;
  };
  // Options without a rule, such as --copies, --printer and --no-preview, apply whatever the files
  // are.
  const Applies applies[] = {
      {"--font", {FileKind::kText}, "text"},
      {"--size", {FileKind::kText}, "text"},
      {"--width", {FileKind::kPicture}, "pictures"},
      {"--height", {FileKind::kPicture}, "pictures"},
      {"--halftone", {FileKind::kPicture, FileKind::kPdf}, "pictures and PDF"},
      {"--fit", {FileKind::kPicture, FileKind::kPdf}, "pictures and PDF"},
      {"--pages", {FileKind::kPdf}, "PDF"},
      {"--sheet", {FileKind::kSpreadsheet}, "spreadsheets"},
      {"--no-header", {FileKind::kSpreadsheet}, "spreadsheets"},
      {"--no-gridlines", {FileKind::kSpreadsheet}, "spreadsheets"},
      {"--landscape", {FileKind::kSpreadsheet}, "spreadsheets"},
      {"--no-file-name", {FileKind::kDocument, FileKind::kWord}, "documents (.psw and Word)"},
      {"--no-page-numbers", {FileKind::kDocument, FileKind::kWord}, "documents (.psw and Word)"},
      {"--strict", {FileKind::kReport, FileKind::kDocument}, "reports and .psw documents"},
  };
  for (const Applies& rule : applies) {
    if (!args.Has(rule.option)) continue;
    // One fitting file is enough: --font with a text and a picture is accepted, and the picture
    // simply does not use it.
    const bool any = std::any_of(documents.begin(), documents.end(), [&](const Document& d) {
      return std::find(rule.kinds.begin(), rule.kinds.end(), d.kind) != rule.kinds.end();
    });
    if (!any) {
      std::string kinds;
      // Names every file with its kind, for example "a.png is a picture, b.pdf is a PDF", so the
      // user sees how each was recognised.
      for (const Document& d : documents) kinds += (kinds.empty() ? "" : ", ") + d.input.name + " is " + KindName(d.kind);
      return UsageError("print", std::string(rule.option) + " is for " + rule.what + ", and no file here is one (" +
                                     kinds + ")");
    }
  }
  // Testing --width covers --height too, since ReadOptions has already refused one without the
  // other.
  if (args.Has("--fit") && args.Has("--width"))
    return UsageError("print", "--fit and --width/--height each set the size of a picture: give one of them");
  return std::nullopt;
}

// Returns the exit status of a failed print, so a caller can report and leave in one statement.
// Mistakes in the command line go through UsageError instead.
int Fail(const std::string& message) {
  std::fprintf(stderr, "quillory print: %s\n", message.c_str());
  return 1;
}

// Reads the options; the exit status when the command must stop at once.
std::optional<int> ReadOptions(const Arguments& args, PrintOptions* options) {
  // Returns a value only when the command must stop; an option that was not given leaves *out at
  // its default. The range test comes before the narrowing from long to int.
  auto number = [&](const char* name, long min, long max, int* out) -> std::optional<int> {
    if (auto value = args.Value(name)) {
      auto parsed = ParseInteger(*value, min, max);
      if (!parsed)
        return UsageError("print", std::string(name) + " takes a whole number from " + std::to_string(min) + " to " +
                                       std::to_string(max) + ", not \"" + *value + "\"");
      *out = static_cast<int>(*parsed);
    }
    return std::nullopt;
  };
  if (auto stop = number("--copies", 1, 999, &options->copies)) return stop;
  if (auto stop = number("--size", 4, 144, &options->text.points)) return stop;
  if (auto stop = number("--width", 1, 10000, &options->picture.width)) return stop;
  if (auto stop = number("--height", 1, 10000, &options->picture.height)) return stop;
  // Compares the stored sizes and not the options, so it relies on sizes that were not given
  // staying at 0 or below.
  if ((options->picture.width > 0) != (options->picture.height > 0))
    return UsageError("print", "give both --width and --height, or neither");
  if (auto face = args.Value("--font")) {
    if (face->empty() || face->size() > 50) return UsageError("print", "--font takes a typeface name of 1 to 50 letters");
    options->text.face = FromUtf8(*face);
  }
  // Records that the user asked for a typeface or size, which the values alone cannot show when
  // they equal the defaults.
  options->text.chosen = args.Has("--font") || args.Has("--size");
  if (auto how = args.Value("--halftone")) {
    if (*how == "dither")
      options->picture.halftone = PRN_IMAGE_DITHER;
    else if (*how == "threshold")
      options->picture.halftone = PRN_IMAGE_THRESHOLD;
    else if (*how == "none")
      options->picture.halftone = PRN_IMAGE_EVERY_COLOUR_BLACK;
    else
      return UsageError("print", "--halftone takes dither, threshold or none, not \"" + *how + "\"");
  }
  options->configFile = args.Value("--config");
  options->printerName = args.Value("--printer");
  if (options->configFile && options->printerName)
    return UsageError("print", "--config and --printer each choose the printer: give one of them");
  if (options->printerName && !setup::IsPrinterName(*options->printerName))
    return UsageError("print", "\"" + *options->printerName +
                                   "\" is not a printer name (1 to 64 letters, digits, '-', '_' and '.')");
  if (auto list = args.Value("--pages")) {
    // Only the form of the list is checked here. Whether the pages exist is known once CheckPdf
    // has opened the file.
    options->pages = ParsePageRanges(*list);
    if (!options->pages)
      return UsageError("print", "--pages takes pages and ranges such as 1-3,5 or 4- (from 1), not \"" + *list + "\"");
  }
  options->picture.fit = args.Has("--fit");
  if (auto sheet = args.Value("--sheet")) {
    if (sheet->empty()) return UsageError("print", "--sheet takes a sheet's number (from 1) or its name");
    options->sheet = *sheet;
  }
  // These options switch something off, so the stored setting is the reverse of their presence.
  options->sheetLayout.header = !args.Has("--no-header");
  options->sheetLayout.gridlines = !args.Has("--no-gridlines");
  options->landscape = args.Has("--landscape");
  options->document.fileName = !args.Has("--no-file-name");
  options->document.pageNumbers = !args.Has("--no-page-numbers");
  options->preview = !args.Has("--no-preview");
  options->previewAll = args.Has("--preview-all");
  options->strict = args.Has("--strict");
  if (!options->preview && options->previewAll)
    return UsageError("print", "--no-preview and --preview-all go against each other: give one of them");
  const auto& files = args.Positional();
  if (files.empty()) return UsageError("print", "name at least one file to print (\"-\" for standard input)");
  // The first read would use standard input up, leaving nothing for a second file.
  if (std::count(files.begin(), files.end(), "-") > 1) return UsageError("print", "standard input (\"-\") can be read once");
  return std::nullopt;
}

// A printer that answers a status query is asked before anything is sent:
// PRN_OK when it is ready or cannot be asked, else its state (100-105).
int PrinterState(PrintSession& session) {
  int status = 0;
  // A status from 1 to 6 becomes 100 to 105, so 3 gives 102. A query that fails, or a value
  // outside that span, counts as ready and does not stop the job.
  if (PrnGetPrinterStatus(session.job(), &status) != PRN_OK || status <= 0 || status > 6) return PRN_OK;
  return 99 + status;
}

// Loads the configured driver once to learn what it prints; false with the
// reason when it cannot be loaded.
bool LearnPrinter(Printer* printer, std::string* error) {
  // The print manager loads the driver for this query and again for the
  // job, releasing it after each; held here from now on, it is mapped once.
  static const QyLibrary driver = qyLoadNamedLibrary(printer->choice.driver.c_str());
  (void)driver;
  PrnPrintCap cap{};
  setup::ForgetFailureReason();
  // Asks without a job handle, so the capabilities are known while the port is still closed.
  const int result = PrnGetPrintCapExt(&cap);
  if (result != PRN_OK) {
    std::string reason;
    WCHAR text[512];
    // The loader's own text is added only when loading was what failed; for another result its
    // last error could belong to something else.
    if (result == PRN_ERR_LOAD_DRIVER && qyFormatErrorMessage(qyGetLastError(), text, 512) > 0)
      reason = ": " + ToUtf8(WideView(text));
    *error = "the printer driver \"" + printer->choice.driver + "\" named in " + printer->choice.configPath +
             " cannot be loaded" + reason + " (result " + std::to_string(result) + "); see `quillory setup`";
    return false;
  }
  printer->graphical = cap.graphical != 0;
  return true;
}

} // namespace

// The order of the steps is the rule to keep: options, files, printer, checks, then the port. Up
// to the opening of the session a plain return is enough; after it, the failure paths in this
// function close the session before they return.
int RunPrint(int argc, char** argv) {
  ParsedArguments parsed = ParseArguments("print", {argv, static_cast<size_t>(argc)}, kOptions, kUsage);
  // No arguments means the parser has already settled the outcome, and its exit status is passed
  // on.
  if (!parsed.arguments) return parsed.exitStatus;
  PrintOptions options;
  if (auto stop = ReadOptions(*parsed.arguments, &options)) return *stop;

  // Everything is checked before a port is opened, so a bad file never
  // leaves a half-written job or truncates the previous one; a usage error
  // writes nothing at all.
  TemporaryFiles temporaries;
  std::vector<Document> documents;
  std::string error;
  for (const auto& name : parsed.arguments->Positional()) {
    Document document;
    if (!GatherInput(name, temporaries, &document.input, &error)) return Fail(error);
    const FileKindFound found = FindFileKindOfFile(document.input.path, document.input.name);
    if (found.kind == FileKind::kUnsupported) return Fail(document.input.name + ": cannot print " + found.mediaType);
    document.kind = found.kind;
    // The pointer leads into the static table, so it stays valid when the document is moved into
    // the vector.
    for (const auto& type : kDocumentTypes)
      if (type.kind == found.kind) document.type = &type;
    documents.push_back(std::move(document));
  }
  // Needs the kinds of all the files, so it waits for the loop, yet it comes before the printer is
  // chosen.
  if (auto stop = CheckOptionsApply(*parsed.arguments, documents)) return *stop;

  Printer printer;
  const bool chosen = options.printerName ? ChooseNamedPrinter(*options.printerName, &printer.choice, &error)
                                          : ChoosePrinter(options.configFile, &printer.choice, &error);
  if (!chosen) return Fail(error);
  if (!LearnPrinter(&printer, &error)) return Fail(error);
  // Set before the checks run, because CheckReport asks which elements a text printer cannot
  // print.
  options.textPrinter = !printer.graphical;
  for (auto& document : documents) {
    if (document.type->graphicalOnly && !printer.graphical)
      return Fail("cannot print " + document.input.name + ": the printer (" + printer.choice.driver +
                  ") prints text only, not " + (document.kind == FileKind::kPdf ? "PDF pages" : "pictures"));
    // Files are checked in the order given, and the first that fails ends the command with nothing
    // printed, even if those before it were good.
    if (!document.type->check(document, options, temporaries, &error)) return Fail(error);
  }

  const bool toFile = printer.choice.config.portType == OUTLIB_PORT_FILE;
  InstallTerminalProgress();
  FilePortJob fileJob;
  // Begun before the session opens the port and committed after it has closed. A return in between
  // leaves the job uncommitted.
  if (toFile && !fileJob.Begin()) return Fail("the device root's path is too long for the stream " + FilePortStreamPath());
  // True for a text-only printer; the print functions read it back as pageLayer() to choose how
  // they print.
  PrintSession session(!printer.graphical);
  const auto cannotPrint = [&](int state) {
    return Fail("the printer (" + printer.choice.driver + ") cannot print: " + RendererResultText(state) + " (result " +
                std::to_string(state) + "); nothing was sent");
  };
  setup::ForgetFailureReason();
  // A printer that tells its state while it is opened (the MW140) refuses
  // the job then, as one asked afterwards does.
  if (int result = session.Open(); result != PRN_OK) {
    // These results describe the printer's state and not a failure to open, so they get the same
    // message as a state found by the query below.
    if (result >= PRN_STATUS_OFFLINE && result <= PRN_STATUS_CANCELLED) return cannotPrint(result);
    return Fail("cannot open the printer (" + printer.choice.driver + ", port type " +
                std::to_string(printer.choice.config.portType) + "): " + setup::DescribeFailure(result));
  }
  // The query needs the open job. The session is closed again before the message, with no document
  // printed yet.
  if (int state = PrinterState(session); state != PRN_OK) {
    session.Close();
    return cannotPrint(state);
  }
  // Set once, before the first page, so it holds for files of every kind in the job. A text-only
  // printer is left as it is.
  if (options.landscape && printer.graphical) PrnSetOrientation(session.job(), 1);
  // Copies repeat the whole list: two copies of a and b come out as a, b, a, b.
  for (int copy = 0; copy < options.copies; ++copy) {
    for (auto& document : documents) {
      // Cleared before each document, so that a failure is explained by its own reason and not by
      // an earlier one.
      setup::ForgetFailureReason();
      if (int result = document.type->print(session, document, options); result != PRN_OK) {
        // Built before the session is closed, since closing may fail too and change the reason
        // that is described.
        const std::string message = "cannot print " + document.input.name + ": " + setup::DescribeFailure(result);
        session.Close();
        return Fail(message);
      }
    }
  }
  setup::ForgetFailureReason();
  // The job counts as printed only when closing succeeds, because output may still be on its way
  // to the port until then.
  if (int result = session.Close(); result != PRN_OK)
    return Fail("the printer did not take the whole job: " + setup::DescribeFailure(result));

  // Waits for the close, so that the stream is complete. On failure neither the page count is
  // printed nor a preview written.
  if (toFile && !fileJob.Commit(&error)) return Fail(error);

  // Counts over all files and copies, so a 3-page file printed twice is reported as 6 pages.
  const int pages = *session.pages();
  std::printf("Printed %d page%s%s\n", pages, pages == 1 ? "" : "s",
              toFile ? (" to " + FilePortStreamPath()).c_str() : "");
  if (toFile) {
    // Done even with --no-preview or without pages, so that pictures of an earlier stream do not
    // stay beside the new one.
    RemoveStalePreviews();
    // 0 asks for every page. The preview comes last and does not change the exit status, as the
    // stream itself is already in place.
    if (options.preview && pages > 0) WritePreview(options.previewAll ? 0 : kPreviewPages);
  }
  return 0;
}

} // namespace quillory::cli
