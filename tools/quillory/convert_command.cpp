/*
 * Sends one document to a conversion server and prints the paths of the files that come back. The
 * command line, document type and file are checked locally first; then the connection is built
 * from a stored account or from the server options, --user may replace its user, and last the
 * document is translated. FindUser and FromAccount print their own errors and return nothing, so
 * RunConvert only has to return a status.
 */
#include "tools/quillory/convert_command.h"

#include "platform/text.h"
#include "tools/quillory/server_connection.h"
#include "tovaro/core/account_settings.h"
#include "tovaro/core/link/wire_messages.h"
#include "tovaro/core/translate_document.h"
#include "tovaro/core/user_requests.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace quillory::cli {

namespace {

namespace fs = std::filesystem;

// The %s is the slot for the shared server options, so this text has to go through
// UsageWithServerOptions before ParseArguments gets it.
constexpr const char* kUsage =
    "usage: quillory convert FILE --server HOST[:PORT] --login LOGIN [--password-file FILE]\n"
    "                        [--user NAME] [-o DIR] [--type word|pdf]\n"
    "       quillory convert FILE --account NAME [--user NAME] [-o DIR] [--type word|pdf]\n"
    "\n"
    "Sends a Word (.doc) or PDF (.pdf) document to a conversion server and writes what\n"
    "comes back: NAME.psw report markup for a Word document, NAME.txt text for a PDF.\n"
    "\n"
    "%s"
    "  -a, --account NAME        use a stored account (see `quillory accounts`): its server,\n"
    "                            login, password and user\n"
    "  -u, --user NAME           convert as this server user (see `quillory users`)\n"
    "  -o, --output DIR          where the converted files go (default: the current folder;\n"
    "                            files of the same name are replaced)\n"
    "  -t, --type word|pdf       the kind of document, when its extension does not say\n";


// A given --type wins over the extension, and both are lowercased and compared with the same
// words: "Report.PDF" gives ".pdf" and so kPdfDocument, while "notes.docx" or a name without an
// extension gives nothing unless --type is there.
std::optional<uint16_t> TypeFor(const fs::path& file, const std::optional<std::string>& given) {
  std::string kind = given ? *given : file.extension().string();
  // Taking the byte as unsigned char matters: std::tolower is undefined for the negative values a
  // signed char has above 0x7F.
  std::transform(kind.begin(), kind.end(), kind.begin(), [](unsigned char c) { return std::tolower(c); });
  if (kind == "word" || kind == ".doc") return tovaro::wire::kWordDocument;
  if (kind == "pdf" || kind == ".pdf") return tovaro::wire::kPdfDocument;
  return std::nullopt;
}

// The id of the server user with that name, or nothing (reported).
std::optional<int32_t> FindUser(ServerConnection& connection, const std::string& name) {
  std::vector<tovaro::UserRecord> users;
  if (const int result = tovaro::FetchUserList(connection.settings(), &users); result != 0) {
    connection.ReportFailure(result);
    return std::nullopt;
  }
  for (const auto& user : users)
    if (ToUtf8(user.name) == name) return user.id;
  std::fprintf(stderr, "quillory convert: the server has no user \"%s\" (`quillory users` lists them)\n", name.c_str());
  return std::nullopt;
}

// The settings of a stored account, or nothing (reported).
std::optional<ServerConnection> FromAccount(const std::string& name, bool verbose) {
  tovaro::AccountStore& store = tovaro::AccountStore::Process();
  const int at = store.Open() ? store.FindByName(FromUtf8(name)) : -1;
  if (at < 0) {
    std::fprintf(stderr, "quillory convert: no account is named \"%s\" (`quillory accounts` lists them)\n", name.c_str());
    return std::nullopt;
  }
  tovaro::ServerSettings settings;
  std::string why;
  if (!tovaro::SettingsFromAccount(store, at, nullptr, nullptr, &settings, &why)) {
    std::fprintf(stderr, "quillory convert: %s\n", why.c_str());
    return std::nullopt;
  }
  return ServerConnection::FromSettings("convert", std::move(settings), verbose);
}

} // namespace

int RunConvert(int argc, char** argv) {
  std::vector<OptionSpec> options(std::begin(kServerOptions), std::end(kServerOptions));
  options.push_back({"--account", "NAME", 'a'});
  options.push_back({"--user", "NAME", 'u'});
  options.push_back({"--output", "DIR", 'o'});
  options.push_back({"--type", "word|pdf", 't'});
  const std::string usage = UsageWithServerOptions(kUsage);
  const auto parsed = ParseArguments("convert", std::span(argv, static_cast<size_t>(argc)), options, usage);
  if (!parsed.arguments) return parsed.exitStatus;
  const Arguments& args = *parsed.arguments;
  if (args.Positional().size() != 1) return UsageError("convert", "give exactly one document to convert");

  // The absolute path gives a bare file name a parent folder: "report.doc" in /work is later sent
  // as folder "/work/" and name "report.doc".
  const fs::path document = fs::absolute(args.Positional()[0]);
  const auto type = TypeFor(document, args.Value("--type"));
  if (!type)
    return UsageError("convert", args.Has("--type") ? "--type must be word or pdf"
                                                    : document.filename().string() +
                                                          ": not a .doc or .pdf file; say which with --type");
  std::error_code error;
  // With an error_code, a path that cannot be examined ends in the message below instead of an
  // exception.
  if (!fs::is_regular_file(document, error)) {
    std::fprintf(stderr, "quillory convert: %s: no such file\n", document.c_str());
    return 1;
  }
  const fs::path output = fs::absolute(args.Value("--output").value_or("."));

  const auto account = args.Value("--account");
  // The account already supplies server, login and password, so a second source for them is
  // refused. --user stays allowed and is applied below, over the account's own user.
  if (account && (args.Has("--server") || args.Has("--login") || args.Has("--password") || args.Has("--password-file")))
    return UsageError("convert", "--account names the server and its credentials: give no --server, --login or "
                                 "--password with it");
  // This 1 is what the account route returns on failure, as FromAccount has no status to hand
  // back; FromArguments can set its own.
  int exitStatus = 1;
  auto connection = account ? FromAccount(*account, args.Has("--verbose"))
                            : ServerConnection::FromArguments("convert", args, &exitStatus);
  if (!connection) return exitStatus;
  // Id and name are replaced together, so the settings do not pair one user's name with another's
  // id. Without --user the settings keep the user they came with.
  if (auto user = args.Value("--user")) {
    const auto id = FindUser(*connection, *user);
    if (!id) return 1;
    connection->settings().userId = *id;
    connection->settings().userName = FromUtf8(*user);
  }

  std::vector<std::u16string> converted;
  const std::u16string folder = FromUtf8(document.parent_path().string() + "/");
  const int result = tovaro::TranslateDocument(connection->settings(), folder, FromUtf8(document.filename().string()),
                                               *type, FromUtf8(output.string()), &converted);
  if (result != 0) {
    connection->ReportFailure(result);
    return 1;
  }
  // A result of 0 with no names is still a failure for the user, since there is no file to show
  // for it.
  if (converted.empty()) {
    std::fprintf(stderr, "quillory convert: %s: the server returned no converted file\n", document.c_str());
    return 1;
  }
  // The returned names are joined to the output folder, so each printed line is a path that works
  // from elsewhere too.
  for (const auto& name : converted) std::printf("%s\n", (output / ToUtf8(name)).c_str());
  return 0;
}

} // namespace quillory::cli
