#pragma once
// A real conversion server on 127.0.0.1 (a free port) in a temporary data
// folder, serving on a thread of the test for the fixture's lifetime, and the
// client settings that reach it.
#include "server/conversion_server.h"
#include "tovaro/core/server_settings.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace quillory::test {

struct ConversionServerOptions {
  std::string login = "admin";
  std::string password = "s3cret-pass";
  server::ServerLimits limits{};
};

class ConversionServerFixture {
public:
  explicit ConversionServerFixture(ConversionServerOptions options = {});
  ~ConversionServerFixture();
  ConversionServerFixture(const ConversionServerFixture&) = delete;
  ConversionServerFixture& operator=(const ConversionServerFixture&) = delete;

  uint16_t port() const { return server_ ? server_->port() : 0; }
  const std::filesystem::path& dataFolder() const { return data_; }
  // Every log line the server has written so far.
  std::string LogText() const;
  // The log once it has at least `lines` lines (a session's line is written
  // just after its client has gone), or after 5 s.
  std::string WaitForLog(size_t lines) const;

  // Client settings for this server: its login and password, a version
  // check of their own (as a new process has), no callbacks.
  tovaro::ServerSettings ClientSettings();

private:
  ConversionServerOptions options_;
  std::filesystem::path data_;
  FILE* log_ = nullptr;
  std::unique_ptr<server::ConversionServer> server_;
  std::thread serving_;
  tovaro::VersionCheck versionCheck_;
};

} // namespace quillory::test
