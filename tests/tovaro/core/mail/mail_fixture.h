#pragma once
// The mail tests' stores: the Maildir tree and the mbox file kept beside the
// tests, copied into a private folder, completed with what git does not keep
// (empty new/ and tmp/ folders) and a message with a 2 MB attachment.
#include <cstdint>
#include <filesystem>
#include <string>

namespace quillory::test {

// The no-Date message's file time, so its fallback date is known.
inline constexpr int64_t kNoDateFileTime = 1734567890; // 2024-12-19 00:24:50 UTC

// The 2 MB attachment's message key and the size of its attachment.
inline constexpr const char* kAttachmentKey = "1734000007.M7P107.fixture";
inline constexpr size_t kAttachmentBytes = 2 * 1024 * 1024;

// The fixture's keys, by message.
inline constexpr const char* kAlternativeKey = "1734000001.M1P101.fixture";
inline constexpr const char* kHtmlOnlyKey = "1734000002.M2P102.fixture";
inline constexpr const char* kLatin1Key = "1734000003.M3P103.fixture";
inline constexpr const char* kUtf8Key = "1734000004.M4P104.fixture";
inline constexpr const char* kNoDateKey = "1734000005.M5P105.fixture";
inline constexpr const char* kRecipientsKey = "1734000006.M6P106.fixture";
inline constexpr const char* kTruncatedKey = "1734000008.M8P108.fixture";
inline constexpr const char* kCrLfKey = "1734000009.M9P109.fixture";

// The message with the attachment, as bytes.
std::string AttachmentMessage();

// Copies the fixture Maildir to `folder` (created) and completes it.
void WriteFixtureMaildir(const std::filesystem::path& folder);

// The fixture mbox file's path in the source tree.
std::filesystem::path FixtureMbox();

// A temporary folder removed at the end.
class TemporaryFolder {
 public:
  TemporaryFolder();
  ~TemporaryFolder();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

} // namespace quillory::test
