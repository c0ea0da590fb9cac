/*
 * Feeds hand-built sheet streams to the decoder, both whole through DecodeMw140 and piecemeal
 * through Mw140StreamReader. The tests check that mirrored lines come out the right way round,
 * that the size of the pieces changes neither sheets nor events, and that sheets taken early are
 * not given again. The reader is used in the order Feed, optionally TakeSheets, then Finish, which
 * returns what has not been taken. A last table pairs damaged streams with the error and number of
 * sheets expected.
 */
#include "tools/decoders/mw140_decoder.h"

#include "tests/tools/decoders/stream_bytes.h"

#include <gtest/gtest.h>

namespace quillory::decode {
namespace {

using test::Bytes;
using test::Repeat;

// ESC @ initialises and M 02 sets the compression mode; a line sent before the mode is a fault, as
// the last test shows.
const std::string kStart = Bytes({0x1B, 0x40, 0x4D, 0x02});

// The count is low byte first and covers just the packed bytes, not the G or itself.
std::string Line(const std::string& packBits) {
  return "G" + Bytes({static_cast<int>(packBits.size() & 0xFF), static_cast<int>(packBits.size() >> 8)}) + packBits;
}

// A blank sheet and one with known lines, as the driver sends them: the
// lines come mirrored and are turned back as the sheet looks.
TEST(Mw140Decoder, SheetsAreTurnedBackAsTheyLook) {
  const std::string stream = kStart + Repeat("Z", 1160) + "\x0C" +                         //
                             Line(Bytes({0x9C, 0x00, 0x00, 0x01})) +                       // dot 0
                             Line(Bytes({0x9E, 0x00, 0x01, 0xC0, 0x40, 0x00, 0x80})) +     // 01 02 03
                             "Z" + Line(Bytes({0x9B, 0xFF})) + "\x0C";
  const DecodeResult result = DecodeMw140(stream);
  ASSERT_TRUE(result.ok()) << result.error << " at " << result.errorOffset;
  ASSERT_EQ(result.pages.size(), 2u);
  for (const PageImage& sheet : result.pages) {
    EXPECT_EQ(sheet.width, 816);
    // The second sheet is sent with four lines only, yet must come out at the full 1160 rows.
    EXPECT_EQ(sheet.height, 1160);
    EXPECT_EQ(sheet.dpi, 300);
  }
  EXPECT_TRUE(result.pages[0].IsBlank());
  const PageImage& sheet = result.pages[1];
  EXPECT_EQ(sheet.InkedRows(), 3);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sheet.Row(0)), 2), Bytes({0x80, 0x00}));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sheet.Row(1)), 4), Bytes({0x01, 0x02, 0x03, 0x00}));
  EXPECT_TRUE(sheet.Dot(0, 3));
  EXPECT_TRUE(sheet.Dot(815, 3));
  ASSERT_GE(result.commands.size(), 4u);
  EXPECT_EQ(result.commands[0].text, "ESC @");
  EXPECT_EQ(result.commands[1].text, "M 02");
}

TEST(Mw140Decoder, ChunksOfAnySizeGiveTheSameSheetsAndEvents) {
  // The literal 0x81 opens the line, so its two set bits, sent as dots 0 and 7, land at 815 and
  // 808 once mirrored.
  const std::string stream = kStart + Line(Bytes({0x00, 0x81, 0x9C, 0x00})) + "Z\x0C" + kStart + "Z\x0C";
  const DecodeResult whole = DecodeMw140(stream);
  ASSERT_TRUE(whole.ok()) << whole.error;
  for (size_t chunk : {1u, 2u, 3u, 7u}) {
    SCOPED_TRACE(chunk);
    Mw140StreamReader reader;
    std::vector<Mw140Event> events;
    // One reader takes all the pieces, so a command cut between two calls must be carried over;
    // substr shortens the last piece.
    for (size_t at = 0; at < stream.size(); at += chunk)
      for (Mw140Event event : reader.Feed(std::string_view(stream).substr(at, chunk))) events.push_back(event);
    EXPECT_EQ(events, (std::vector<Mw140Event>{Mw140Event::kInitialised, Mw140Event::kSheetFed,
                                               Mw140Event::kInitialised, Mw140Event::kSheetFed}));
    const DecodeResult result = reader.Finish();
    ASSERT_TRUE(result.ok()) << result.error;
    ASSERT_EQ(result.pages.size(), 2u);
    EXPECT_EQ(result.pages[0].bits, whole.pages[0].bits);
    EXPECT_TRUE(result.pages[0].Dot(815, 0));
    EXPECT_TRUE(result.pages[0].Dot(808, 0));
  }
}

TEST(Mw140Decoder, SheetsAreHandedOverOnceAndTheCommandsKeepTheirSheetNumbers) {
  Mw140StreamReader reader;
  reader.Feed(kStart + "Z\x0C" + "Z\x0C");
  EXPECT_EQ(reader.TakeSheets().size(), 2u);
  EXPECT_TRUE(reader.TakeSheets().empty());
  reader.Feed(kStart + "Z\x0C");
  const DecodeResult rest = reader.Finish();
  ASSERT_TRUE(rest.ok()) << rest.error;
  EXPECT_EQ(rest.pages.size(), 1u);
  ASSERT_FALSE(rest.commands.empty());
  EXPECT_EQ(rest.commands.back().text, "FF");
  // Page numbers start at 0 and still count the two sheets already taken, so the third sheet is 2.
  EXPECT_EQ(rest.commands.back().page, 2);
}

TEST(Mw140Decoder, FaultsAreReportedWithWhatCameBefore) {
  // A valid line of 101 + 1 bytes. The faulty ones miss that length: 0x9D gives 100 bytes, and
  // 0x9B gives 102 with a literal byte too many after it.
  const std::string dot = Line(Bytes({0x9C, 0x00, 0x00, 0x01}));
  struct Case {
    const char* name;
    std::string stream;
    const char* message;
    size_t pages; // kept, the unfinished one included
  } cases[] = {
      {"line before the mode", Bytes({0x1B, 0x40}) + dot + "\x0C", "before the compression mode", 0},
      {"other compression mode", Bytes({0x1B, 0x40, 0x4D, 0x00}), "compression mode 0", 0},
      {"line too short", kStart + Line(Bytes({0x9D, 0x00})), "expands to 100 bytes instead of 102", 1},
      {"line too long", kStart + Line(Bytes({0x9B, 0x00, 0x00, 0x00})), "more than 102", 1},
      {"literal cut off", kStart + Line(Bytes({0x05, 0x00})), "cut off", 1},
      {"line cut off", kStart + "G" + Bytes({0x04, 0x00, 0x9C}), "ends inside a command", 0},
      {"too many lines", kStart + Repeat("Z", 1161) + "\x0C", "more than 1160 lines", 1},
      {"initialise mid-sheet", kStart + "Z" + Bytes({0x1B, 0x40}), "middle of a sheet", 1},
      {"no form feed", kStart + dot, "FF missing", 1},
      {"unknown byte", kStart + "Z\x0CQ", "unexpected byte 0x51", 1},
      {"unknown escape", Bytes({0x1B, 0x41}), "unknown command ESC 0x41", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DecodeResult result = DecodeMw140(c.stream);
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.error.find(c.message), std::string::npos) << result.error;
    EXPECT_EQ(result.pages.size(), c.pages);
  }
}

}  // namespace
}  // namespace quillory::decode
