// What `quillory print` makes of its input: every byte of a text reaches the
// page, bad input is refused before anything is sent, standard input and
// several files print, copies and another configuration for one job, and
// the file port's preview never goes stale.
#include "tests/imgdecmp/image_writers.h"
#include "tests/tools/quillory/cli_fixture.h"
#include "tools/quillory/file_kind.h"

using namespace quillory::test;
using quillory::decode::PageImage;

namespace {

// The bytes of a literal that holds NUL bytes, without its terminator.
template <size_t N> std::string Literal(const char (&literal)[N]) { return std::string(literal, N - 1); }

std::string AsText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A BMP of one colour.
std::string SolidBmp(int width, int height, Rgb colour) {
  BmpSpec spec;
  spec.width = width;
  spec.height = height;
  spec.colours = {colour};
  spec.dots.assign(static_cast<size_t>(width) * height, 0);
  return AsText(WriteBmp(spec));
}

TEST(FileKindOfContent, TextThatLooksLikeNothingElseIsText) {
  // Plain text and report markup are told apart without libmagic; what only
  // resembles them (a picture or PDF signature, XML or SVG, an archive) still
  // goes by libmagic, and each goes the way it went with libmagic alone.
  using quillory::cli::FileKind;
  struct Case {
    std::string head;
    std::string name;
    FileKind kind;
  };
  const std::string bmp = SolidBmp(4, 4, Rgb{0, 0, 0});
  for (const Case& c : {Case{"Total 12.50\nThank you\n", "receipt.txt", FileKind::kText},
                        Case{"", "empty.txt", FileKind::kText},
                        Case{"BMW 320d, blue\n", "cars.txt", FileKind::kText},
                        Case{"%!PS-Adobe-3.0\n%%Pages: 1\n", "page.ps", FileKind::kText},
                        Case{"{\\rtf1\\ansi plain}\n", "letter.rtf", FileKind::kText},
                        Case{"Heading\nbody\n", "notes.psw", FileKind::kDocument},
                        Case{"a,b\n1,2\n", "table.csv", FileKind::kSpreadsheet},
                        Case{"<html><body>Hi</body></html>\n", "page.txt", FileKind::kReport},
                        Case{"<p><b>Total</b> 12.50</p>\n", "receipt.htm", FileKind::kReport},
                        Case{"<html><body><svg width=\"4\"></svg></body></html>\n", "logo.htm", FileKind::kReport},
                        Case{"<?xml version=\"1.0\"?><html><body>Hi</body></html>\n", "page.html", FileKind::kReport},
                        Case{"%PDF-1.4\n1 0 obj << >> endobj\n", "file.txt", FileKind::kPdf},
                        Case{bmp, "dots.txt", FileKind::kPicture}}) {
    EXPECT_EQ(quillory::cli::FindFileKind(c.head, c.name, [] { return std::string("CSV"); }).kind, c.kind)
        << c.name;
  }
}

TEST_F(CommandLine, ANulByteIsShownAndTheRestOfTheTextStillPrints) {
  // On the line printer: the NUL shows as "?" in the code page and every
  // line after it arrives.
  SetUpPrinter({"--driver", "drv-lineprinter", "--port-type", "4"});
  ProgramRun run = Quillory({"print", File("nul.txt", Literal("Hello\0World\nsecond line\x01\n"))});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(root_.ReadFile("Testout.txt"), "Hello?World\r\nsecond line?\r\n\x0C");

  // On a graphical printer: the page is the one a replacement character
  // gives, not the page of "Hello" alone.
  SetUpPrinter({"--driver", "drv-pcl", "--port-type", "4"});
  ASSERT_EQ(Quillory({"print", File("nul.txt", Literal("Hello\0World\nsecond line\n"))}).status, 0);
  const std::vector<PageImage> withNul = PclPages();
  ASSERT_EQ(Quillory({"print", File("shown.txt", "Hello\xEF\xBF\xBDWorld\nsecond line\n")}).status, 0);
  const std::vector<PageImage> shown = PclPages();
  ASSERT_EQ(Quillory({"print", File("cut.txt", "Hello")}).status, 0);
  const std::vector<PageImage> cut = PclPages();
  ASSERT_EQ(withNul.size(), 1u);
  ASSERT_EQ(shown.size(), 1u);
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(quillory::decode::DescribeInkDifference(withNul[0], shown[0]), "");
  EXPECT_GT(withNul[0].InkedRows(), cut[0].InkedRows()); // the second line is there
}

TEST_F(CommandLine, BadInputIsRefusedBeforeTheStreamIsTouched) {
  SetUpPrinter({"--driver", "drv-pcl", "--port-type", "4"});
  ASSERT_EQ(Quillory({"print", File("good.txt", "the previous job\n")}).status, 0);
  const std::string previousStream = root_.ReadFile("Testout.txt");
  const std::string previousPreview = root_.ReadFile("Testout.png");
  ASSERT_FALSE(previousPreview.empty());

  std::filesystem::create_directories(root_.File("folder"));
  PngSpec black;
  black.width = black.height = 4;
  black.rows = std::vector<Bytes>(4, Bytes(12, 0));
  const std::string png = AsText(WritePng(black));
  const struct {
    const char* name;
    std::vector<std::string> files;
    std::string message;
  } cases[] = {
      {"a directory", {root_.File("folder").string()}, "it is a directory"},
      {"an empty file", {File("empty.txt", "")}, "empty.txt: it is empty"},
      {"only a byte-order mark", {File("mark.txt", "\xEF\xBB\xBF")}, "mark.txt: it is empty"},
      {"a missing file", {root_.File("absent.txt").string()}, "cannot read " + root_.File("absent.txt").string() +
                                                                   ": No such file or directory"},
      {"a picture that does not decode", {File("broken.png", png.substr(0, 40))}, "broken.png: it is not a picture"},
      {"a bad file after a good one", {root_.File("good.txt").string(), File("empty2.txt", "")}, "it is empty"},
      {"empty standard input", {"-"}, "standard input: it is empty"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args{"print"};
    args.insert(args.end(), c.files.begin(), c.files.end());
    ProgramRun run = Quillory(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(root_.ReadFile("Testout.txt"), previousStream);
    EXPECT_EQ(root_.ReadFile("Testout.png"), previousPreview);
  }
}

TEST_F(CommandLine, NoPreviewOfAnEarlierJobStaysBesideANewStream) {
  SetUpPrinter({"--driver", "drv-pcl", "--port-type", "4"});
  std::string threePages;
  for (int page = 0; page < 3; ++page) threePages += "page " + std::to_string(page + 1) + "\n\f";
  ProgramRun run = Quillory({"print", File("three.txt", threePages)});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(run.output.find("Printed 3 pages"), std::string::npos) << run.output;
  EXPECT_TRUE(Exists("Testout-1.png") && Exists("Testout-2.png") && Exists("Testout-3.png"));
  root_.WriteFile("Testout-12.png", "from long ago");
  root_.WriteFile("Testout-notes.png", "not a preview"); // not a name the preview writes: kept

  ASSERT_EQ(Quillory({"print", File("one.txt", "one page\n")}).status, 0);
  EXPECT_TRUE(Exists("Testout.png"));
  for (const char* stale : {"Testout-1.png", "Testout-2.png", "Testout-3.png", "Testout-12.png"})
    EXPECT_FALSE(Exists(stale)) << stale;
  EXPECT_TRUE(Exists("Testout-notes.png"));

  run = Quillory({"print", "--no-preview", root_.File("three.txt").string()});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.output.find("Preview"), std::string::npos) << run.output;
  EXPECT_FALSE(Exists("Testout.png"));
  EXPECT_FALSE(Exists("Testout-1.png"));
  EXPECT_EQ(PclPages().size(), 3u);
}

TEST_F(CommandLine, StandardInputSeveralFilesAndCopiesGoIntoOneJob) {
  SetUpPrinter({"--driver", "drv-lineprinter", "--port-type", "4"});
  const std::string first = File("first.txt", "first\n");
  const std::string second = File("second.txt", "second\r\nfile\n");
  // Every document and every copy starts on a page of its own.
  ProgramRun run = Quillory({"print", "-n", "2", first, "-", second}, "from standard input\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::string oneRound = "first\r\n\x0C" "from standard input\r\n\x0C" "second\r\nfile\r\n\x0C";
  EXPECT_EQ(root_.ReadFile("Testout.txt"), oneRound + oneRound);
  EXPECT_NE(run.output.find("Printed 6 pages"), std::string::npos) << run.output;

  // The same bytes through standard input as from the file.
  ASSERT_EQ(Quillory({"print", "--copies=1", "-"}, "second\r\nfile\n").status, 0);
  EXPECT_EQ(root_.ReadFile("Testout.txt"), "second\r\nfile\r\n\x0C");
}

TEST_F(CommandLine, AConfigurationElsewhereServesOneJob) {
  TcpCapture printer;
  const std::string other = root_.File("elsewhere/office.cfg").string();
  std::filesystem::create_directories(root_.File("elsewhere"));
  SetUpPrinter({"--config", other, "--driver", "drv-lineprinter", "--port-type", "2", "--address", "127.0.0.1", "--port",
         std::to_string(printer.port())});
  EXPECT_FALSE(Exists("prnt.cfg")) << "setup --config writes only the named file";
  ProgramRun show = Quillory({"setup", "--config", other, "--show"});
  EXPECT_NE(show.output.find("drv-lineprinter"), std::string::npos) << show.output;

  ProgramRun run = Quillory({"print", "--config", other, File("doc.txt", "to the office\n")});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(printer.WaitForBytes(), "to the office\r\n\x0C");
  EXPECT_FALSE(Exists("Testout.txt"));

  run = Quillory({"print", "--config", root_.File("none.cfg").string(), root_.File("doc.txt").string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.errors.find("cannot read the printer configuration " + root_.File("none.cfg").string()),
            std::string::npos)
      << run.errors;
  run = Quillory({"print", "--config", File("bad.cfg", "not a configuration"), root_.File("doc.txt").string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.errors.find("the printer configuration is unreadable"), std::string::npos) << run.errors;
}

TEST_F(CommandLine, APictureWiderThanThePageIsMadeToFitUnlessASizeIsGiven) {
  SetUpPrinter({"--driver", "drv-pcl", "--paper", "Franklin Pocket (3.5 x 6)", "--port-type", "4"});
  // The page is 896 dots wide; the picture twice that, black.
  const std::string picture = File("wide.bmp", SolidBmp(1792, 40, Rgb{0, 0, 0}));
  ASSERT_EQ(Quillory({"print", picture}).status, 0);
  std::vector<PageImage> pages = PclPages();
  ASSERT_EQ(pages.size(), 1u);
  PageImage expected;
  ASSERT_TRUE(PageImage::Make(pages[0].width, pages[0].height, &expected));
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 896; ++x) expected.SetDot(x, y);
  EXPECT_EQ(quillory::decode::DescribeInkDifference(pages[0], expected), "");

  // A size given is taken as it is.
  ASSERT_EQ(Quillory({"print", picture, "--width", "100", "--height", "30"}).status, 0);
  pages = PclPages();
  ASSERT_EQ(pages.size(), 1u);
  ASSERT_TRUE(PageImage::Make(pages[0].width, pages[0].height, &expected));
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 100; ++x) expected.SetDot(x, y);
  EXPECT_EQ(quillory::decode::DescribeInkDifference(pages[0], expected), "");
}

TEST_F(CommandLine, APictureIsDitheredByDefault) {
  SetUpPrinter({"--driver", "drv-pcl", "--paper", "Franklin Pocket (3.5 x 6)", "--port-type", "4"});
  const std::string grey = File("grey.bmp", SolidBmp(200, 100, Rgb{128, 128, 128}));
  auto inked = [&](std::vector<std::string> args) {
    args.insert(args.begin(), {"print", grey});
    EXPECT_EQ(Quillory(args).status, 0);
    const std::vector<PageImage> pages = PclPages();
    int dots = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 200; ++x) dots += pages.at(0).Dot(x, y);
    return dots;
  };
  const int dithered = inked({});
  EXPECT_GT(dithered, 20000 * 4 / 10);
  EXPECT_LT(dithered, 20000 * 6 / 10);
  EXPECT_EQ(inked({"--halftone", "none"}), 20000);     // every dot that is not white
  EXPECT_EQ(inked({"--halftone", "threshold"}), 0);    // 128 is not darker than mid-grey
}

TEST_F(CommandLine, TheFontAndSizeOfTextCanBeChosen) {
  SetUpPrinter({"--driver", "drv-pcl", "--paper", "Franklin Pocket (3.5 x 6)", "--port-type", "4"});
  std::string text;
  for (int i = 0; i < 40; ++i) text += "line " + std::to_string(i) + "\n";
  const std::string doc = File("lines.txt", text);
  auto pages = [&](std::vector<std::string> args) {
    args.insert(args.begin(), {"print", "--no-preview", doc});
    EXPECT_EQ(Quillory(args).status, 0);
    return PclPages();
  };
  const size_t normal = pages({}).size();
  EXPECT_GT(pages({"--size", "20"}).size(), normal);
  EXPECT_LT(pages({"--size=6"}).size(), normal);
  const std::vector<PageImage> courier = pages({"--size", "12"});
  const std::vector<PageImage> serif = pages({"--size", "12", "--font", "Times New Roman"});
  EXPECT_NE(quillory::decode::DescribeInkDifference(courier.at(0), serif.at(0)), "");
}

} // namespace
