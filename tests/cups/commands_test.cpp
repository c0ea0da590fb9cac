// `quillory cups-ppd` and `quillory cups-add` as a user meets them: their
// help, and every mistake refused with what was wrong (before any queue is
// touched). Adding queues that print is tested with a scheduler.
#include "tests/cups/cups_test_support.h"
#include "tests/support/program_run.h"

#include <gtest/gtest.h>

using namespace quillory::test;

namespace {

// The exit statuses tell mistakes apart: 2 for a command line that is incomplete, 1 for a
// well-formed request that could not be carried out, such as an unknown driver or an unwritable
// file.
TEST(CupsCommands, CupsPpdExplainsItselfAndNamesWhatIsWrong) {
  ProgramRun help = RunProgram(QuilloryProgram(), {"cups-ppd", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("usage: quillory cups-ppd DRIVER"), std::string::npos);
  ProgramRun none = RunProgram(QuilloryProgram(), {"cups-ppd"});
  EXPECT_EQ(none.status, 2);
  EXPECT_NE(none.errors.find("name one printer driver"), std::string::npos);
  ProgramRun unknown = RunProgram(QuilloryProgram(), {"cups-ppd", "drv-nonexistent"});
  EXPECT_EQ(unknown.status, 1);
  EXPECT_NE(unknown.errors.find("\"drv-nonexistent\" cannot be loaded; the drivers here: "), std::string::npos)
      << unknown.errors;
  EXPECT_NE(unknown.errors.find("drv-star-tsp"), std::string::npos) << unknown.errors;
  ProgramRun toStdout = RunProgram(QuilloryProgram(), {"cups-ppd", "drv-star-tsp"});
  EXPECT_EQ(toStdout.status, 0);
  // The PPD must start at the first byte of standard output, since any message before it would
  // spoil a redirected file.
  EXPECT_EQ(toStdout.output.rfind("*PPD-Adobe: \"4.3\"\n", 0), 0u);
  // The driver is a good one, so the folder is the only thing that can fail.
  ProgramRun unwritable = RunProgram(QuilloryProgram(), {"cups-ppd", "drv-star-tsp", "-o", "/no/such/folder/x.ppd"});
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_NE(unwritable.errors.find("cannot write /no/such/folder/x.ppd: No such file or directory"), std::string::npos) << unwritable.errors;
}

TEST(CupsCommands, CupsAddRefusesMistakesWithTheReason) {
  // A scheduler address where none listens: nothing may get as far as it,
  // except the last case, which lpadmin itself fails.
  const std::vector<std::string> nowhere = {"CUPS_SERVER=127.0.0.1:9", "HOME=/nonexistent"};
  // One command line after "cups-add", the exit status it must give and a piece of text it must
  // print.
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* message;
  };
  // Mistakes are made one at a time so that the message can be traced to its cause: the --paper
  // case, for example, is the complete command of the last case plus a paper the driver does not
  // offer. Status 2 marks arguments refused as written, status 1 those that fail against the
  // driver or the scheduler.
  const Case cases[] = {
      {{"--help"}, 0, "usage: quillory cups-add NAME --driver DRIVER --uri URI"},
      {{}, 2, "name the queue to add"},
      {{"Bad Name", "--driver", "drv-star-tsp", "--uri", "socket://h:9100"}, 2, "a queue name is up to 127"},
      {{"Q", "--uri", "socket://h:9100"}, 2, "--driver is required"},
      {{"Q", "--driver", "drv-star-tsp"}, 2, "--uri is required"},
      {{"Q", "--driver", "drv-star-tsp", "--uri", "quillory://tcp/h"}, 2, "the port is missing"},
      {{"Q", "--driver", "drv-star-tsp", "--uri", "not a uri"}, 2, "is not a device URI"},
      {{"Q", "--driver", "drv-star-tsp", "--uri", "socket://h:9100", "--error-policy", "ignore"},
       2,
       "the error policy is"},
      {{"Q", "--driver", "drv-none", "--uri", "socket://h:9100"}, 1, "\"drv-none\" cannot be loaded; the drivers here"},
      {{"Q", "--driver", "drv-lineprinter", "--uri", "socket://h:9100"}, 1, "cannot print bitmaps"},
      {{"Q", "--driver", "drv-star-tsp", "--uri", "socket://h:9100", "--paper", "A4"},
       1,
       "drv-star-tsp has no paper \"A4\"; it offers \"80mm x Cont. Feed\", \"58mm x Cont. Feed\""},
      {{"Q", "--driver", "drv-star-tsp", "--uri", "socket://h:9100", "--margin", "3"},
       1,
       "drv-star-tsp has no margin \"3\"; it offers 0, 0.25, 0.5, 0.75, 1"},
      {{"Q", "--driver", "drv-star-tsp", "--uri", "socket://h:9100"},
       1,
       "lpadmin failed (exit status 1): is the CUPS scheduler at 127.0.0.1:9 running"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = {QuilloryProgram(), "cups-add"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    // The cases have no names, so a failure is labelled with its arguments.
    SCOPED_TRACE(::testing::PrintToString(c.args));
    ProgramRun run = RunProgram(argv, nowhere);
    EXPECT_EQ(run.status, c.status) << run.output << run.errors;
    // Help goes to standard output and errors to standard error; searching both joined lets one
    // table hold either kind.
    EXPECT_NE((run.output + run.errors).find(c.message), std::string::npos) << run.output << run.errors;
  }
}

} // namespace
