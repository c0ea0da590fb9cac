// The device root's face list: a process answers face lookups from it
// without loading fontconfig, and asks fontconfig again when it does not fit
// this machine any more.
#include "tests/support/test_support.h"

#include "tests/support/program_run.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace quillory::test {
namespace {

// The width of "Wide words" as a new process finds the face, or -1.
int WidthInNewProcess(const char* face) {
  const ProgramRun run = RunProgram(BuiltProgram("text-width"), {face});
  return run.status == 0 ? std::atoi(run.output.c_str()) : -1;
}

// True when a new process finding the face maps fontconfig (the dynamic
// loader names every file it maps).
bool NewProcessLoadsFontconfig(const char* face) {
  const ProgramRun run = RunProgram({BuiltProgram("text-width"), face}, {"LD_DEBUG=files"});
  EXPECT_EQ(run.status, 0) << run.errors;
  return run.errors.find("libfontconfig.so") != std::string::npos;
}

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The list with the file that one face name maps to replaced.
std::string WithFile(std::string list, const std::string& face, const std::string& file) {
  const size_t line = list.find("\n" + face + "\tregular\troman\t");
  if (line == std::string::npos) return list;
  const size_t start = line + 1 + face.size() + std::string("\tregular\troman\t").size();
  const size_t end = list.find('\t', start);
  return list.replace(start, end - start, file);
}

TEST(FaceList, LaterProcessesTakeTheirFacesFromTheDeviceRoot) {
  DeviceRoot root;
  const std::filesystem::path listFile = root.File("QYTTemp/font-faces.list");
  const int mono = WidthInNewProcess("Courier New");
  const int serif = WidthInNewProcess("Times New Roman");
  ASSERT_GT(mono, 0);
  ASSERT_GT(serif, 0);
  ASSERT_NE(mono, serif);
  const std::string written = ReadAll(listFile);
  ASSERT_NE(written.find("\nCourier New\tregular\troman\t/"), std::string::npos) << written;
  ASSERT_NE(written.find("\nTimes New Roman\tregular\troman\t/"), std::string::npos) << written;
  EXPECT_EQ(WidthInNewProcess("Courier New"), mono);
  EXPECT_FALSE(NewProcessLoadsFontconfig("Courier New"));
  EXPECT_TRUE(NewProcessLoadsFontconfig("Arial")) << "a face the list does not hold yet";

  // The list is what a later process goes by: point the monospaced face at
  // the serif face's file and the text takes the serif face's width.
  const size_t serifAt = written.find("\nTimes New Roman\tregular\troman\t") + 1;
  const size_t fileAt = written.find('/', serifAt);
  const std::string serifFile = written.substr(fileAt, written.find('\t', fileAt) - fileAt);
  const std::string redirected = WithFile(written, "Courier New", serifFile);
  ASSERT_NE(redirected, written);

  struct Case {
    const char* what;
    std::string list;
    int width;
  };
  std::string otherStamp = redirected;
  otherStamp[otherStamp.find('\n') + 1] ^= 1; // the first digit of the fontconfig state
  for (const Case& c : {Case{"listed", redirected, serif},
                        Case{"written for another fontconfig state", otherStamp, mono},
                        Case{"naming a file that is gone", WithFile(written, "Courier New", "/nonexistent/font.ttf"), mono},
                        Case{"not a face list", "some other file\n" + redirected, mono},
                        Case{"empty", "", mono}}) {
    std::ofstream(listFile, std::ios::trunc) << c.list;
    EXPECT_EQ(WidthInNewProcess("Courier New"), c.width) << c.what;
    // Only the list as written answers without fontconfig.
    std::ofstream(listFile, std::ios::trunc) << c.list;
    EXPECT_EQ(NewProcessLoadsFontconfig("Courier New"), c.width == mono) << c.what;
  }
  // A list that did not answer is written again from fontconfig's answers.
  EXPECT_NE(ReadAll(listFile).find("\nCourier New\tregular\troman\t/"), std::string::npos);
}

} // namespace
} // namespace quillory::test
