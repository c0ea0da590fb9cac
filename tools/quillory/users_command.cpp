/*
 * Carries one users request from the arguments to the printed rows. Whether --create was given
 * decides the path: without it the fetched list is printed and the run ends; with it the name is
 * checked, the connection made, the password gathered and the user created, in that order.
 * Mistakes in the arguments return through UsageError, while a failed server request is reported
 * by the connection and gives status 1.
 */
#include "tools/quillory/users_command.h"

#include "platform/text.h"
#include "tools/command_line/secret_input.h"
#include "tools/quillory/server_connection.h"
#include "tovaro/core/link/wire_messages.h"
#include "tovaro/core/user_requests.h"

#include <cstdio>
#include <vector>

namespace quillory::cli {

namespace {

constexpr const char* kUsage =
    "usage: quillory users --server HOST[:PORT] --login LOGIN [--password-file FILE]\n"
    "       quillory users --server HOST[:PORT] --login LOGIN [--password-file FILE]\n"
    "                      --create NAME [--user-password-file FILE]\n"
    "\n"
    "Lists the users of a conversion server (id and name, one a line), or creates one.\n"
    "\n"
    "%s"
    "  -c, --create NAME             create a user of that name (49 bytes at most)\n"
    "      --user-password PASSWORD  the new user's password\n"
    "      --user-password-file FILE its first line; \"-\" reads standard input (without\n"
    "                                either, it is asked for on the terminal)\n";


} // namespace

int RunUsers(int argc, char** argv) {
  // A copy of the shared server options, so that this command can append its own three to them.
  std::vector<OptionSpec> options(std::begin(kServerOptions), std::end(kServerOptions));
  options.push_back({"--create", "NAME", 'c'});
  options.push_back({"--user-password", "PASSWORD"});
  options.push_back({"--user-password-file", "FILE"});
  const std::string usage = UsageWithServerOptions(kUsage);
  const auto parsed = ParseArguments("users", std::span(argv, static_cast<size_t>(argc)), options, usage);
  if (!parsed.arguments) return parsed.exitStatus;
  const Arguments& args = *parsed.arguments;
  if (!args.Positional().empty()) return UsageError("users", "unexpected argument " + args.Positional()[0]);

  const auto create = args.Value("--create");
  std::string userPassword;
  if (create) {
    // The name is measured in code-page bytes, not in the UTF-8 typed: 49 letters é take 98 bytes
    // in UTF-8 but 49 here. An empty name and one of spaces alone both give npos in the first
    // test. The checks stand before the connection, so a bad name ends the run without one.
    const std::string name = ToCodePage(FromUtf8(*create));
    if (name.find_first_not_of(' ') == std::string::npos) return UsageError("users", "the new user's name is empty");
    if (name.size() > tovaro::wire::kLongestListedName)
      return UsageError("users", "the new user's name is longer than 49 bytes");
  }
  int exitStatus = 0;
  auto connection = ServerConnection::FromArguments("users", args, &exitStatus);
  if (!connection) return exitStatus;

  if (!create) {
    std::vector<tovaro::UserRecord> users;
    if (const int result = tovaro::FetchUserList(connection->settings(), &users); result != 0) {
      connection->ReportFailure(result);
      return 1;
    }
    for (const auto& user : users) std::printf("%d\t%s\n", user.id, ToUtf8(user.name).c_str());
    return 0;
  }

  // The first source present wins: the option, then the file, then the prompt, which therefore
  // appears only when neither option was given.
  if (auto given = args.Value("--user-password")) {
    userPassword = *given;
  } else if (auto file = args.Value("--user-password-file")) {
    if (std::string problem = ReadSecretFile(*file, &userPassword); !problem.empty()) {
      std::fprintf(stderr, "quillory users: %s\n", problem.c_str());
      return 1;
    }
  } else if (std::string problem = PromptSecret("Password for the new user " + *create + ": ", &userPassword);
             !problem.empty()) {
    return UsageError("users", "no password for the new user: give --user-password-file FILE (" + problem + ")");
  }
  // Stands after all three sources, so an empty password from none of them reaches
  // CreateServerUser.
  if (userPassword.empty()) return UsageError("users", "the new user's password is empty");
  int32_t id = 0;
  if (const int result = tovaro::CreateServerUser(connection->settings(), FromUtf8(*create), FromUtf8(userPassword), &id);
      result != 0) {
    connection->ReportFailure(result);
    return 1;
  }
  // The same id, tab, name shape as the listing; create still holds UTF-8, so it needs no
  // conversion back.
  std::printf("%d\t%s\n", id, create->c_str());
  return 0;
}

} // namespace quillory::cli
