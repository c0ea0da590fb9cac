/*
 * Serves mail kept as mbox, either one file or a folder of them. Both ListMessages and ReadMessage
 * pick the file with FolderFile, read it whole, split it and undo the quoting of the part they
 * parse; nothing is kept between calls. Since a key is a position, it holds only while the
 * messages before it stay in place: once the first one is removed, key "3" names what used to be
 * "4".
 */
#include "tovaro/core/mail/mbox_store.h"

#include "platform/text.h"
#include "tovaro/core/mail/mail_files.h"
#include "tovaro/core/mail/mbox_format.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillory::tovaro::mail {

namespace {

namespace fs = std::filesystem;

bool IsRegularFile(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string NoSuchMessage(const fs::path& file, const std::string& key) {
  return file.string() + ": no message " + key;
}

} // namespace

std::u16string MboxStore::DisplayName() const { return ShownPath(path_); }

bool MboxStore::Open(MailError* error) {
  if (::access(path_.c_str(), R_OK) != 0) {
    const int e = errno;
    *error = {e == EACCES ? MailFailure::StoreDenied : MailFailure::StoreUnavailable, std::strerror(e)};
    return false;
  }
  return true;
}

fs::path MboxStore::FolderFile(FolderKind folder) const {
  // A single file has no other folders, so a kind other than the inbox gets an empty path.
  if (IsRegularFile(path_)) return folder == FolderKind::Inbox ? path_ : fs::path();
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(path_.c_str())) {
    while (const dirent* entry = ::readdir(dir))
      if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
    ::closedir(dir);
  }
  // Makes the choice independent of directory order: with both "Sent" and "Sent.mbox" present,
  // "Sent" is tried first.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    std::string shown = name;
    if (shown.size() > 5 && shown.compare(shown.size() - 5, 5, ".mbox") == 0) shown.resize(shown.size() - 5);
    if (FolderFromStoreName(shown) == folder && IsRegularFile(path_ / name)) return path_ / name;
  }
  return {};
}

bool MboxStore::ListMessages(FolderKind folder, std::vector<MessageEntry>* messages, MailError* error) {
  messages->clear();
  const fs::path file = FolderFile(folder);
  if (file.empty()) return true;
  std::string bytes;
  if (!ReadMailFile(file, kLargestMailFile, &bytes, error)) {
    // The store itself was found and just this file is closed to the user, so the failure is
    // narrowed to the folder.
    if (error->failure == MailFailure::StoreDenied) error->failure = MailFailure::FolderDenied;
    return false;
  }
  const auto fileTime = ModificationTime(file);
  int position = 0;
  for (const MboxMessage& m : SplitMbox(bytes)) {
    // Counts each message SplitMbox returns, because ReadMessage uses the number as an index into
    // the same sequence.
    ++position;
    const std::string_view text(bytes.data() + m.offset, m.length);
    // The headers are cut out before unquoting, so bodies are not copied just to make a list. The
    // time on the "From " line goes first, the file's own time stands in when there is none.
    MailMessage summary = ParseMailMessage(UnquoteFromLines(MessageHeaders(text)), MailPart::Headers,
                                           m.received ? m.received : fileTime);
    messages->push_back({std::to_string(position), std::move(summary.subject), std::move(summary.date)});
  }
  return true;
}

bool MboxStore::ReadMessage(FolderKind folder, const std::string& key, MailMessage* message, MailError* error) {
  const fs::path file = FolderFile(folder);
  if (file.empty()) {
    *error = {MailFailure::ReadFailed, path_.string() + ": no " + ToUtf8(FolderDisplayName(folder)) + " folder"};
    return false;
  }
  size_t wanted = 0;
  for (char c : key) {
    // The limit is tested before the multiplication: the largest value let through is 100000000,
    // giving at most 1000000009, which fits even a 32-bit size_t. Signs and spaces are refused;
    // "007" counts as 7.
    if (c < '0' || c > '9' || wanted > 100000000) {
      *error = {MailFailure::ReadFailed, NoSuchMessage(file, key)};
      return false;
    }
    wanted = wanted * 10 + static_cast<size_t>(c - '0');
  }
  std::string bytes;
  if (!ReadMailFile(file, kLargestMailFile, &bytes, error)) return false;
  const auto messages = SplitMbox(bytes);
  // An empty key leaves wanted at 0 and ends here too. The test has to come before the subtraction
  // below, where 0 would wrap round to a huge index.
  if (wanted == 0 || wanted > messages.size()) {
    *error = {MailFailure::ReadFailed, NoSuchMessage(file, key)};
    return false;
  }
  const MboxMessage& m = messages[wanted - 1];
  *message = ParseMailMessage(UnquoteFromLines(std::string_view(bytes.data() + m.offset, m.length)), MailPart::Whole,
                              m.received ? m.received : ModificationTime(file));
  return true;
}

} // namespace quillory::tovaro::mail
