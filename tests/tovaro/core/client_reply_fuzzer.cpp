// Fuzzes the client's requests against whatever a server may answer: the
// login reply, the version, user lists, new users, converted files.
#include "platform/system.h"
#include "platform/text.h"
#include "tests/tovaro/core/memory_transport.h"
#include "tovaro/core/translate_document.h"
#include "tovaro/core/user_requests.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// Used both to seal the input and as the client's password. With the same key on both sides the
// records decipher, and the fuzzed bytes get through to the reply parsers.
const std::string kPassword = "fuzz-secret";

// Stands in for the platform's wait, so no input costs real time.
void NoSleep(void*, uint32_t) {}

// The folder and its small document are made on the first call and kept for later inputs. If
// mkdtemp fails, /tmp itself is used.
const std::filesystem::path& Folder() {
  static const std::filesystem::path folder = [] {
    char pattern[] = "/tmp/quillory-client-fuzz-XXXXXX";
    std::filesystem::path made = ::mkdtemp(pattern) ? pattern : "/tmp";
    std::ofstream(made / "doc.pdf") << "%PDF-1.4 a small document";
    return made;
  }();
  return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quillory;
  // The first byte is control data, so an empty input has nothing to run.
  if (size < 1) return 0;
  qySetSleepHook(&NoSleep, nullptr);
  // The first byte gives two choices: its remainder modulo 3 picks the request, the quotient the
  // record size, from 1 to 64. A value of 32 means TranslateDocument (32 % 3 = 2) with size 11 (10
  // + 1).
  const std::vector<uint8_t> stream =
      test::SealStream(std::span(data + 1, size - 1), test::AsBytes(kPassword), 1 + (data[0] / 3) % 64);
  tovaro::VersionCheck version;
  tovaro::ServerSettings settings;
  settings.login = u"admin";
  settings.password = FromUtf8(kPassword);
  settings.versionCheck = &version;
  settings.limits.maxDownloadBytes = 1 << 16;
  settings.limits.maxRecordBytes = 1 << 16;
  // Each opened link gets a new transport over the same bytes. The capture by reference holds
  // because stream outlives every request below.
  settings.openLink = [&stream](std::unique_ptr<tovaro::Link>* link) {
    *link = std::make_unique<tovaro::Link>(std::make_unique<test::MemoryTransport>(stream));
    return 0;
  };
  switch (data[0] % 3) {
  case 0: {
    std::vector<tovaro::UserRecord> users;
    tovaro::FetchUserList(settings, &users);
    break;
  }
  case 1: {
    int32_t id = 0;
    tovaro::CreateServerUser(settings, u"jane", u"pw", &id);
    break;
  }
  default: {
    const std::filesystem::path download = Folder() / "download";
    std::vector<std::u16string> converted;
    tovaro::TranslateDocument(settings, FromUtf8(Folder().string() + "/"), u"doc.pdf", 2, FromUtf8(download.string()),
                              &converted);
    // With an error_code, remove_all does not throw on failure. Clearing the folder keeps one
    // input's files from affecting the next.
    std::error_code error;
    std::filesystem::remove_all(download, error);
  }
  }
  return 0;
}
