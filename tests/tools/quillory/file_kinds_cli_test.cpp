// `quillory print` as users of lp meet it: every file goes the way its
// content says (PDF pages rendered, a Word document's words, spreadsheets as
// tables, whatever the name or the order), anything else is refused before
// the printer is opened, and one set of options serves every kind of file.
#include "tests/imgdecmp/image_writers.h"
#include "tests/support/spreadsheet_writers.h"
#include "tests/support/zip_writer.h"
#include "tests/tools/quillory/cli_fixture.h"
#include "tools/decoders/panasonic_native_decoder.h"
#include "tools/simulators/brother_simulator.h"
#include "tools/simulators/oneil_8i_simulator.h"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include <fstream>
#include <memory>
#include <random>
#include <sstream>

using namespace quillory::test;

namespace {

std::string Sample(const std::string& name) {
  std::ifstream in(std::string(QY_SAMPLES_DIR) + "/" + name, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Which cells of a grid of `cell` x `cell` dots hold ink.
std::vector<bool> InkGrid(int width, int height, int cell, const std::function<bool(int, int)>& dark) {
  const int columns = (width + cell - 1) / cell, rows = (height + cell - 1) / cell;
  std::vector<bool> grid(static_cast<size_t>(columns * rows), false);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (dark(x, y)) grid[static_cast<size_t>((y / cell) * columns + x / cell)] = true;
  return grid;
}

class FileKinds : public CommandLine {
protected:
  // The first page of the sample PDF as poppler itself renders it at
  // 300 dpi, scaled as the print fits it to the page's 2400 dots.
  std::vector<bool> ReferenceInk(int pageWidth, int pageHeight, int cell) {
    std::unique_ptr<poppler::document> pdf(poppler::document::load_from_file(std::string(QY_SAMPLES_DIR) + "/sample-document.pdf"));
    EXPECT_TRUE(pdf);
    if (!pdf) return {};
    std::unique_ptr<poppler::page> page(pdf->create_page(0));
    const double dpi = 300.0 * pageWidth / (page->page_rect().width() / 72.0 * 300.0);
    poppler::page_renderer renderer;
    poppler::image image = renderer.render_page(page.get(), dpi, dpi);
    image = image.copy();
    const int width = std::min(image.width(), pageWidth), height = std::min(image.height(), pageHeight);
    return InkGrid(width, height, cell, [&](int x, int y) {
      const auto* row = reinterpret_cast<const uint8_t*>(image.const_data() + static_cast<ptrdiff_t>(y) * image.bytes_per_row());
      const uint8_t* p = row + 4 * x; // BGRA
      return (p[0] + p[1] + p[2]) / 3 < 128;
    });
  }
};

TEST_F(FileKinds, EachFileGoesTheWayItsContentSays) {
  // The sample PDF: two pages, drawn where poppler draws them.
  const std::string pdf = File("report.pdf", Sample("sample-document.pdf"));
  ProgramRun printed = Quillory({"print", pdf});
  ASSERT_EQ(printed.status, 0) << printed.all();
  EXPECT_TRUE(Contains(printed.output, "Printed 2 pages")) << printed.output;
  const std::vector<quillory::decode::PageImage> pages = PclPages();
  ASSERT_EQ(pages.size(), 2u);
  constexpr int kCell = 40;
  const auto& first = pages[0];
  const std::vector<bool> printedInk =
      InkGrid(first.width, first.height, kCell, [&](int x, int y) { return first.Dot(x, y); });
  const std::vector<bool> reference = ReferenceInk(first.width, first.height, kCell);
  ASSERT_EQ(printedInk.size(), reference.size());
  int inked = 0, agree = 0;
  for (size_t i = 0; i < reference.size(); ++i) {
    if (!reference[i] && !printedInk[i]) continue;
    ++inked;
    if (reference[i] == printedInk[i]) ++agree;
  }
  EXPECT_GT(inked, 20) << "the page has words on it";
  EXPECT_GE(agree * 10, inked * 9) << agree << " of " << inked << " inked cells in the same places";

  // A text then a spreadsheet, and an Excel 2003 XML book: each prints as
  // itself, on a printer that takes text so the words can be read back.
  SetUpPrinter({"--driver", "drv-lineprinter", "--port-type", "4"});
  const std::string notes = File("notes.txt", "Shopping notes\n");
  const std::string book = File("budget.ods", WriteOds(BudgetBook()));
  ProgramRun both = Quillory({"print", notes, book});
  ASSERT_EQ(both.status, 0) << both.all();
  std::string stream = root_.ReadFile("Testout.txt");
  EXPECT_TRUE(Contains(stream, "Shopping notes")) << stream;
  EXPECT_TRUE(Contains(stream, "Rent")) << stream;
  EXPECT_FALSE(Contains(stream, "PK")) << "the archive's bytes never reach the printer";

  ProgramRun xml = Quillory({"print", File("budget.xml", WriteExcel2003Xml(BudgetBook()))});
  ASSERT_EQ(xml.status, 0) << xml.all();
  stream = root_.ReadFile("Testout.txt");
  EXPECT_TRUE(Contains(stream, "Rent")) << stream;
  EXPECT_FALSE(Contains(stream, "<Row")) << stream;

  // The sample Word document: its words.
  ProgramRun word = Quillory({"print", File("letter.doc", Sample("sample-letter.doc"))});
  ASSERT_EQ(word.status, 0) << word.all();
  stream = root_.ReadFile("Testout.txt");
  EXPECT_TRUE(Contains(stream, "Dear customer,")) << stream;
  EXPECT_TRUE(Contains(stream, "letter.doc")) << "the file name heads the page";
}

TEST_F(FileKinds, RefusesWhatItCannotPrintBeforeThePrinterIsOpened) {
  std::mt19937 random(22);
  std::string noise(4096, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  const struct {
    const char* name;
    std::string bytes;
    std::string says;
  } cases[] = {
      {"archive.zip", MakeZip({{"readme.txt", "hello"}}), "archive.zip: cannot print application/zip"},
      {"x.png", noise, "x.png: cannot print application/octet-stream"},
      {"empty.txt", "", "empty.txt: it is empty"},
      {"sheet.xls", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\0'), "sheet.xls: cannot print"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each refusal comes before the printer is opened: the previous job's
    // stream stays as it was.
    root_.WriteFile("Testout.txt", "previous job");
    const std::string good = File("good.txt", "fine\n");
    ProgramRun run = Quillory({"print", good, File(c.name, c.bytes)});
    EXPECT_EQ(run.status, 1) << run.all();
    EXPECT_TRUE(Contains(run.errors, c.says)) << run.errors;
    EXPECT_EQ(root_.ReadFile("Testout.txt"), "previous job");
  }
}

TEST_F(FileKinds, OneSetOfOptionsForEveryKindOfFile) {
  const std::string text = File("a.txt", "text\n");
  const std::string pdf = File("b.pdf", Sample("sample-document.pdf"));
  const std::string book = File("c.ods", WriteOds(BudgetBook()));
  const std::string letter = File("d.doc", Sample("sample-letter.doc"));
  // Usage errors: exit 2, and nothing written (no default configuration either).
  const struct {
    std::vector<std::string> args;
    std::string says;
  } usage[] = {
      {{"print", "--pages", "1", text}, "--pages is for PDF, and no file here is one"},
      {{"print", "--pages", "3-1", pdf}, "--pages takes pages and ranges"},
      {{"print", "--sheet", "2", pdf}, "--sheet is for spreadsheets"},
      {{"print", "--fit", book}, "--fit is for pictures and PDF"},
      {{"print", "--no-file-name", text}, "--no-file-name is for documents"},
      {{"print", "--font", "Arial", pdf}, "--font is for text"},
      {{"print", "-d", "office", "--config", "x.cfg", text}, "give one of them"},
      {{"print", "-d", "../up", text}, "is not a printer name"},
      {{"print", "--bogus", text}, "unknown option"},
  };
  for (const auto& u : usage) {
    SCOPED_TRACE(u.args[1]);
    ProgramRun run = Quillory(u.args);
    EXPECT_EQ(run.status, 2) << run.all();
    EXPECT_TRUE(Contains(run.errors, u.says)) << run.errors;
    EXPECT_FALSE(Exists("prnt.cfg"));
    EXPECT_FALSE(Exists("Testout.txt"));
  }
  // Accepted where they apply, whatever else is in the job.
  ProgramRun copies = Quillory({"print", "-n", "2", "--pages", "2", "--no-preview", pdf, text});
  ASSERT_EQ(copies.status, 0) << copies.all();
  EXPECT_TRUE(Contains(copies.output, "Printed 4 pages")) << copies.output;
  EXPECT_FALSE(Exists("Testout.png"));
  ProgramRun sheet = Quillory({"print", "--sheet", "Notes", "--no-gridlines", "--no-page-numbers", book, letter});
  EXPECT_EQ(sheet.status, 0) << sheet.all();
  ProgramRun outOfRange = Quillory({"print", "--pages", "5-", pdf});
  EXPECT_EQ(outOfRange.status, 1);
  EXPECT_TRUE(Contains(outOfRange.errors, "it has 2 pages, none of those --pages names")) << outOfRange.errors;

  // A named printer, beside the default one.
  ASSERT_EQ(Quillory({"setup", "--name", "labels", "--driver", "drv-lineprinter", "--port-type", "4"}).status, 0);
  EXPECT_TRUE(Exists("printers/labels.cfg"));
  ProgramRun named = Quillory({"print", "-d", "labels", letter});
  ASSERT_EQ(named.status, 0) << named.all();
  EXPECT_TRUE(Contains(root_.ReadFile("Testout.txt"), "Dear customer,"));
  ProgramRun unknown = Quillory({"print", "--printer", "office", text});
  EXPECT_EQ(unknown.status, 1);
  EXPECT_TRUE(Contains(unknown.errors, "no printer named \"office\" is set up")) << unknown.errors;
}

TEST_F(FileKinds, APictureTallerThanThePageGoesOnToMorePages) {
  // 1200 x 9000 dots, a black bar across every 1000th row: on Letter pages
  // of 3120 rows it takes three pages, and every bar prints once.
  PngSpec spec;
  spec.width = 1200;
  spec.height = 9000;
  spec.colorType = 0; // grey
  for (int y = 0; y < spec.height; ++y) spec.rows.push_back(Bytes(1200, y % 1000 < 10 ? 0 : 255));
  const Bytes png = WritePng(spec);
  const std::string tall = File("tall.png", std::string(png.begin(), png.end()));
  ProgramRun run = Quillory({"print", "--halftone", "threshold", tall});
  ASSERT_EQ(run.status, 0) << run.all();
  EXPECT_TRUE(Contains(run.output, "Printed 3 pages")) << run.output;
  std::vector<quillory::decode::PageImage> pages = PclPages();
  ASSERT_EQ(pages.size(), 3u);
  int bars = 0;
  for (const auto& page : pages)
    for (int y = 0; y < page.height; ++y)
      if (page.Dot(600, y) && (y == 0 || !page.Dot(600, y - 1))) ++bars;
  EXPECT_EQ(bars, 9);

  ProgramRun fit = Quillory({"print", "--fit", tall});
  ASSERT_EQ(fit.status, 0) << fit.all();
  EXPECT_TRUE(Contains(fit.output, "Printed 1 page")) << fit.output;
}

TEST_F(FileKinds, APrinterOutOfPaperGetsNothing) {
  root_.WriteFile("platform.ini", "[waits]\npercent=0\n");
  quillory::sim::Oneil8iSimulator oneil(quillory::sim::Oneil8iStatus::PaperOut);
  ASSERT_TRUE(oneil.StartTcp());
  SetUpPrinter({"--driver", "drv-oneil-8i", "--port-type", "2", "--address", "127.0.0.1", "--port",
         std::to_string(oneil.port())});
  ProgramRun run = Quillory({"print", File("note.txt", "Never printed\n")});
  oneil.Stop();
  EXPECT_EQ(run.status, 1) << run.all();
  EXPECT_TRUE(Contains(run.errors, "out of paper")) << run.errors;
  EXPECT_TRUE(Contains(run.errors, "nothing was sent")) << run.errors;
  EXPECT_FALSE(Contains(run.output, "Printed")) << run.output;
  for (const auto& e : oneil.events()) EXPECT_NE(e.kind, quillory::sim::Oneil8iEvent::Kind::Line) << e.text;
}

TEST_F(FileKinds, AnMw140ThatCannotPrintGetsNoSheet) {
  // The MW140 answers its state after it is initialised: a printer that
  // cannot print fails the job with that state before a sheet is sent. A
  // ready one, last, takes the same file.
  root_.WriteFile("platform.ini", "[waits]\npercent=0\n");
  const std::string note = File("note.txt", "One sheet\n");
  const struct {
    quillory::sim::StatusBlocks atStart;
    int status;
    std::string says;
  } cases[] = {
      {{quillory::sim::BrotherState::PaperOut}, 1, "the printer is out of paper (result 101); nothing was sent"},
      {{quillory::sim::BrotherState::Ready, quillory::sim::BrotherState::Jam}, 1,
       "the printer has a paper jam (result 102); nothing was sent"},
      {{quillory::sim::BrotherState::Ready}, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(quillory::sim::StatusBlocksName(c.atStart));
    quillory::sim::BrotherOptions options;
    options.atStart = c.atStart;
    quillory::sim::BrotherSimulator printer(options);
    ASSERT_TRUE(printer.StartTcp());
    SetUpPrinter({"--driver", "drv-mw140", "--paper", "A4 to A7 reduction", "--port-type", "2", "--address", "127.0.0.1",
           "--port", std::to_string(printer.port())});
    ProgramRun run = Quillory({"print", note});
    EXPECT_EQ(run.status, c.status) << run.all();
    if (c.status == 0) {
      EXPECT_TRUE(printer.WaitForSheets(1)) << run.all();
      EXPECT_GT(printer.sheets().at(0).InkedRows(), 0);
    } else {
      EXPECT_TRUE(Contains(run.errors, "the printer (drv-mw140) cannot print: " + c.says)) << run.errors;
      EXPECT_FALSE(Contains(run.output, "Printed")) << run.output;
    }
    printer.Stop();
    EXPECT_EQ(printer.initialisations(), 1) << "the printer was asked";
    EXPECT_EQ(printer.sheetCount(), c.status == 0 ? 1u : 0u);
    EXPECT_EQ(printer.streamError(), "");
  }
}

TEST_F(FileKinds, EachReportElementThatCannotPrintIsToldOrWithStrictStopsTheJob) {
  const std::string report = File("r.htm",
                                  "<html><body><p>Before</p>\n"
                                  "<IMG SRC=\"no-such-logo.png\">\n"
                                  "<barcode type=\"EAN13\" data=\"ABC\" height=\"80\" narrow-width=\"2\" "
                                  "wide-width=\"4\" text-visible=\"true\">\n"
                                  "<table><tr><td><barcode type=\"NOSUCH\" data=\"12345\" height=\"80\" "
                                  "narrow-width=\"2\" wide-width=\"4\" text-visible=\"false\"></td></tr></table>\n"
                                  "<p>After</p></body></html>\n");
  ProgramRun run = Quillory({"print", report});
  ASSERT_EQ(run.status, 0) << run.all();
  const std::string warnings[] = {
      "warning: " + report + ": the image \"" + root_.File("no-such-logo.png").string() +
          "\" cannot print: it is missing or cannot be decoded",
      "warning: " + report + ": the EAN13 barcode \"ABC\" cannot print: the symbology does not take that data",
      "warning: " + report + ": the NOSUCH barcode \"12345\" cannot print: the barcode type is not one that can be drawn",
  };
  for (const std::string& warning : warnings) EXPECT_TRUE(Contains(run.errors, warning)) << run.errors;
  const std::vector<quillory::decode::PageImage> pages = PclPages();
  ASSERT_EQ(pages.size(), 1u) << "the rest prints";

  std::filesystem::remove(root_.File("Testout.txt"));
  ProgramRun strict = Quillory({"print", "--strict", report});
  EXPECT_EQ(strict.status, 1) << strict.all();
  EXPECT_TRUE(Contains(strict.errors, "has 3 elements that cannot print (--strict); nothing was sent")) << strict.errors;
  EXPECT_FALSE(Exists("Testout.txt"));
}

TEST_F(FileKinds, ANarrowTableKeepsNumbersAndWordsWhole) {
  // On a 3.5-inch line printer (29 characters) the columns by their
  // percentages would be 20, 3 and 6 wide: "Qty" and "24.50" would break.
  // The item column, whose text can wrap, gives them the room.
  SetUpPrinter({"--driver", "drv-lineprinter", "--paper", "3.5 x 8", "--port-type", "4"});
  const std::string report = File("narrow.htm",
                                  "<html><body><table border=1>"
                                  "<tr><td width=\"70%\">Item</td><td width=\"10%\">Qty</td><td width=\"20%\">Price</td></tr>"
                                  "<tr><td>Receipt paper, 80 mm</td><td>3</td><td>24.50</td></tr>"
                                  "</table></body></html>\n");
  ProgramRun run = Quillory({"print", report});
  ASSERT_EQ(run.status, 0) << run.all();
  const std::string stream = root_.ReadFile("Testout.txt");
  EXPECT_TRUE(Contains(stream, "| Qty |")) << stream;
  EXPECT_TRUE(Contains(stream, "| 24.50 |")) << stream;
  EXPECT_TRUE(Contains(stream, "| paper, 80 mm |")) << stream;
}

TEST_F(FileKinds, ANarrowTableOnThePanasonicKeepsQtyAnd2450Whole) {
  // The Panasonic roll prints its own font, 32 characters a line, and the
  // stream carries the text, read back line by line. In the small table the
  // item column gives the others the room "Qty" and "24.50" need. The
  // invoice's four columns would need 34 characters to keep every word
  // whole: the narrowest column ("Qty") is kept whole first, and its total
  // row (two cells) is sized by its own cells, not by the item rows'.
  root_.WriteFile("platform.ini", "[waits]\npercent=0\n");
  SetUpPrinter({"--driver", "drv-panasonic", "--port-type", "4"});
  const std::string narrow = File("narrow.htm",
                                  "<html><body><table border=1>"
                                  "<tr><td width=\"70%\">Item</td><td width=\"10%\">Qty</td><td width=\"20%\">Price</td></tr>"
                                  "<tr><td>Receipt paper, 80 mm</td><td>3</td><td>24.50</td></tr>"
                                  "</table></body></html>\n");
  const struct {
    std::string report;
    std::vector<std::string> cells; // each whole on one line
  } cases[] = {
      {narrow, {"| Qty |", "| 24.50 |", "| Price |"}},
      {std::string(QY_SAMPLES_DIR) + "/invoice.htm", {"| Qty |", "|   3 |", "| 214.30 |", "Total due |"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.report);
    ProgramRun run = Quillory({"print", c.report});
    ASSERT_EQ(run.status, 0) << run.all();
    const quillory::decode::PanasonicNativeDecodeResult decoded =
        quillory::decode::DecodePanasonicNative(root_.ReadFile("Testout.txt"));
    ASSERT_TRUE(decoded.ok()) << decoded.error << " at " << decoded.errorOffset;
    std::vector<std::string> lines{""};
    for (const auto& text : decoded.texts) {
      lines.back() += text.text;
      if (!text.lineContinues) lines.emplace_back();
    }
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    for (const std::string& cell : c.cells)
      EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return Contains(line, cell); }))
          << cell << " in\n" << all;
  }
}

TEST_F(FileKinds, StreamsAndFilesAsUnixUsersExpectThem) {
  const std::string text = File("a.txt", "From a pipe\n");
  // Standard input prints, and a full disk behind standard output fails the command.
  ProgramRun piped = Quillory({"print", "-"}, "From a pipe\n");
  ASSERT_EQ(piped.status, 0) << piped.all();
  const std::string stream = root_.ReadFile("Testout.txt");
  ProgramRun full = RunProgram({"/bin/sh", "-c", "exec \"$0\" print \"$1\" > /dev/full", BuiltProgram("quillory"), text}, {});
  EXPECT_EQ(full.status, 1) << full.all();
  EXPECT_TRUE(Contains(full.errors, "cannot write to standard output: No space left on device")) << full.errors;

  // The preview reads standard input and writes standard output; a device
  // path never becomes the name of a file to create.
  ProgramRun png = Quillory({"preview", "-", "-o", "-"}, stream);
  ASSERT_EQ(png.status, 0) << png.errors;
  EXPECT_TRUE(png.output.starts_with("\x89PNG\r\n\x1A\n"));
  ProgramRun device = RunProgram({"/bin/sh", "-c", "cd \"$2\" && exec \"$0\" preview /dev/stdin < \"$1\"",
                                  BuiltProgram("quillory"), root_.File("Testout.txt").string(), root_.path().string()},
                                 {});
  EXPECT_EQ(device.status, 0) << device.all();
  EXPECT_TRUE(Exists("preview.png")) << device.all();
  EXPECT_FALSE(std::filesystem::exists("/dev/stdin.png"));
  ProgramRun tooFull = Quillory({"preview", root_.File("Testout.txt").string(), "-o", "/dev/full"});
  EXPECT_EQ(tooFull.status, 1) << tooFull.all();
}

TEST_F(FileKinds, AFailedJobLeavesThePreviousStreamAndPreviewAlone) {
  const std::string text = File("a.txt", "The previous job\n");
  ASSERT_EQ(Quillory({"print", text}).status, 0);
  const std::string stream = root_.ReadFile("Testout.txt");
  const std::string preview = root_.ReadFile("Testout.png");
  // The PDF page cannot be rendered into a temporary file: the job fails
  // after the text went into it.
  const std::string pdf = File("b.pdf", Sample("sample-document.pdf"));
  ProgramRun failed = RunProgram({BuiltProgram("quillory"), "print", text, pdf}, {"TMPDIR=/nonexistent/folder"});
  EXPECT_EQ(failed.status, 1) << failed.all();
  EXPECT_TRUE(root_.ReadFile("Testout.txt") == stream) << "the previous stream is kept";
  EXPECT_TRUE(root_.ReadFile("Testout.png") == preview) << "the previous preview is kept";
  for (const auto& entry : std::filesystem::directory_iterator(root_.path()))
    EXPECT_FALSE(entry.path().filename().string().starts_with(".Testout")) << entry.path();

  // A long job previews its first 20 pages unless asked for all.
  std::string pages;
  for (int i = 0; i < 23; ++i) pages += "page " + std::to_string(i + 1) + "\f";
  const std::string longText = File("long.txt", pages);
  ProgramRun twenty = Quillory({"print", longText});
  ASSERT_EQ(twenty.status, 0) << twenty.all();
  EXPECT_TRUE(Contains(twenty.output, "not the 3 more pages; --preview-all writes every page")) << twenty.output;
  EXPECT_TRUE(Exists("Testout-20.png"));
  EXPECT_FALSE(Exists("Testout-21.png"));
  ASSERT_EQ(Quillory({"print", "--preview-all", longText}).status, 0);
  EXPECT_TRUE(Exists("Testout-23.png"));
}

} // namespace
