/*
 * Runs the preview command inside the test program on streams written to a folder of the test's
 * own, then checks the exit status, the messages and the PNG files. Write makes an input file, Run
 * calls RunPreview with emptied output buffers, and ReadDots turns a picture back into dots. The
 * memory tests go through PreviewWithin in a child process instead, since its cap and its exit
 * would otherwise hit the whole test program. Status 1 stands for trouble with the input or output
 * and 2 for a wrong command line.
 */
#include "tools/decoders/preview.h"
#include "tools/decoders/stream_language.h"

#include "tests/tools/decoders/sample_streams.h"
#include "tests/tools/decoders/stream_bytes.h"
#include "tests/support/memory_cap.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

namespace quillory::decode {
namespace {

using test::Bytes;
using test::Esc;
namespace fs = std::filesystem;

class PreviewTest : public testing::Test {
protected:
  void SetUp() override {
    dir_ = fs::path(testing::TempDir()) / ("preview-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an interrupted run may have left, since some tests check that a file does not
    // exist.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Write(const std::string& name, const std::string& bytes) {
    const fs::path path = dir_ / name;
    // The unnamed stream is closed at the end of this statement, so the bytes are written out
    // before the path is handed back.
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }

  // Takes the arguments by value because argv needs writable characters. The pointers are
  // collected after the program name is inserted, as a later insertion could move the strings they
  // point into.
  int Run(std::vector<std::string> args) {
    args.insert(args.begin(), "preview");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    // Without this, a test that runs the preview several times would also find the messages of
    // earlier runs.
    out_.str("");
    err_.str("");
    return RunPreview(static_cast<int>(argv.size()), argv.data(), out_, err_);
  }

  // Reads a PNG back as 0/1 dots (1 = black).
  static std::vector<std::vector<int>> ReadDots(const fs::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // An unreadable picture gives an empty list, so a caller fails on its size check or in at()
    // and needs no separate status.
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_GRAY;
    std::vector<uint8_t> grey(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, grey.data(), 0, nullptr)) return {};
    std::vector<std::vector<int>> dots(image.height, std::vector<int>(image.width));
    for (unsigned y = 0; y < image.height; ++y)
      for (unsigned x = 0; x < image.width; ++x) dots[y][x] = grey[y * image.width + x] == 0 ? 1 : 0;
    return dots;
  }

  fs::path dir_;
  std::ostringstream out_, err_;
};

// Makes two rows of 16 dots that unpack to firstByte, 00 and to 00, 00. So firstByte covers dots 0
// to 7 of the top row: 80 blackens dot 0 and 01 blackens dot 7.
std::string PclPage(int firstByte) {
  return Esc("*") + Esc("*r0F") + Esc("*t300R") + Esc("*r16S") + Esc("*r2T") + Esc("*r1A") + Esc("*b1M") +
         Esc("*b4W") + Bytes({0x00, firstByte, 0x00, 0x00}) + Esc("*b2W") + Bytes({0x01, 0x00}) + Esc("*rC") + Esc("E");
}

TEST_F(PreviewTest, WritesOnePngPerPageWithTheDecodedDots) {
  const std::string stream = Write("job.prn", PclPage(0x80) + PclPage(0x01) + Esc("*"));
  ASSERT_EQ(Run({stream}), 0) << err_.str();
  // With two pages the output names are the input's name plus a page number counted from 1.
  for (auto [name, x] : {std::pair{"job-1.png", 0}, std::pair{"job-2.png", 7}}) {
    SCOPED_TRACE(name);
    const auto dots = ReadDots(dir_ / name);
    ASSERT_EQ(dots.size(), 2u);
    ASSERT_EQ(dots[0].size(), 16u);
    int black = 0;
    for (const auto& row : dots)
      for (int d : row) black += d;
    // Counted over the whole picture, so that together with the next check it proves no other dot
    // is black.
    EXPECT_EQ(black, 1);
    EXPECT_EQ(dots[0][x], 1);
  }
  EXPECT_NE(out_.str().find("job-2.png"), std::string::npos);

  // One page, named with -o.
  const std::string single = Write("one.prn", PclPage(0xFF));
  // A single page takes the name given with -o as it stands, without a number.
  ASSERT_EQ(Run({single, "-o", (dir_ / "page.png").string()}), 0) << err_.str();
  EXPECT_EQ(ReadDots(dir_ / "page.png").at(0).at(7), 1);
  EXPECT_EQ(ReadDots(dir_ / "page.png").at(0).at(8), 0);
  EXPECT_FALSE(fs::exists(dir_ / "page-1.png"));
}

// A regular file is mapped and its memory given back after every page; a
// pipe is read whole. Both must give the same pages.
TEST_F(PreviewTest, AFileAndAPipeGiveTheSamePages) {
  std::string stream;
  // Page i has its black dot at i % 8, so neighbouring pages differ and a lost or swapped page is
  // noticed.
  for (int i = 0; i < 12; ++i) stream += PclPage(0x80 >> (i % 8));
  stream += Esc("*");
  const std::string file = Write("job.prn", stream);
  ASSERT_EQ(Run({file, "-o", (dir_ / "file.png").string()}), 0) << err_.str();

  // The whole stream fits in the pipe's buffer, so it is written before the
  // preview opens the pipe's reading end by name.
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  // A page is 57 bytes, so twelve pages and the closing ESC* make 686, well within a Linux pipe's
  // usual capacity. A stream larger than the pipe would block here, as nothing reads yet.
  ASSERT_EQ(write(pipeEnds[1], stream.data(), stream.size()), static_cast<ssize_t>(stream.size()));
  // A reader sees the end of a pipe once no writing end is open; with this one left open the
  // preview would wait for more.
  close(pipeEnds[1]);
  const int status = Run({"/proc/self/fd/" + std::to_string(pipeEnds[0]), "-o", (dir_ / "pipe.png").string()});
  // Closed after the run, because the path names this descriptor, and before the status is
  // checked, so that a failure does not leave it open.
  close(pipeEnds[0]);
  ASSERT_EQ(status, 0) << err_.str();

  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    const auto fromFile = ReadDots(dir_ / ("file-" + std::to_string(i + 1) + ".png"));
    ASSERT_EQ(fromFile.size(), 2u);
    EXPECT_EQ(fromFile[0][i % 8], 1);
    EXPECT_EQ(fromFile, ReadDots(dir_ / ("pipe-" + std::to_string(i + 1) + ".png")));
  }
}

TEST_F(PreviewTest, RecognisesEachLanguage) {
  const std::string star = Bytes({0x1B, 0x1E, 0x6D, 0x30}) + Esc("*rR") + Esc("*rA") + "b" + Bytes({2, 0, 0xF0, 0}) +
                           Bytes({0x1B, 0x0C, 0x04}) + Esc("*rB");
  const std::string wake = std::string(22, '\0') + Esc("EZ{LP}");
  // A graphics line is G followed by pairs of value and count: FF 48 is 48 black bytes, the 384
  // dots of a 2-inch line, and the FF 104 below is the 832 dots of a 4-inch one.
  const std::string oneil2t = wake + Esc("B") + "G" + Bytes({0xFF, 48}) + Esc("E");
  const std::string oneil4t = wake + Esc("EZ{BACK:10}") + Esc("EZ{AHEAD:9}") + Esc("EZ{LP}") + Esc("B") + "G" +
                              Bytes({0xFF, 104}) + Esc("E");
  // Just the first bytes of a stream, as recognition must not need a whole page.
  std::string panasonic = Bytes({0x05, 0x00, 0x00, 0x02, 0x01, 0x00, 0x00, 'P', 'D'});
  struct Case {
    std::string stream;
    StreamLanguage language;
  };
  const Case cases[] = {
      {PclPage(0x80), StreamLanguage::kPcl},          {star, StreamLanguage::kStar},
      {oneil2t, StreamLanguage::kOneil2t},            {oneil4t, StreamLanguage::kOneil4t},
      {panasonic, StreamLanguage::kPanasonic},        {"plain text", StreamLanguage::kUnknown},
      {Bytes({0x1B, 0x40, 0x4D, 0x02}) + "Z\x0C", StreamLanguage::kMw140},
      {Bytes({0x1B, 0x5B, 0x4B, 0x02, 0x00, 0x00, 0x0F}), StreamLanguage::kCanon},
  };
  for (const Case& c : cases) EXPECT_EQ(DetectLanguage(c.stream), c.language) << LanguageName(c.language);

  // Runs without --language, so the detected language also has to reach the decoder. One page
  // gives strip.png, with no number.
  ASSERT_EQ(Run({Write("strip.bin", oneil2t)}), 0) << err_.str();
  const auto dots = ReadDots(dir_ / "strip.png");
  ASSERT_EQ(dots.size(), 1u);
  ASSERT_EQ(dots[0].size(), 384u);
  EXPECT_EQ(dots[0][383], 1);
  // A named language wins over recognition: the 2-inch strip read as 4-inch
  // lines does not fit.
  EXPECT_EQ(Run({Write("strip2.bin", oneil2t), "--language", "oneil-4t"}), 1);
}

TEST_F(PreviewTest, BadInputGivesAMessageAndANonZeroStatus) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* message;
  };
  const std::string text = Write("notes.txt", "plain text");
  // Forty bytes end right after ESC*b4W, so the four row bytes it announces are missing.
  const std::string broken = Write("broken.prn", PclPage(0x80).substr(0, 40));
  const std::string empty = Write("empty.prn", "");
  // A reset is valid PCL but makes no page when no raster came before it.
  const std::string noPage = Write("nopage.prn", Esc("E"));
  const Case cases[] = {
      {"no arguments", {}, 2, "name the stream"},
      {"missing file", {(dir_ / "absent.prn").string()}, 1, "cannot read"},
      {"a directory", {dir_.string()}, 1, "is a directory"},
      {"empty file", {empty}, 1, "is empty"},
      {"unknown language name", {text, "--language", "postscript"}, 2, "unknown language"},
      {"language not recognised", {text}, 1, "--language"},
      {"option without value", {text, "-o"}, 2, "needs a value"},
      {"unknown option", {text, "--colour"}, 2, "unknown option --colour"},
      {"two streams", {text, text}, 2, "more than one"},
      {"damaged stream", {broken}, 1, "not a valid pcl stream"},
      {"stream without a page", {noPage}, 1, "holds no page"},
      {"unwritable output", {Write("ok.prn", PclPage(1)), "-o", (dir_ / "none" / "x.png").string()}, 1, "cannot write"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Run(c.args), c.status);
    // Run has emptied err_, so the text found here comes from this case.
    EXPECT_NE(err_.str().find(c.message), std::string::npos) << err_.str();
  }
}

// Runs the preview with at most `headroom` more bytes of address space than
// are in use now (no cap under AddressSanitizer), and exits with its status;
// for a death test's child process.
[[noreturn]] void PreviewWithin(rlim_t headroom, std::vector<std::string> args) {
  quillory::test::CapAddressSpace(headroom);
  args.insert(args.begin(), "preview");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  std::ostringstream out;
  // Errors go to the real cerr because EXPECT_EXIT matches its pattern against what the child
  // writes there; a string buffer would be lost with the process.
  const int status = RunPreview(static_cast<int>(argv.size()), argv.data(), out, std::cerr);
  std::cerr.flush();
  // Leaves without running destructors or exit handlers, so the child takes no part in the test
  // program's own shutdown.
  std::_Exit(status);
}

TEST_F(PreviewTest, HostileStreamsEndWithAnErrorUnderAMemoryCap) {
  // Each asks for about 64 GB of pages in 64 MB pieces from a few bytes a
  // page: the preview holds one page at a time and stops after the first.
  const std::string pcl = Write("raster-starts.prn", test::RepeatedRasterStarts(1000));
  const std::string star = Write("paper-feeds.prn", test::RepeatedStarSkips(1000));
  // Enough for several 64 MB pages but far from a thousand, so a preview that kept them all would
  // run out.
  constexpr rlim_t kHeadroom = 768u << 20;
  for (const std::string& stream : {pcl, star}) {
    SCOPED_TRACE(stream);
    // Requires a normal exit with status 1: a child ended by a signal, as abort does, fails even
    // if it printed the message.
    EXPECT_EXIT(PreviewWithin(kHeadroom, {stream, "-o", (dir_ / "page.png").string()}), testing::ExitedWithCode(1),
                "MB of page bitmaps.*the rest is not decoded");
  }
}

TEST_F(PreviewTest, RunningOutOfMemoryIsAnErrorNotAnAbort) {
  if (quillory::test::kAddressSanitizer) GTEST_SKIP() << "an address-space cap cannot be set under AddressSanitizer";
  // Not even one 64 MB page fits.
  const std::string pcl = Write("raster-starts.prn", test::RepeatedRasterStarts(3));
  // The 16 MB of headroom is a quarter of what the first page asks for, and the message must still
  // name the stream.
  EXPECT_EXIT(PreviewWithin(16u << 20, {pcl}), testing::ExitedWithCode(1),
              "not enough memory to preview .*raster-starts.prn");
}

TEST_F(PreviewTest, OneilPageCutShortByABrokenLine) {
  // A page opened, then a graphics line with a run of 0 bytes: the page is
  // empty and the stream damaged.
  const std::string stream = Write("broken.bin", Bytes({0x1B, 0x45, 0x5A, 0x7B, 0x42, 0x41, 0x43, 0x4B, 0x3A, 0x31, 0x7D,
                                                        0x1B, 0x42, 0x47, 0x00, 0x00}));
  // The damage gives status 1, yet the page opened before it is still written.
  EXPECT_EQ(Run({stream}), 1);
  EXPECT_NE(err_.str().find("run of 0 bytes"), std::string::npos) << err_.str();
  EXPECT_EQ(ReadDots(dir_ / "broken.png").size(), 1u);  // the empty page: one white line
}

}  // namespace
}  // namespace quillory::decode
