// The print options in the profile, the renderer's preferences and the
// sheet list's text.
#include "tests/support/test_support.h"
#include "tovaro/core/document_printing.h"
#include "tovaro/core/print_options.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace quillory::tovaro {
namespace {

// Checks the print options as they are saved and loaded, as the flag bytes handed to the renderer,
// and the text that describes a sheet in a list. Bytes copies the flags into a std::array, which
// can be compared whole where a plain array cannot. The first test depends on its order: defaults
// are read before anything is saved, and the single key is overwritten last.
std::array<int, 8> Bytes(const PrintPrefsType& prefs) {
  std::array<int, 8> bytes{};
  for (int i = 0; i < 8; ++i) bytes[static_cast<size_t>(i)] = prefs.flags[i];
  return bytes;
}

TEST(PrintOptionsTest, DefaultsThenWhatWasSaved) {
  test::DeviceRoot root;
  const SpreadsheetOptions sheet = LoadSpreadsheetOptions();
  EXPECT_TRUE(sheet.pageHeader);
  EXPECT_TRUE(sheet.gridlines);
  EXPECT_FALSE(sheet.landscape);
  const DocumentOptions doc = LoadDocumentOptions();
  EXPECT_TRUE(doc.fileName);
  EXPECT_TRUE(doc.pageNumbers);

  // The header goes off and landscape on, both against their defaults, while gridlines stay as
  // they were.
  ASSERT_TRUE(SaveSpreadsheetOptions({false, true, true}));
  ASSERT_TRUE(SaveDocumentOptions({false, true}));
  const SpreadsheetOptions sheet2 = LoadSpreadsheetOptions();
  EXPECT_FALSE(sheet2.pageHeader);
  EXPECT_TRUE(sheet2.gridlines);
  EXPECT_TRUE(sheet2.landscape);
  EXPECT_FALSE(LoadDocumentOptions().fileName);
  EXPECT_TRUE(LoadDocumentOptions().pageNumbers);
  // The fallback of -1 would show a key that was never written, so 1 and 0 prove the value is
  // stored under this name.
  EXPECT_EQ(GetProfileInt("Corvale Software Tovaro", "SS Print Landscape", -1), 1);
  EXPECT_EQ(GetProfileInt("Corvale Software Tovaro", "Doc Print File Name", -1), 0);

  // One key written alone changes only that option.
  ASSERT_TRUE(WriteProfileInt("Corvale Software Tovaro", "SS Print Gridlines", 0));
  EXPECT_FALSE(LoadSpreadsheetOptions().gridlines);
}

TEST(PrintOptionsTest, PreferenceBytes) {
  // Landscape alone sets byte 3; header and gridlines together set bytes 0 and 2.
  EXPECT_EQ(Bytes(SpreadsheetPrefs({false, false, true})), (std::array<int, 8>{0, 0, 0, 1, 0, 0, 0, 0}));
  EXPECT_EQ(Bytes(SpreadsheetPrefs({true, true, false})), (std::array<int, 8>{1, 0, 1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Bytes(DocumentPrefs({true, false})), (std::array<int, 8>{1, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Bytes(DocumentPrefs({false, true})), (std::array<int, 8>{0, 1, 0, 0, 0, 0, 0, 0}));
}

SheetInfoType Sheet(const std::u16string& name, int rows, int columns) {
  SheetInfoType sheet{};
  // Copies at most 64 units of two bytes. The struct starts zeroed, so a shorter name ends in a
  // zero and one of 64 units has none.
  std::memcpy(sheet.name, name.data(), std::min<size_t>(name.size(), 64) * 2);
  sheet.rowCount = rows;
  sheet.columnCount = columns;
  return sheet;
}

TEST(SheetEntryTest, NamePaddedToSeventeenThenRowsAndColumns) {
  EXPECT_EQ(SheetEntryText(Sheet(u"Budget", 120, 8)), "Budget              120   8");
  EXPECT_EQ(SheetEntryText(Sheet(u"Notes", 3, 1)), "Notes                 3   1");
  // The name has 19 units, so it is neither padded nor cut, and 1000 outgrows its three places and
  // pushes the rest right. "Budget" instead gets 11 spaces to reach 17, then a gap of three before
  // 120.
  EXPECT_EQ(SheetEntryText(Sheet(u"A name of twenty ch", 1000, 12)), "A name of twenty ch   1000  12");
  EXPECT_EQ(SheetEntryText(Sheet(u"Caf\u00e9", 1, 1)), "Caf\u00e9                  1   1");
  // A name that fills all 64 units without an end stays within them.
  const std::string full = SheetEntryText(Sheet(std::u16string(64, u'z'), 1, 1));
  std::string expected(64, 'z');
  expected += "     1   1";
  EXPECT_EQ(full, expected);
}

} // namespace
} // namespace quillory::tovaro
