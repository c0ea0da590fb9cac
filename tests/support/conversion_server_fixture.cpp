/*
 * Runs a ConversionServer on a background thread around a temporary folder that holds its user
 * database and log. The constructor prepares the folder, opens the store, starts the server and
 * only then launches the thread; the destructor undoes this in reverse. If the store or the start
 * fails, a test failure is added and server_ stays empty, so port() gives 0.
 */
#include "tests/support/conversion_server_fixture.h"

#include "server/sqlite_user_store.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <vector>

namespace quillory::test {

namespace fs = std::filesystem;

namespace {

fs::path ThisProgram() {
  std::error_code error;
  return fs::read_symlink("/proc/self/exe", error);
}

} // namespace

ConversionServerFixture::ConversionServerFixture(ConversionServerOptions options) : options_(std::move(options)) {
  std::string pattern = (fs::temp_directory_path() / "quillory-server-XXXXXX").string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  data_ = ::mkdtemp(buffer.data()) ? fs::path(buffer.data()) : fs::temp_directory_path() / "quillory-server-fallback";
  fs::create_directories(data_);
  log_ = std::fopen((data_ / "server.log").c_str(), "a");

  server::ServerConfig config;
  config.dataFolder = data_;
  config.bindAddress = "127.0.0.1";
  config.port = 0;
  config.login = options_.login;
  config.password = options_.password;
  config.limits = options_.limits;
  std::string problem;
  auto users = server::SqliteUserStore::Open(data_ / "users.db", &problem);
  if (!users) {
    ADD_FAILURE() << problem;
    return;
  }
  server_ = std::make_unique<server::ConversionServer>(config, std::move(users), ThisProgram(), log_);
  if (problem = server_->Start(); !problem.empty()) {
    ADD_FAILURE() << problem;
    server_.reset();
    return;
  }
  serving_ = std::thread([this] { server_->Run(); });
}

ConversionServerFixture::~ConversionServerFixture() {
  // Stop comes before the join, which waits for Run to return. The server is destroyed only after
  // that, because the thread still uses it, and the log closes after the server that was given it.
  if (server_) server_->Stop();
  if (serving_.joinable()) serving_.join();
  server_.reset();
  if (log_) std::fclose(log_);
  std::error_code error;
  fs::remove_all(data_, error);
}

std::string ConversionServerFixture::LogText() const {
  std::ifstream in(data_ / "server.log", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Rereads the whole file every 10 ms, up to 500 times. Newlines are counted, so a half-written
// last line does not count; after the last try the text comes back even if it is short.
std::string ConversionServerFixture::WaitForLog(size_t lines) const {
  std::string text;
  for (int i = 0; i < 500; ++i) {
    text = LogText();
    if (static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) >= lines) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return text;
}

tovaro::ServerSettings ConversionServerFixture::ClientSettings() {
  tovaro::ServerSettings settings;
  settings.host = u"127.0.0.1";
  settings.port = port();
  settings.login = std::u16string(options_.login.begin(), options_.login.end());
  settings.password = std::u16string(options_.password.begin(), options_.password.end());
  // Points into the fixture, so the settings must not be used after it is gone.
  settings.versionCheck = &versionCheck_;
  return settings;
}

} // namespace quillory::test
