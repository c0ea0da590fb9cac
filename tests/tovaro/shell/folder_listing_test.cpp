// The file browser's rows: what is listed, in which order, with which texts.
#include "tests/support/test_support.h"
#include "tovaro/core/folder_listing.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>

namespace quillory::tovaro {
namespace {

namespace fs = std::filesystem;

// Takes the first text of each row, the name; the tests below read the date from texts[1] and the
// size from texts[2].
std::vector<std::string> Names(const std::vector<FileItem>& items) {
  std::vector<std::string> names;
  for (const FileItem& item : items) names.push_back(item.texts[0]);
  return names;
}

// The temporary stream is closed at the end of the statement, so the file has its full size before
// the folder is listed.
void Write(const fs::path& path, size_t size) { std::ofstream(path) << std::string(size, 'x'); }

// Noon keeps an hour of daylight saving from moving the date to a neighbouring day, and tm_isdst
// of -1 lets mktime work out whether it applies. Years count from 1900 and months from 0, so 2006,
// 3, 5 is stored as 106, 2, 5.
std::time_t LocalTime(int year, int month, int day) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = 12;
  t.tm_isdst = -1;
  return std::mktime(&t);
}

class FolderListingTest : public ::testing::Test {
protected:
  // The tests append names directly, as in Folder() + "absent/", so the path has to end in a
  // slash.
  std::string Folder() const { return AsFolder(root_.path().string()); }
  test::DeviceRoot root_;
};

TEST_F(FolderListingTest, ParentFirstThenFoldersThenPrintableFilesByName) {
  Write(root_.File("b.txt"), 10);
  Write(root_.File("A.doc"), 10);
  Write(root_.File("notes.bak"), 10);
  Write(root_.File("report.doc.bak"), 10);
  fs::create_directory(root_.File("Old"));
  fs::create_directory(root_.File(".cache"));
  fs::create_directory(root_.File("x.pdf")); // a folder, whatever its name
  mkfifo(root_.File("pipe.txt").c_str(), 0600); // never listed: opening it would hang
  const auto items = ListFolder(Folder());
  // Left out are .cache, the pipe in spite of its .txt, and both .bak files, as only the last
  // extension counts.
  EXPECT_EQ(Names(items), (std::vector<std::string>{"..", "Old", "x.pdf", "A.doc", "b.txt"}));
  EXPECT_EQ(items[0].kind, kParentItem);
  EXPECT_EQ(items[1].kind, kFolderItem);
  EXPECT_EQ(items[3].kind, kFileItem);
  for (int i : {0, 1, 2}) {
    EXPECT_EQ(items[i].icon, kFolderIcon);
    EXPECT_EQ(items[i].texts[1], " ");
    EXPECT_EQ(items[i].texts[2], " ");
  }
}

TEST_F(FolderListingTest, IconsFollowTheFileKind) {
  // The names run from a to j, so sorting keeps the order of this array and row i + 1 belongs to
  // files[i], row 0 being the parent.
  const std::pair<const char*, uint16_t> files[] = {
      {"a.doc", kWordIcon},          {"b.psw", kWordIcon},         {"c.pxl", kSpreadsheetIcon},
      {"d.ods", kSpreadsheetIcon},   {"e.xlsx", kSpreadsheetIcon}, {"f.xls", kSpreadsheetIcon},
      {"g.csv", kSpreadsheetIcon},   {"h.gnumeric", kSpreadsheetIcon}, {"i.TXT", kTextIcon},
      {"j.pdf", kPdfIcon}};
  for (const auto& [name, icon] : files) Write(root_.File(name), 1);
  Write(root_.File("k.docx"), 1);
  const auto items = ListFolder(Folder());
  // The extra row is the parent; k.docx is not listed. A wrong count stops here, before the loop
  // indexes the rows.
  ASSERT_EQ(items.size(), std::size(files) + 1);
  for (size_t i = 0; i < std::size(files); ++i) {
    EXPECT_EQ(items[i + 1].texts[0], files[i].first);
    EXPECT_EQ(items[i + 1].icon, files[i].second) << files[i].first;
  }
}

TEST_F(FolderListingTest, SizeAndDateTexts) {
  Write(root_.File("two.txt"), 2048);
  Write(root_.File("small.txt"), 999);
  const std::time_t march5 = LocalTime(2006, 3, 5);
  // The file clock may count from another epoch than time_t, so the date is set as a distance from
  // now: a negative number of seconds added to the file clock's present time.
  fs::last_write_time(root_.File("two.txt"),
                      fs::file_time_type::clock::now() +
                          std::chrono::seconds(march5 - std::time(nullptr)));
  const auto items = ListFolder(Folder());
  ASSERT_EQ(Names(items), (std::vector<std::string>{"..", "small.txt", "two.txt"}));
  EXPECT_EQ(items[1].texts[2], "999b");
  EXPECT_EQ(items[2].texts[2], "2k");
  EXPECT_EQ(items[2].texts[1], "3/5/06");

  // Sizes below 1000 are given in bytes. From 1000 on they are divided by 1024 and cut, so 1000
  // gives 0k, and 5368709120 bytes give 5242880k, beyond what 32 bits could hold as bytes.
  const std::pair<uint64_t, const char*> sizes[] = {{0, "0b"}, {999, "999b"}, {1000, "0k"}, {1024, "1k"},
                                                    {2048, "2k"}, {uint64_t{5} << 30, "5242880k"}};
  for (const auto& [size, text] : sizes) EXPECT_EQ(FileSizeText(size), text) << size;
  EXPECT_EQ(FileDateText(LocalTime(2026, 12, 19)), "12/19/26");
  EXPECT_EQ(FileDateText(LocalTime(2000, 1, 2)), "1/2/00");
}

TEST_F(FolderListingTest, TheRootHasNoParentAndAnUnreadableFolderOnlyOne) {
  const auto root = ListFolder("/");
  ASSERT_FALSE(root.empty());
  EXPECT_NE(root[0].kind, kParentItem);
  for (const FileItem& item : root) EXPECT_NE(item.texts[0], "..");

  // A folder that is absent and one that cannot be read look the same: a lone parent row, which
  // still leads back up.
  EXPECT_EQ(Names(ListFolder(Folder() + "absent/")), std::vector<std::string>{".."});
  if (geteuid() != 0) { // root reads any folder
    fs::create_directory(root_.File("locked"));
    Write(root_.File("locked") / "a.txt", 1);
    chmod(root_.File("locked").c_str(), 0);
    EXPECT_EQ(Names(ListFolder(Folder() + "locked/")), std::vector<std::string>{".."});
    // Mode 0 would also keep the folder's content from being deleted, so access is given back.
    chmod(root_.File("locked").c_str(), 0700);
  }
}

TEST(FolderPathsTest, ParentAndChildFolders) {
  // The root is its own parent, and repeated slashes at the end count as one.
  const std::pair<const char*, const char*> parents[] = {
      {"/home/me/Documents/", "/home/me/"}, {"/home/", "/"}, {"/", "/"}, {"/a//", "/"}};
  for (const auto& [folder, parent] : parents) EXPECT_EQ(ParentFolder(folder), parent) << folder;
  EXPECT_EQ(ChildFolder("/home/me/", "Old"), "/home/me/Old/");
  EXPECT_EQ(ChildFolder("/home/me", "Old"), "/home/me/Old/");
  EXPECT_EQ(ChildFolder("/", "tmp"), "/tmp/");
}

} // namespace
} // namespace quillory::tovaro
