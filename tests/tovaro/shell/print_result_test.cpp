// The result messages and the box that shows them.
#include "platform/text.h"
#include "tests/support/test_support.h"
#include "tovaro/core/print_result.h"

#include <gtest/gtest.h>

namespace quillory::tovaro {
namespace {

// Compares the text from PrintResultMessage with the box ShowPrintResult opens for the same code,
// caught by a MessageBoxRecorder. The table mixes codes that have their own wording with 2, 7, 106
// and -4, which fall back to the bare number. Success is tested apart, since it has an empty
// message and opens no box.
TEST(PrintResultTest, EveryResultHasItsMessage) {
  const std::pair<int, std::string> cases[] = {
      {1, "Could not open file"},
      {3, "A Printer connection error occurred.\n\nCheck that the printer is turned on and loaded with paper.\n\n"
          "Please Try again."},
      {5, "Unsupported file type"},
      {8, "No Data to print."},
      {100, "Printer is offline"},
      {101, "Print is out of paper."},
      {102, "Printer has a paper jam"},
      {103, "Printer cover is open"},
      {104, "Printer has timed out"},
      {105, "Print job was cancelled"},
      {2, "Error occurred: 2"},
      {7, "Error occurred: 7"},
      {106, "Error occurred: 106"},
      {-4, "Error occurred: -4"},
  };
  for (const auto& [code, message] : cases) {
    EXPECT_EQ(ToUtf8(PrintResultMessage(code)), message) << code;
    test::MessageBoxRecorder boxes;
    ShowPrintResult(code);
    // The recorder is new for each code, so the count is one; asserting it first keeps the index
    // below in range.
    ASSERT_EQ(boxes.boxes().size(), 1u) << code;
    EXPECT_EQ(boxes.boxes()[0].title, "Quillory");
    EXPECT_EQ(boxes.boxes()[0].text, message);
  }
}

TEST(PrintResultTest, SuccessShowsNothing) {
  test::MessageBoxRecorder boxes;
  EXPECT_TRUE(PrintResultMessage(0).empty());
  ShowPrintResult(0);
  EXPECT_TRUE(boxes.boxes().empty());
}

} // namespace
} // namespace quillory::tovaro
