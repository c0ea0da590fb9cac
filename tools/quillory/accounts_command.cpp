/*
 * Lists, adds and deletes the accounts in the process-wide AccountStore and sets the default one.
 * RunAccounts checks the action, the word count and the options before it opens the store, then
 * hands over to one action. A successful change ends in Saved, since Close is where a failed save
 * comes to light; listing changes nothing and skips it. Adding also contacts the conversion
 * server, because an account holds the user's id and the command line gives only the name.
 */
#include "tools/quillory/accounts_command.h"

#include "platform/text.h"
#include "tools/quillory/server_connection.h"
#include "tovaro/core/account_editing.h"
#include "tovaro/core/account_store.h"
#include "tovaro/core/password_file.h"
#include "tovaro/core/user_requests.h"

#include <cstdio>
#include <vector>

namespace quillory::cli {

namespace {

constexpr const char* kUsage =
    "usage: quillory accounts [list]\n"
    "       quillory accounts add NAME --server HOST[:PORT] --login LOGIN --password-file FILE --user USER\n"
    "       quillory accounts default NAME\n"
    "       quillory accounts delete NAME\n"
    "\n"
    "The remote accounts that the application converts .doc and .pdf documents with. `list`\n"
    "shows them as the Manage Accounts dialog does, the default marked \" (Default)\"; the\n"
    "first account added becomes the default. Names are matched without regard to case.\n"
    "\n"
    "  -s, --server HOST[:PORT]  the conversion server (port 9300 unless given)\n"
    "  -l, --login LOGIN         the server's login\n"
    "      --password-file FILE  the password is FILE's first line; \"-\" reads standard input\n"
    "                            (without it, it is asked for on the terminal)\n"
    "  -u, --user USER           the server user the documents are converted as (the server is\n"
    "                            asked for its id; `quillory users` lists them)\n"
    "  -v, --verbose             show every connection attempt\n";

constexpr const char* kCommand = "accounts";

void Fail(const std::string& what) { std::fprintf(stderr, "quillory accounts: %s\n", what.c_str()); }

// Close returns an empty string on success and the reason otherwise; without this check a change
// that was not saved would end with exit status 0.
int Saved(tovaro::AccountStore& store) {
  if (const std::string problem = store.Close(); !problem.empty()) {
    Fail(problem);
    return 1;
  }
  return 0;
}

int List(tovaro::AccountStore& store) {
  for (const auto& text : tovaro::AccountListTexts(store)) std::printf("%s\n", ToUtf8(text).c_str());
  return 0;
}

// Gives the account's position, or -1 once the error is printed, so the caller has only to return.
int Find(tovaro::AccountStore& store, const std::string& name) {
  const int at = store.FindByName(FromUtf8(name));
  if (at < 0) Fail("no account is named \"" + name + "\" (`quillory accounts` lists them)");
  return at;
}

// AddAccount is reached only when the name is free, --user is given, the password key is there,
// the server has answered and it knows the user. A failure at one of these steps adds no account.
int Add(tovaro::AccountStore& store, const std::string& name, const Arguments& args) {
  if (store.FindByName(FromUtf8(name)) >= 0) {
    Fail("an account named \"" + name + "\" exists already");
    return 1;
  }
  const auto user = args.Value("--user");
  if (!user) return UsageError(kCommand, "--user USER is required: the server user the documents are converted as");
  std::string why;
  // Tested before the connection is set up, so a key problem ends the command before a password is
  // asked for or the server is called.
  if (!tovaro::PasswordKey(&why)) {
    Fail(why);
    return 1;
  }
  int exitStatus = 0;
  auto connection = ServerConnection::FromArguments(kCommand, args, &exitStatus);
  if (!connection) return exitStatus;

  // The user is picked from the server's list, as the dialog does.
  std::vector<tovaro::UserRecord> users;
  if (const int result = tovaro::FetchUserList(connection->settings(), &users); result != 0) {
    connection->ReportFailure(result);
    return 1;
  }
  const tovaro::UserRecord* chosen = nullptr;
  // The user name must match exactly, case included. chosen points into users, so that vector must
  // stay unchanged until the fields below are filled.
  for (const auto& u : users)
    if (ToUtf8(u.name) == *user) chosen = &u;
  if (!chosen) {
    Fail("the server has no user \"" + *user + "\" (`quillory users` lists them and creates one)");
    return 1;
  }
  const tovaro::ServerSettings& settings = connection->settings();
  tovaro::AccountFields fields{FromUtf8(name),    settings.host, FromUtf8(std::to_string(settings.port)),
                               settings.login,    settings.password, chosen->id, chosen->name};
  const tovaro::SavedAccount saved = tovaro::AddAccount(store, fields);
  if (!saved.message.empty()) {
    Fail(ToUtf8(saved.message));
    return 1;
  }
  // Unlike message, a problem is reported with the account already at saved.position, so the entry
  // is deleted again before the command fails.
  if (!saved.problem.empty()) {
    store.Delete(saved.position);
    Fail(saved.problem);
    return 1;
  }
  return Saved(store);
}

} // namespace

int RunAccounts(int argc, char** argv) {
  const OptionSpec options[] = {{"--server", "HOST[:PORT]", 's'}, {"--login", "LOGIN", 'l'},
                                {"--password-file", "FILE"},      {"--user", "USER", 'u'},
                                {"--verbose", "", 'v'}};
  const auto parsed = ParseArguments(kCommand, std::span(argv, static_cast<size_t>(argc)), options, kUsage);
  if (!parsed.arguments) return parsed.exitStatus;
  const Arguments& args = *parsed.arguments;
  const std::vector<std::string>& words = args.Positional();
  const std::string action = words.empty() ? "list" : words[0];
  // The count includes the action word: "list" is 1 word and "add Office" is 2. A bare `quillory
  // accounts` has 0 words and becomes list, which is why too few words are an error only for the
  // other actions.
  const size_t wanted = action == "list" ? 1 : 2;
  if (action != "list" && action != "add" && action != "default" && action != "delete")
    return UsageError(kCommand, "unknown action \"" + action + "\": list, add, default or delete");
  if (words.size() > wanted || (words.size() < wanted && action != "list"))
    return UsageError(kCommand, action == "list" ? "list takes no name" : action + " takes one account name");
  if (action != "add" && (args.Has("--server") || args.Has("--login") || args.Has("--password-file") ||
                          args.Has("--user")))
    return UsageError(kCommand, "the server options are for add");

  tovaro::AccountStore& store = tovaro::AccountStore::Process();
  if (!store.Open()) {
    Fail(store.why());
    return 1;
  }
  if (action == "list") return List(store);
  if (action == "add") {
    // A name of blanks alone is refused here, before Add looks at the store or calls the server.
    if (tovaro::TrimBlanks(FromUtf8(words[1])).empty()) return UsageError(kCommand, "Account name cannot be empty.");
    return Add(store, words[1], args);
  }
  const int at = Find(store, words[1]);
  if (at < 0) return 1;
  if (action == "default") store.SetDefault(at);
  else store.Delete(at); // its password file stays, as the dialog leaves it
  return Saved(store);
}

} // namespace quillory::cli
