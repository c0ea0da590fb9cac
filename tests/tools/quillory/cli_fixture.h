#pragma once
// Running `quillory` in a private device root, and reading back what a
// printer on the file port received.
#include "tests/support/test_support.h"
#include "tests/tools/quillory/quillory_program.h"
#include "tools/decoders/pcl_decoder.h"

#include <filesystem>
#include <string>
#include <vector>

namespace quillory::test {

class CommandLine : public ::testing::Test {
protected:
  // A file in the device root with these bytes; its path.
  std::string File(const std::string& name, const std::string& bytes) {
    root_.WriteFile(name, bytes);
    return root_.File(name).string();
  }
  // Sets up the printer; fails the test when set-up fails.
  void SetUpPrinter(const std::vector<std::string>& args) {
    std::vector<std::string> all{"setup"};
    all.insert(all.end(), args.begin(), args.end());
    const ProgramRun run = Quillory(all);
    ASSERT_EQ(run.status, 0) << run.errors;
  }
  // The pages of the PCL stream the file port received.
  std::vector<decode::PageImage> PclPages() {
    decode::DecodeResult decoded = decode::DecodePcl(root_.ReadFile("Testout.txt"));
    EXPECT_TRUE(decoded.ok()) << decoded.error;
    return decoded.pages;
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(root_.File(name)); }

  DeviceRoot root_;
};

} // namespace quillory::test
