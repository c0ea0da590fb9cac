// The command line's conventions, the same in every command: --help and
// `quillory help` on standard output with status 0, usage errors on standard
// error with their reason and status 2, --opt=value as well as --opt value,
// --version.
#include "tests/support/program_run.h"
#include "tests/support/test_support.h"

using namespace quillory::test;

namespace {

// Names the stream a case expects its text on. The loop turns it into two references, one to
// search and one that has to be empty.
enum class Stream { Out, Err };

// One run of the program: the arguments after the program name and what must come back.
struct Case {
  std::vector<std::string> args;
  int status;
  Stream stream; // where the text went; the other stream stays empty
  // Searched for as a part of the output, so "quillory 0." matches whatever follows the 0.
  const char* text;
};

// All cases share one device root that is not reset between them, so the two checks at the end
// cover every run at once.
TEST(CommandLineConventions, EveryCommandAnswersAsUnixUsersExpect) {
  DeviceRoot root;
  // A real file, so that a case which names it fails on its option or value and not on a missing
  // document.
  root.WriteFile("doc.txt", "text\n");
  const std::string doc = root.File("doc.txt").string();
  // Asking for help gives status 0 on standard output, while giving no command at all prints the
  // same usage line on standard error with status 2. In "-nx" the value x is joined to the short
  // option, and the error speaks of --copies, the long name. Rows with two arguments in conflict,
  // such as --show with --driver, use values that are accepted elsewhere.
  const Case cases[] = {
      {{"--version"}, 0, Stream::Out, "quillory 0."},
      {{"--help"}, 0, Stream::Out, "usage: quillory COMMAND"},
      {{"help"}, 0, Stream::Out, "Commands:"},
      {{"help", "print"}, 0, Stream::Out, "usage: quillory print"},
      {{"help", "simulate"}, 0, Stream::Out, "usage: quillory simulate NAME"},
      {{"help", "nothing"}, 2, Stream::Err, "unknown command \"nothing\""},
      {{}, 2, Stream::Err, "usage: quillory COMMAND"},
      {{"bogus"}, 2, Stream::Err, "unknown command \"bogus\""},

      {{"setup", "--help"}, 0, Stream::Out, "usage: quillory setup"},
      {{"print", "--help"}, 0, Stream::Out, "usage: quillory print"},
      {{"print", "-h"}, 0, Stream::Out, "--no-preview"},
      {{"preview", "--help"}, 0, Stream::Out, "usage: quillory preview"},
      {{"simulate", "--help"}, 0, Stream::Out, "panasonic"},
      {{"simulate", "panasonic", "--help"}, 0, Stream::Out, "usage: quillory simulate panasonic"},
      {{"simulate", "brother", "--help"}, 0, Stream::Out, "usage: quillory simulate brother"},
      {{"convert", "--help"}, 0, Stream::Out, "usage: quillory convert"},
      {{"users", "--help"}, 0, Stream::Out, "usage: quillory users"},
      {{"register", "--help"}, 0, Stream::Out, "usage: quillory register"},

      {{"setup", "--bogus"}, 2, Stream::Err, "quillory setup: unknown option --bogus"},
      {{"print", "--bogus", doc}, 2, Stream::Err, "quillory print: unknown option --bogus"},
      {{"preview", "--bogus", doc}, 2, Stream::Err, "quillory preview: unknown option --bogus"},
      {{"simulate", "--bogus"}, 2, Stream::Err, "unknown printer \"--bogus\""},
      {{"simulate", "panasonic", "--bogus"}, 2, Stream::Err, "quillory simulate panasonic: unknown option --bogus"},
      {{"simulate", "brother", "--bogus"}, 2, Stream::Err, "quillory simulate brother: unknown option --bogus"},
      {{"convert", "--bogus", doc}, 2, Stream::Err, "quillory convert: unknown option --bogus"},
      {{"users", "--bogus"}, 2, Stream::Err, "quillory users: unknown option --bogus"},
      {{"register", "--bogus"}, 2, Stream::Err, "quillory register: unknown option --bogus"},
      {{"simulate"}, 2, Stream::Err, "name the printer"},

      {{"print"}, 2, Stream::Err, "name at least one file"},
      {{"print", "--copies=0", doc}, 2, Stream::Err, "--copies takes a whole number from 1 to 999, not \"0\""},
      {{"print", "-n"}, 2, Stream::Err, "option -n needs a value"},
      {{"print", "-nx", doc}, 2, Stream::Err, "--copies takes a whole number"},
      {{"print", "--size=3", doc}, 2, Stream::Err, "--size takes a whole number from 4 to 144"},
      {{"print", "--width=10", doc}, 2, Stream::Err, "give both --width and --height"},
      {{"print", "--halftone=sepia", doc}, 2, Stream::Err, "--halftone takes dither, threshold or none"},
      {{"print", "--no-preview=yes", doc}, 2, Stream::Err, "option --no-preview takes no value"},
      {{"print", "-", "-"}, 2, Stream::Err, "standard input (\"-\") can be read once"},
      {{"setup", "--driver=drv-pcl", "--port-type=9"}, 2, Stream::Err, "the port type must be a number from 0 to 5"},
      {{"setup", "--driver", "drv-pcl", "--port", "http"}, 2, Stream::Err, "--port takes a TCP port"},
      {{"setup", "--show", "--driver", "drv-pcl"}, 2, Stream::Err, "--show does not go with"},
      {{"setup", "extra"}, 2, Stream::Err, "unexpected argument \"extra\""},
      {{"preview"}, 2, Stream::Err, "name the stream"},
      {{"preview", doc, doc}, 2, Stream::Err, "name one stream"},
      {{"preview", doc, "--language=postscript"}, 2, Stream::Err, "unknown language \"postscript\""},
      {{"simulate", "panasonic", "--port=70000"}, 2, Stream::Err, "--port takes a TCP port from 0 to 65535"},
      {{"simulate", "panasonic", "--reply", "1=shout"}, 2, Stream::Err, "--reply takes N=KIND"},
  };
  for (const Case& c : cases) {
    std::string shown;
    // Joins the arguments so that a failure names the command line that caused it; without this,
    // rows would be hard to tell apart.
    for (const auto& a : c.args) shown += a + " ";
    SCOPED_TRACE("quillory " + shown);
    const ProgramRun run = RunProgram(BuiltProgram("quillory"), c.args);
    // Both streams are printed on a mismatch, since text that went to the wrong one is often the
    // explanation.
    EXPECT_EQ(run.status, c.status) << run.output << run.errors;
    // `where` is searched for the text and `other` must be exactly empty, so output split over
    // both streams fails even when the expected words are found.
    const std::string& where = c.stream == Stream::Out ? run.output : run.errors;
    const std::string& other = c.stream == Stream::Out ? run.errors : run.output;
    EXPECT_NE(where.find(c.text), std::string::npos) << where;
    EXPECT_EQ(other, "");
    // The size test has to come first, because the row without arguments has no args[0]. That row,
    // the unknown command and the unknown help topic are left out: their errors are not required
    // to mention --help.
    if (c.status == 2 && c.args.size() > 0 && c.args[0] != "help" && c.args[0] != "bogus") {
      EXPECT_NE(run.errors.find("--help"), std::string::npos) << "a usage error points at --help: " << run.errors;
    }
  }
  // Nothing above wrote a configuration or printed.
  EXPECT_FALSE(std::filesystem::exists(root.File("prnt.cfg")));
  // Testout.txt is where the file port writes. Several refused print commands name a readable
  // document, so a command that printed before it had checked all its options would leave this
  // file behind.
  EXPECT_FALSE(std::filesystem::exists(root.File("Testout.txt")));
}

} // namespace
