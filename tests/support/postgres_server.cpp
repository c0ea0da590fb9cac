/*
 * Creates a throwaway PostgreSQL cluster, runs it on a Unix socket and removes it with its folder.
 * The constructor finds the programs, makes the folder, runs initdb and then Start, and ends at
 * the first step that fails, leaving the reason in problem_. Both initdb and pg_ctl run through
 * RunTool, which turns a failure into a message and success into an empty string; running_ records
 * whether there is a server to stop. Databases are then made over libpq at the address Uri builds.
 */
#include "tests/support/postgres_server.h"

#include "tests/support/program_run.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace quillory::test {

namespace fs = std::filesystem;

namespace {

constexpr const char* kDatabaseUser = "quillory";

// The newest installed server's programs (Debian keeps them out of PATH).
fs::path PostgresPrograms() {
  std::vector<fs::path> found;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", error))
    if (fs::exists(entry.path() / "bin" / "pg_ctl")) found.push_back(entry.path() / "bin");
  // Compares the version folders as numbers, since as text "9" would sort after "15". The leading
  // "0" makes a name without digits count as 0 instead of making stoi throw.
  std::sort(found.begin(), found.end(), [](const fs::path& a, const fs::path& b) {
    return std::stoi("0" + a.parent_path().filename().string()) < std::stoi("0" + b.parent_path().filename().string());
  });
  return found.empty() ? fs::path() : found.back();
}

} // namespace

PostgresServer::PostgresServer() {
  bin_ = PostgresPrograms();
  if (bin_.empty()) {
    problem_ = "no PostgreSQL server programs under /usr/lib/postgresql/*/bin";
    return;
  }
  std::string pattern = (fs::temp_directory_path() / "quillory-pg-XXXXXX").string();
  // mkdtemp writes the unique name into `pattern` itself. folder_ is set only afterwards, so the
  // destructor removes nothing if this fails.
  if (!::mkdtemp(pattern.data())) {
    problem_ = "no temporary folder for the database";
    return;
  }
  folder_ = pattern;
  fs::create_directories(folder_ / "socket");
  if (::geteuid() == 0) {
    const passwd* postgres = ::getpwnam("postgres");
    if (!postgres) {
      problem_ = "running as root and there is no postgres user to run the database as";
      return;
    }
    asPostgresUser_ = true;
    // The postgres user has to create the data folder and the log in the first and the socket in
    // the second.
    for (const fs::path& path : {folder_, folder_ / "socket"})
      if (::chown(path.c_str(), postgres->pw_uid, postgres->pw_gid) != 0) {
        problem_ = path.string() + ": cannot be given to the postgres user";
        return;
      }
  }
  problem_ = RunTool("initdb", {"-D", (folder_ / "data").string(), "-U", kDatabaseUser, "-A", "trust", "-E", "UTF8",
                                "--locale=C", "--no-sync"});
  if (problem_.empty()) problem_ = Start();
}

PostgresServer::~PostgresServer() {
  if (running_) Stop();
  std::error_code error;
  if (!folder_.empty()) fs::remove_all(folder_, error);
}

// Goes through runuser when the cluster belongs to the postgres user. The limit of 120 s is longer
// than the 60 s that pg_ctl is told to wait, so pg_ctl can report its own timeout first.
std::string PostgresServer::RunTool(const std::string& tool, std::vector<std::string> args) {
  std::vector<std::string> argv;
  if (asPostgresUser_) argv = {"/usr/sbin/runuser", "-u", "postgres", "--"};
  argv.push_back((bin_ / tool).string());
  argv.insert(argv.end(), args.begin(), args.end());
  // Run from the cluster's folder: the postgres user may not enter the test's.
  const ProgramRun run = RunProgram(argv, {}, "", 120000);
  if (run.status == 0) return "";
  return tool + " failed (status " + std::to_string(run.status) + (run.timedOut ? ", timed out" : "") +
         "): " + run.all();
}

std::string PostgresServer::Start() {
  // These settings give up durability after a crash for speed, which a cluster deleted at the end
  // can afford.
  const std::string options = "-c listen_addresses='' -k " + (folder_ / "socket").string() +
                              " -c fsync=off -c synchronous_commit=off -c full_page_writes=off";
  std::string problem = RunTool("pg_ctl", {"-D", (folder_ / "data").string(), "-l", (folder_ / "server.log").string(),
                                           "-o", options, "-w", "-t", "60", "start"});
  if (problem.empty()) running_ = true;
  return problem;
}

std::string PostgresServer::Stop() {
  std::string problem = RunTool("pg_ctl", {"-D", (folder_ / "data").string(), "-m", "fast", "-w", "-t", "60", "stop"});
  // A failed stop leaves running_ set, so the destructor tries again.
  if (problem.empty()) running_ = false;
  return problem;
}

std::string PostgresServer::Uri(const std::string& database) const {
  // The socket folder goes in the query: a path has no place in a URI's host.
  return "postgresql:///" + database + "?user=" + kDatabaseUser + "&host=" + (folder_ / "socket").string();
}

// Connects to the default "postgres" database, because CREATE DATABASE needs a session in an
// existing one. The name is quoted, so its case is kept.
std::string PostgresServer::NewDatabase(const std::string& name) {
  PGconn* connection = PQconnectdb(Uri().c_str());
  std::string uri;
  if (PQstatus(connection) != CONNECTION_OK) {
    ADD_FAILURE() << "cannot connect to the test database server: " << PQerrorMessage(connection);
  } else {
    PGresult* result = PQexec(connection, ("CREATE DATABASE \"" + name + "\"").c_str());
    if (PQresultStatus(result) == PGRES_COMMAND_OK)
      uri = Uri(name);
    else
      ADD_FAILURE() << "database " << name << " cannot be created: " << PQresultErrorMessage(result);
    PQclear(result);
  }
  // Due even after a failed connection; the error text belongs to the connection and is read
  // before this.
  PQfinish(connection);
  return uri;
}

} // namespace quillory::test
