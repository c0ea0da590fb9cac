// Pages handed out one at a time, and the bounds on what one stream may
// cost: however many pages a short stream describes, decoding stops at the
// total limits with an error instead of exhausting memory.
#include "tools/decoders/oneil_decoder.h"
#include "tools/decoders/panasonic_decoder.h"
#include "tools/decoders/stream_language.h"

#include "tests/tools/decoders/sample_streams.h"
#include "tests/tools/decoders/stream_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quillory::decode {
namespace {

using test::Bytes;
using test::Esc;
using test::Repeat;

struct SunkPages {
  std::vector<PageImage> pages;
  std::vector<std::size_t> indexes;
  PageSink Sink() {
    return [this](std::size_t index, PageImage&& page) {
      indexes.push_back(index);
      pages.push_back(std::move(page));
    };
  }
};

TEST(DecodeLimits, EverySampleGivesTheSamePagesThroughASink) {
  for (const test::SampleStream& sample : test::SampleStreams()) {
    SCOPED_TRACE(sample.name);
    EXPECT_EQ(DetectLanguage(sample.bytes), sample.language);
    const DecodeResult kept = DecodeStream(sample.bytes, sample.language);
    ASSERT_TRUE(kept.ok()) << kept.error;
    ASSERT_FALSE(kept.pages.empty());
    EXPECT_EQ(kept.pageCount, kept.pages.size());

    SunkPages sunk;
    const DecodeResult streamed = DecodeStream(sample.bytes, sample.language, sunk.Sink());
    ASSERT_TRUE(streamed.ok()) << streamed.error;
    EXPECT_TRUE(streamed.pages.empty());
    EXPECT_EQ(streamed.pageCount, kept.pages.size());
    ASSERT_EQ(sunk.pages.size(), kept.pages.size());
    for (std::size_t i = 0; i < sunk.pages.size(); ++i) {
      EXPECT_EQ(sunk.indexes[i], i);
      EXPECT_EQ(sunk.pages[i].width, kept.pages[i].width);
      EXPECT_EQ(sunk.pages[i].height, kept.pages[i].height);
      EXPECT_EQ(sunk.pages[i].bits, kept.pages[i].bits) << "page " << i;
    }
  }
}

TEST(DecodeLimits, APageReachesTheSinkBeforeTheNextIsDecoded) {
  // The second page is damaged: the first has already been handed out, the
  // second not yet when the decoder meets the damage.
  const std::string page = Esc("*r8S") + Esc("*r1T") + Esc("*r1A") + Esc("*b1W") + Bytes({0x81}) + Esc("*rC") + Esc("E");
  std::size_t pagesAtDamage = 0;
  SunkPages sunk;
  const DecodeResult result = DecodeStream(page + Esc("*r8S") + Esc("*r1T") + Esc("*r1A") + Esc("*b9W"),
                                           StreamLanguage::kPcl, [&](std::size_t index, PageImage&& p) {
                                             pagesAtDamage = sunk.pages.size();
                                             sunk.Sink()(index, std::move(p));
                                           });
  EXPECT_FALSE(result.ok());
  ASSERT_EQ(sunk.pages.size(), 2u);  // the damaged page is still shown
  EXPECT_EQ(pagesAtDamage, 1u);
  EXPECT_TRUE(sunk.pages[0].Dot(0, 0));
  EXPECT_TRUE(sunk.pages[0].Dot(7, 0));
}

TEST(DecodeLimits, AShortStreamAskingForHugePagesStopsAfterItsFirstPage) {
  // 28 KB asking for 1000 pages of 64 MB each: far more page than bytes, so
  // the decoding stops once the first page is out. (The preview test runs
  // this and a Star stream of the same kind end to end.)
  const std::string stream = test::RepeatedRasterStarts(1000);
  std::size_t pages = 0, bytes = 0;
  const DecodeResult result = DecodeStream(stream, StreamLanguage::kPcl, [&](std::size_t, PageImage&& page) {
    ++pages;
    bytes += page.bits.size();
  });
  EXPECT_FALSE(result.ok());
  EXPECT_NE(result.error.find("MB of page bitmaps"), std::string::npos) << result.error;
  EXPECT_TRUE(result.LimitReached());
  EXPECT_EQ(pages, 1u);
  EXPECT_GT(bytes, kMaxPageBytes / 2);  // the page handed out is the large page asked for
  EXPECT_EQ(result.totalPageBytes, bytes);
  EXPECT_LE(bytes, PageBytesAllowedBy(stream.size()));
}

TEST(DecodeLimits, ALongJobGoesThroughASinkPastTheBitmapsThatMayBeHeldAtOnce) {
  // 560 Letter pages at 300 dpi, 990 KB of bitmap each: more in all than the
  // 512 MB that may be held at once. A dot is sent every 16 rows. Through a
  // sink one page is held at a time, so the whole job decodes.
  std::string page = Esc("*r2400S") + Esc("*r3300T") + Esc("*r1A") + Esc("*b1M");
  for (int row = 0; row < 3300; row += 16) {
    page += Esc("*b6W") + Bytes({0x00, 0x80, 0xFF, 0x00, 0x2A, 0x00});  // 1 + 256 + 43 bytes
    if (row + 16 < 3300) page += Esc("*b15Y");
  }
  page += Esc("*rC") + Esc("E");
  const std::string job = Repeat(page, 560);
  std::size_t pages = 0;
  bool inked = true;
  const DecodeResult streamed = DecodeStream(job, StreamLanguage::kPcl, [&](std::size_t, PageImage&& p) {
    ++pages;
    inked = inked && p.Dot(0, 3296) && !p.Dot(1, 3296);
  });
  EXPECT_TRUE(streamed.ok()) << streamed.error;
  EXPECT_EQ(pages, 560u);
  EXPECT_TRUE(inked);
  EXPECT_GT(streamed.totalPageBytes, kMaxHeldPageBytes);
  EXPECT_EQ(streamed.heldPageBytes, 0u);
}

TEST(DecodeLimits, EveryLanguageStopsAtThePageCount) {
  const int many = static_cast<int>(kMaxPages) + 5;
  std::string panasonic = test::kPanasonicHandshake;
  for (int i = 0; i < many; ++i) panasonic += test::LinePacket(i % 255 + 1, 0x8000);
  struct Case {
    const char* name;
    StreamLanguage language;
    std::string stream;
  };
  const Case cases[] = {
      {"PCL", StreamLanguage::kPcl, Repeat(Esc("*r1S") + Esc("*r1T") + Esc("*r1A") + Esc("*rC") + Esc("E"), many)},
      {"Star", StreamLanguage::kStar, Esc("*rA") + Repeat(Bytes({0x1B, 0x0C, 0x04}), many)},
      {"O'Neil", StreamLanguage::kOneil4t, Repeat(Esc("EZ{BACK:1}"), many)},
      {"Panasonic", StreamLanguage::kPanasonic, panasonic},
      {"O'Neil 8i", StreamLanguage::kOneil8i, Esc("@") + Repeat("\x0C", many)},
      {"Paxar", StreamLanguage::kPaxar, Bytes({0x18}) + Repeat("X\x0C", many)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::size_t pages = 0;
    const DecodeResult result = DecodeStream(c.stream, c.language, [&](std::size_t, PageImage&&) { ++pages; });
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.error.find("more than " + std::to_string(kMaxPages) + " pages"), std::string::npos)
        << result.error;
    EXPECT_EQ(pages, kMaxPages);
    EXPECT_TRUE(result.pages.empty());
  }
}

TEST(DecodeLimits, APageHeldWhileItIsBuiltStaysWithinOnePage) {
  // O'Neil: blank lines fed without end; Panasonic: blocks as tall as a line
  // index reaches, one after another between barcodes.
  std::string panasonic = test::kPanasonicHandshake;
  int sequence = 1;
  auto next = [&] {
    const int s = sequence;
    sequence = sequence % 255 + 1;
    return s;
  };
  for (int block = 0; block < 60; ++block) {
    panasonic += test::LinePacket(next(), 0xFFEB);
    panasonic += test::Packet(next(), "PB", test::Parameters(2, 1, 2, 6, 254, 1, 5));
    panasonic += test::Packet(next(), "PT", "*123*");
  }
  struct Case {
    const char* name;
    StreamLanguage language;
    std::string stream;
    const char* message;
  };
  const Case cases[] = {
      {"O'Neil", StreamLanguage::kOneil2t, Repeat("A" + Bytes({0xFF}), 6000), "page too long"},
      {"Panasonic", StreamLanguage::kPanasonic, panasonic, "page too large"},
      // The paper feed the O'Neil 8i, Paxar and Panasonic native decoders
      // share: line feeds without end.
      {"O'Neil 8i", StreamLanguage::kOneil8i, Esc("@") + Repeat("\n", 14000), "longer than a preview can hold"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::size_t largest = 0;
    const DecodeResult result = DecodeStream(c.stream, c.language, [&](std::size_t, PageImage&& page) {
      largest = std::max(largest, page.bits.size());
    });
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.error.find(c.message), std::string::npos) << result.error;
    EXPECT_LE(largest, kMaxPageBytes);
  }
}

TEST(DecodeLimits, CommandsAreKeptUpToTheirLimitAndCountedBeyond) {
  const DecodeResult result = DecodeStream(Repeat(Esc("E"), static_cast<int>(kMaxCommands) + 7), StreamLanguage::kPcl);
  EXPECT_TRUE(result.ok()) << result.error;
  EXPECT_EQ(result.commands.size(), kMaxCommands);
  EXPECT_EQ(result.droppedCommands, 7u);
}

}  // namespace
}  // namespace quillory::decode
