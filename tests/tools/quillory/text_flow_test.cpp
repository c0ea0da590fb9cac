// Text as the print command reads and lays it out: every byte of the file
// becomes part of a line (line ends in all three forms, form feeds as page
// ends, control characters shown), whatever its encoding; and a document
// laid out a window of lines at a time gives the same pages as one laid out
// whole.
#include "platform/text.h"
#include "tests/support/test_support.h"
#include "tools/decoders/pcl_decoder.h"
#include "tools/quillory/text_job.h"
#include "tools/quillory/text_reader.h"

using namespace quillory::test;
using namespace quillory::cli;

namespace {

// The pieces of the text as "L:<line>" and "F" (form feed), in UTF-8.
std::vector<std::string> Pieces(const DeviceRoot& root, const std::string& bytes) {
  root.WriteFile("text.txt", bytes);
  const std::string path = root.File("text.txt").string();
  std::string error;
  std::optional<TextFacts> facts = ExamineText(path, &error);
  EXPECT_TRUE(facts) << error;
  if (!facts) return {};
  TextReader reader(path, *facts);
  std::vector<std::string> pieces;
  TextReader::Piece piece;
  std::u16string line;
  while (reader.Next(&piece, &line))
    pieces.push_back(piece == TextReader::Piece::PageBreak ? "F" : "L:" + quillory::ToUtf8(line));
  EXPECT_FALSE(reader.failed());
  return pieces;
}

using V = std::vector<std::string>;

TEST(TextReading, EveryByteBecomesPartOfALine) {
  DeviceRoot root;
  const struct {
    const char* name;
    std::string bytes;
    V pieces;
  } cases[] = {
      {"NUL and other controls are shown", std::string("a\0b\x01\x7F\n", 6), {"L:a\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD"}},
      {"three kinds of line end", "a\r\nb\rc\nd", {"L:a", "L:b", "L:c", "L:d"}},
      {"CR then LF across lines", "a\r\r\nb", {"L:a", "L:", "L:b"}},
      {"empty lines stay", "\n\nx\n", {"L:", "L:", "L:x"}},
      {"a tab stays a tab", "one\ttwo\n", {"L:one\ttwo"}},
      {"form feed ends the page", "a\fb\n\f\fc", {"L:a", "F", "L:b", "F", "F", "L:c"}},
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" "caf\xC3\xA9\n", {"L:caf\xC3\xA9"}},
      {"UTF-16LE by its mark", std::string("\xFF\xFEh\0\xE9\0\n\0", 8), {"L:h\xC3\xA9"}},
      {"UTF-16BE by its mark", std::string("\xFE\xFF\0h\0\xE9\0\n", 8), {"L:h\xC3\xA9"}},
      {"not UTF-8: the code page", "caf\xE9 \x80\n", {"L:caf\xC3\xA9 \xE2\x82\xAC"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Pieces(root, c.bytes), c.pieces);
  }
}

TEST(TextReading, CharactersAndLinesCutByTheReadBlocksStayWhole) {
  DeviceRoot root;
  // A two-byte character across the 64 KiB block boundary, and a CR LF pair
  // split by the next one (the first line is longer than the longest, so it
  // comes in two pieces).
  std::string text = std::string(65535, 'a') + "\xC3\xA9" + std::string(65534, 'b') + "\r\n" + "end";
  V pieces = Pieces(root, text);
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0], "L:" + std::string(65535, 'a') + "\xC3\xA9");
  EXPECT_EQ(pieces[1], "L:" + std::string(65534, 'b'));
  EXPECT_EQ(pieces[2], "L:end");
  // A line longer than the longest comes in pieces; one exactly that long
  // ends at its line feed, without an empty line after it.
  const size_t longest = TextReader::kLongestLine;
  pieces = Pieces(root, std::string(longest, 'x') + "\n" + std::string(longest + 3, 'y'));
  EXPECT_EQ(pieces, (V{"L:" + std::string(longest, 'x'), "L:" + std::string(longest, 'y'), "L:yyy"}));
}

TEST(TextReading, EmptinessAndEncodingAreKnownBeforePrinting) {
  DeviceRoot root;
  std::string error;
  for (const std::string& empty : {std::string(), std::string("\xEF\xBB\xBF"), std::string("\xFF\xFE")}) {
    root.WriteFile("e.txt", empty);
    auto facts = ExamineText(root.File("e.txt").string(), &error);
    ASSERT_TRUE(facts);
    EXPECT_TRUE(facts->empty);
  }
  EXPECT_FALSE(ExamineText(root.File("absent.txt").string(), &error));
  EXPECT_EQ(error, "No such file or directory");
  // A UTF-8 sequence cut off by the end of the file is not UTF-8.
  root.WriteFile("cut.txt", "ab\xE2\x82");
  EXPECT_EQ(ExamineText(root.File("cut.txt").string(), &error)->encoding, TextEncoding::CodePage);
}

// The pages of a document printed on the PCL driver through the file port,
// laid out `window` characters at a time.
std::vector<quillory::decode::PageImage> PrintedPages(const DeviceRoot& root, const std::string& document,
                                                      size_t window, int* pages) {
  root.WriteFile("doc.txt", document);
  std::string error;
  const std::string path = root.File("doc.txt").string();
  TextReader reader(path, *ExamineText(path, &error));
  PrnJob job = nullptr;
  EXPECT_EQ(PrnOpenByConfig(&job), PRN_OK);
  *pages = 0;
  EXPECT_EQ(PrintTextOnGraphicalPrinter(job, reader, TextStyle{}, pages, window), PRN_OK);
  EXPECT_EQ(PrnClose(job), PRN_OK);
  auto decoded = quillory::decode::DecodePcl(root.ReadFile("Testout.txt"));
  EXPECT_TRUE(decoded.ok()) << decoded.error;
  return decoded.pages;
}

TEST(TextLayout, AWindowOfLinesAtATimeGivesTheSamePagesAsTheWholeText) {
  DeviceRoot root;
  WriteTestConfig({.driver = u"drv-pcl.dll", .portType = 4, .paper = u"Franklin Pocket (3.5 x 6)"});
  std::string document;
  for (int i = 0; i < 90; ++i) {
    document += "Line " + std::to_string(i);
    if (i % 7 == 0) document += " that is long enough to wrap onto a second line of this narrow page";
    if (i % 11 == 0) document += "\n";  // an empty line after it
    if (i == 40) document += "\f";      // a page ended by hand
    document += "\n";
  }
  int wholePages = 0, windowPages = 0, tinyPages = 0;
  const auto whole = PrintedPages(root, document, kTextWindowCharacters, &wholePages);
  const auto windowed = PrintedPages(root, document, 120, &windowPages);
  const auto tiny = PrintedPages(root, document, 1, &tinyPages);
  ASSERT_GE(whole.size(), 3u);
  EXPECT_EQ(static_cast<size_t>(wholePages), whole.size());
  ASSERT_EQ(windowed.size(), whole.size());
  ASSERT_EQ(tiny.size(), whole.size());
  EXPECT_EQ(windowPages, wholePages);
  for (size_t i = 0; i < whole.size(); ++i) {
    EXPECT_EQ(quillory::decode::DescribeInkDifference(windowed[i], whole[i]), "") << "page " << i + 1;
    EXPECT_EQ(quillory::decode::DescribeInkDifference(tiny[i], whole[i]), "") << "page " << i + 1;
    EXPECT_FALSE(whole[i].IsBlank()) << "page " << i + 1;
  }
}

} // namespace
