#pragma once
// A real PostgreSQL server for a test: a new cluster in a temporary folder
// (initdb), started with pg_ctl listening on a Unix socket in that folder
// only, stopped and removed at the end. As root the cluster belongs to the
// unprivileged "postgres" user, since the server refuses to run as root.
#include <filesystem>
#include <string>
#include <vector>

namespace quillory::test {

class PostgresServer {
public:
  PostgresServer();  // creates and starts the cluster; see problem()
  ~PostgresServer(); // stops it and removes the folder

  PostgresServer(const PostgresServer&) = delete;
  PostgresServer& operator=(const PostgresServer&) = delete;

  // "" when the server runs, else what went wrong (no PostgreSQL
  // programs, initdb or pg_ctl failed, with their output).
  const std::string& problem() const { return problem_; }
  // A libpq connection URI of the "postgres" database on the socket, or of
  // another database.
  std::string Uri(const std::string& database = "postgres") const;
  // Creates a new, empty database; its URI, or "" (a test failure added).
  std::string NewDatabase(const std::string& name);
  // Stops (fast shutdown: sessions are ended) and starts the server again;
  // "" or what went wrong.
  std::string Stop();
  std::string Start();

private:
  std::string RunTool(const std::string& tool, std::vector<std::string> args);
  std::filesystem::path bin_;
  std::filesystem::path folder_;
  bool asPostgresUser_ = false;
  bool running_ = false;
  std::string problem_;
};

} // namespace quillory::test
