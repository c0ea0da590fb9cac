/*
 * Lists the messages of the configured mail stores and prints one of them by its id. The id ties
 * the two commands together: List builds it from store number, folder and key, and Print takes it
 * apart to find the same message again. Both count stores from 1 in the order ConfiguredStores
 * returns them, so an id holds only while that order stays the same. A store must be opened before
 * its messages are listed or read.
 */
#include "tools/quillory/mail_command.h"

#include "interfaces/outlib.h"
#include "platform/text.h"
#include "printer_config/prn_config.h"
#include "tools/command_line/command_line.h"
#include "printer_setup/default_config.h"
#include "tools/quillory/file_port_output.h"
#include "tovaro/core/mail/mail_printer.h"
#include "tovaro/core/mail/mail_stores.h"

#include <clocale>
#include <cstdio>
#include <string>

namespace quillory::cli {

namespace {

using namespace quillory::tovaro::mail;

constexpr const char* kUsage =
    "usage: quillory mail list [--store N] [--folder NAME]\n"
    "       quillory mail print ID\n"
    "  list   the messages of the mail stores, newest first in each folder: one line\n"
    "         per message with its id, folder, date and subject, separated by tabs\n"
    "  print  prints the message with that id (as `list` shows it) on the\n"
    "         configured printer: its headers as a table, then its text\n"
    "Options of list:\n"
    "  --store N      only store N (the number of storeN= in platform.ini)\n"
    "  --folder NAME  only one folder: Inbox, Drafts, Outbox, \"Sent Items\" (or sent),\n"
    "                 Deleted\n"
    "The stores are named in the [mail] section of platform.ini in the device root:\n"
    "  store1=~/Maildir                       a Maildir tree\n"
    "  store2=~/mail                          an mbox file or a folder of mbox files\n"
    "  store3=imaps://ann@mail.example.org    an IMAP account, read-only\n"
    "  store3.passwordfile=~/.config/quillory/mail-password   (readable by you only)\n"
    "  timeout=30                             seconds for each network step\n"
    "Without any, ~/Maildir is read when it exists.\n";

const OptionSpec kListOptions[] = {{"--store", "N"}, {"--folder", "NAME"}};

// One line of text for a tab-separated listing.
std::string Field(const std::u16string& text) {
  std::string out = ToUtf8(text);
  // Replacing single bytes is sound in UTF-8, where no byte of a multi-byte character is below
  // 0x80. A tab or line break left in a subject would split the listing's columns or rows.
  for (char& c : out)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return out;
}

// A null store is for errors that belong to no store, such as having none set up.
void Report(const MailError& error, const MailStore* store) {
  std::string text = ToUtf8(MailErrorText(error, store ? store->DisplayName() : std::u16string()));
  // Folds each blank line into a space, to keep the message compact on a terminal. Every
  // replacement shortens the text, so the loop ends.
  for (size_t at; (at = text.find("\n\n")) != std::string::npos;) text.replace(at, 2, " ");
  std::fprintf(stderr, "quillory mail: %s\n", text.c_str());
}

int List(int argc, char** argv) {
  const auto parsed = ParseArguments("mail list", std::span(argv, static_cast<size_t>(argc)), kListOptions, kUsage);
  if (!parsed.arguments) return parsed.exitStatus;
  if (!parsed.arguments->Positional().empty()) return UsageError("mail list", "list takes no file or id");
  auto stores = ConfiguredStores();
  if (stores.empty()) {
    Report({MailFailure::NoStore, "no mail store is set up: name one as store1= in the [mail] section of platform.ini "
                                  "(see `quillory mail --help`), or keep your mail in ~/Maildir"},
           nullptr);
    return 1;
  }
  // 0 means every store, which is free to use because store numbers start at 1.
  int only = 0;
  if (const auto value = parsed.arguments->Value("--store")) {
    const auto n = ParseInteger(*value, 1, static_cast<long>(stores.size()));
    if (!n) return UsageError("mail list", "--store takes a number from 1 to " + std::to_string(stores.size()));
    only = static_cast<int>(*n);
  }
  std::optional<FolderKind> onlyFolder;
  if (const auto value = parsed.arguments->Value("--folder")) {
    onlyFolder = FolderFromName(*value);
    if (!onlyFolder) return UsageError("mail list", "no folder \"" + *value + "\": Inbox, Drafts, Outbox, Sent Items or Deleted");
  }
  // A store or folder that fails is reported and skipped while the rest are still listed; the exit
  // status then remembers the failure.
  int status = 0;
  for (size_t i = 0; i < stores.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    if (only && number != only) continue;
    MailStore& store = *stores[i];
    MailError error;
    if (!store.Open(&error)) {
      Report(error, &store);
      status = 1;
      continue;
    }
    for (FolderKind folder : kFolderListOrder) {
      if (onlyFolder && folder != *onlyFolder) continue;
      std::vector<MessageEntry> messages;
      if (!store.ListMessages(folder, &messages, &error)) {
        Report(error, &store);
        status = 1;
        continue;
      }
      // Walked backwards to give the newest-first order the usage text promises, which relies on
      // ListMessages returning the oldest first.
      for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
        const std::string id = FormatMessageId({number, folder, it->key});
        std::printf("%s\t%s\t%s\t%s\n", id.c_str(), Field(FolderDisplayName(folder)).c_str(), Field(it->date).c_str(),
                    Field(it->subject).c_str());
      }
    }
  }
  return status;
}

int Print(int argc, char** argv) {
  const auto parsed = ParseArguments("mail print", std::span(argv, static_cast<size_t>(argc)), {}, kUsage);
  if (!parsed.arguments) return parsed.exitStatus;
  if (parsed.arguments->Positional().size() != 1)
    return UsageError("mail print", "give one message id, as `quillory mail list` shows it");
  const std::string& text = parsed.arguments->Positional()[0];
  const auto id = ParseMessageId(text);
  if (!id) return UsageError("mail print", "\"" + text + "\" is not a message id (STORE:FOLDER:KEY, from `quillory mail list`)");
  auto stores = ConfiguredStores();
  // With two stores set up, an id naming store 3 stops here, before the number is used as an
  // index.
  if (id->store > static_cast<int>(stores.size())) {
    std::fprintf(stderr, "quillory mail: there is no store %d (%zu set up)\n", id->store, stores.size());
    return 1;
  }
  MailStore& store = *stores[static_cast<size_t>(id->store - 1)];
  MailError error;
  MailMessage message;
  // ReadMessage runs only if Open succeeded, and whichever fails leaves its reason in the same
  // error.
  if (!store.Open(&error) || !store.ReadMessage(id->folder, id->key, &message, &error)) {
    Report(error, &store);
    return 1;
  }
  PrnConfig config;
  // The default configuration is ensured before it is read. If either step fails, the message is
  // still printed, but without the file port's path and preview.
  const bool toFile = setup::EnsureDefaultConfig() && ReadConfig(&config) && config.portType == OUTLIB_PORT_FILE;
  // Needed before the new stream is written, since WritePreview may produce nothing, as for a
  // plain text stream, and an old picture would then stay beside it.
  if (toFile) RemoveStalePreviews();
  // The result's message, if any, was shown (on standard error here).
  if (PrintMailMessage(message) != 0) return 1;
  if (toFile) {
    std::printf("Printed to %s\n", FilePortStreamPath().c_str());
    // Reads the finished stream back from disk, so it has to follow the printing. It returns
    // nothing: a preview that fails is told on standard error and the command still succeeds.
    WritePreview(kPreviewPages);
  } else {
    std::printf("Printed\n");
  }
  return 0;
}

} // namespace

int RunMail(int argc, char** argv) {
  // Only the time category follows the user's locale; number formatting and the rest keep their
  // settings.
  std::setlocale(LC_TIME, ""); // dates as the user writes them
  // The command word is dropped, so List and Print see just their own arguments.
  if (argc >= 1 && std::string(argv[0]) == "list") return List(argc - 1, argv + 1);
  if (argc >= 1 && std::string(argv[0]) == "print") return Print(argc - 1, argv + 1);
  // Reached when the first argument is neither command, as with `quillory mail --help`, or when
  // there is none; what parses without being a command ends in a usage error.
  const auto parsed = ParseArguments("mail", std::span(argv, static_cast<size_t>(argc)), {}, kUsage);
  if (!parsed.arguments) return parsed.exitStatus;
  if (parsed.arguments->Positional().empty()) return UsageError("mail", "give list or print");
  return UsageError("mail", "no mail command \"" + parsed.arguments->Positional()[0] + "\": give list or print");
}

} // namespace quillory::cli
