#include "mail_fixture.h"

#include <fstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/time.h>

namespace quillory::test {

namespace fs = std::filesystem;

namespace {

void Write(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

void SetFileTime(const fs::path& path, int64_t seconds) {
  timeval times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
  ::utimes(path.c_str(), times);
}

} // namespace

std::string AttachmentMessage() {
  std::string message =
      "Date: Tue, 17 Dec 2024 16:20:00 +0000\n"
      "From: scanner@example.com\n"
      "To: archive@example.com\n"
      "Subject: Scan with a large attachment\n"
      "MIME-Version: 1.0\n"
      "Content-Type: multipart/mixed; boundary=\"mixed-0042\"\n"
      "\n"
      "--mixed-0042\n"
      "Content-Type: text/plain; charset=us-ascii\n"
      "\n"
      "The scan is attached.\n"
      "\n"
      "--mixed-0042\n"
      "Content-Type: application/octet-stream; name=\"scan.bin\"\n"
      "Content-Disposition: attachment; filename=\"scan.bin\"\n"
      "Content-Transfer-Encoding: base64\n"
      "\n";
  // 2 MB of bytes in base64, 76 characters a line.
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const size_t characters = kAttachmentBytes / 3 * 4;
  uint32_t state = 12345;
  for (size_t i = 0; i < characters; ++i) {
    state = state * 1103515245u + 12345u;
    message += kAlphabet[(state >> 16) & 63];
    if (i % 76 == 75) message += '\n';
  }
  message += "\n--mixed-0042--\n";
  return message;
}

void WriteFixtureMaildir(const fs::path& folder) {
  fs::create_directories(folder);
  fs::copy(fs::path(QY_MAIL_FIXTURES) / "Maildir", folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  for (const fs::path& maildir : {folder, folder / ".Drafts", folder / ".Sent", folder / ".Trash"})
    for (const char* sub : {"cur", "new", "tmp"}) fs::create_directories(maildir / sub);
  Write(folder / "cur" / (std::string(kAttachmentKey) + ":2,S"), AttachmentMessage());
  SetFileTime(folder / "cur" / (std::string(kNoDateKey) + ":2,S"), kNoDateFileTime);
}

fs::path FixtureMbox() { return fs::path(QY_MAIL_FIXTURES) / "inbox.mbox"; }

TemporaryFolder::TemporaryFolder() {
  std::string pattern = (fs::temp_directory_path() / "quillory-mail-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
  path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

} // namespace quillory::test
