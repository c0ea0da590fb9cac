// The plug-in with the commands that need the server client, the cipher,
// the automation server's registration or CUPS.
#include "tools/quillory/more_commands.h"

#include "tools/quillory/accounts_command.h"
#include "tools/quillory/convert_command.h"
#include "tools/quillory/cups_add_command.h"
#include "tools/quillory/cups_ppd_command.h"
#include "tools/quillory/mail_command.h"
#include "tools/quillory/register_command.h"
#include "tools/quillory/users_command.h"

#include <string_view>

// The C linkage and default visibility keep the plain name QyRunMoreCommand in the library's
// symbol table, where the program looks it up.
extern "C" __attribute__((visibility("default"))) int QyRunMoreCommand(const char* name, int argc, char** argv) {
  struct Command {
    std::string_view name;
    int (*run)(int argc, char** argv);
  };
  // These names must match the rows without a function in main.cpp's table.
  static const Command kCommands[] = {
      {"convert", quillory::cli::RunConvert},   {"users", quillory::cli::RunUsers},
      {"accounts", quillory::cli::RunAccounts}, {"register", quillory::cli::RunRegister},
      {"cups-ppd", quillory::cli::RunCupsPpd},  {"cups-add", quillory::cli::RunCupsAdd},
      {"mail", quillory::cli::RunMail},
  };
  // Tested before the loop, because comparing a string_view with a null pointer would read through
  // it.
  if (!name) return -1;
  for (const Command& command : kCommands)
    if (command.name == name) return command.run(argc, argv);
  // Tells the caller the name is unknown, apart from the commands' own exit statuses.
  return -1;
}
