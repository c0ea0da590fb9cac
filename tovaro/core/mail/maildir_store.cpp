/*
 * Finds the folder of a kind in a Maildir tree, lists its messages from their headers and reads
 * one of them whole. ListMessages and ReadMessage both go through FolderPath, which scans the tree
 * anew on each call, so neither depends on the other having run. They are tied by the key alone:
 * ListMessages cuts it from the file name with KeyOf, and ReadMessage cuts the names on disk the
 * same way and compares. A key therefore still finds its message after the flags change or the
 * file moves from new to cur.
 */
#include "tovaro/core/mail/maildir_store.h"

#include "platform/text.h"
#include "tovaro/core/mail/mail_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillory::tovaro::mail {

namespace {

namespace fs = std::filesystem;

bool IsFolder(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The names in a folder (no "." entries); false with errno when it cannot be read.
bool FolderNames(const fs::path& folder, std::vector<std::string>* names) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return false;
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] != '.') names->emplace_back(entry->d_name);
  }
  ::closedir(dir);
  return true;
}

// Every sub-folder name, hidden ones included.
std::vector<std::string> SubFolders(const fs::path& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    // Maildir++ folders begin with a dot, so hidden names have to stay in; cur, new and tmp belong
    // to the folder itself.
    if (name != "." && name != ".." && name != "cur" && name != "new" && name != "tmp") names.push_back(std::move(name));
  }
  ::closedir(dir);
  // readdir promises no order. Sorting makes FolderPath choose the same folder each time when two
  // names match: ".Sent" comes before "Sent".
  std::sort(names.begin(), names.end());
  return names;
}

// "1734600000.M1P2.host:2,S" gives "1734600000.M1P2.host". Without a ':' find returns npos and the
// whole name is the key.
std::string KeyOf(const std::string& fileName) { return fileName.substr(0, fileName.find(':')); }

// A key names one file of the folder and nothing outside it.
bool IsValidKey(const std::string& key) {
  return !key.empty() && key[0] != '.' && key.find('/') == std::string::npos && key.find('\0') == std::string::npos;
}

// The delivery time that begins a Maildir file name, to order the messages.
unsigned long long DeliverySeconds(const std::string& name) {
  // strtoull stops at the first non-digit, so "1734600000.M1P2.host" gives 1734600000; a name with
  // no leading number gives 0 and sorts first.
  return std::strtoull(name.c_str(), nullptr, 10);
}

} // namespace

bool IsMaildir(const fs::path& path) { return IsFolder(path / "cur"); }

std::u16string MaildirStore::DisplayName() const { return ShownPath(root_); }

bool MaildirStore::Open(MailError* error) {
  // Reading the root's names needs R_OK, reaching what lies inside needs X_OK. This test comes
  // before IsMaildir, whose stat would also fail on a closed root and make it look like a folder
  // without cur.
  if (::access(root_.c_str(), R_OK | X_OK) != 0) {
    const int e = errno;
    *error = {e == EACCES ? MailFailure::StoreDenied : MailFailure::StoreUnavailable, std::strerror(e)};
    return false;
  }
  if (!IsMaildir(root_)) {
    *error = {MailFailure::StoreUnavailable, "not a Maildir (it has no cur folder)"};
    return false;
  }
  return true;
}

fs::path MaildirStore::FolderPath(FolderKind folder) const {
  if (folder == FolderKind::Inbox) return root_;
  for (const std::string& name : SubFolders(root_)) {
    // Maildir++ names a folder ".Sent" (".INBOX.Sent" under some servers);
    // a plain layout "Sent".
    std::string shown = name;
    // The dot has to go before the prefix test, which looks at the start of the name:
    // ".INBOX.Sent" becomes "INBOX.Sent", then "Sent". A matching name without a cur folder is
    // passed over and the search goes on.
    if (!shown.empty() && shown[0] == '.') shown.erase(0, 1);
    if (shown.rfind("INBOX.", 0) == 0) shown.erase(0, 6);
    if (FolderFromStoreName(shown) == folder && IsMaildir(root_ / name)) return root_ / name;
  }
  return {};
}

bool MaildirStore::ListMessages(FolderKind folder, std::vector<MessageEntry>* messages, MailError* error) {
  messages->clear();
  const fs::path path = FolderPath(folder);
  // A tree without this folder gives an empty list and success, while ReadMessage treats the same
  // case as an error.
  if (path.empty()) return true;
  struct File {
    std::string sub, name;
  };
  std::vector<File> files;
  // new is read before cur: a message that another program moves between the two reads is then met
  // twice rather than missed, and its old path in new is dropped below because it no longer
  // exists.
  for (const char* sub : {"new", "cur"}) {
    std::vector<std::string> names;
    if (!FolderNames(path / sub, &names)) {
      const int e = errno;
      if (e == ENOENT) continue;
      *error = {e == EACCES ? MailFailure::FolderDenied : MailFailure::ReadFailed, SystemErrorDetail(path / sub, e)};
      return false;
    }
    for (std::string& name : names) files.push_back({sub, std::move(name)});
  }
  std::sort(files.begin(), files.end(), [](const File& a, const File& b) {
    // Compared as numbers, since as text "999999999" would come after "1000000000". Equal times
    // fall back to the whole name, which keeps the order the same from call to call.
    const auto sa = DeliverySeconds(a.name), sb = DeliverySeconds(b.name);
    return sa != sb ? sa < sb : a.name < b.name;
  });
  for (const File& file : files) {
    const fs::path filePath = path / file.sub / file.name;
    std::string headers;
    // A separate error, so that a skipped file leaves nothing in *error. When the method does fail
    // here, *messages keeps the entries added so far.
    MailError readError;
    if (!ReadMailHeaders(filePath, &headers, &readError)) {
      // A message that vanished since the folder was read is not listed.
      if (!fs::exists(filePath)) continue;
      *error = readError;
      return false;
    }
    MailMessage summary = ParseMailMessage(headers, MailPart::Headers, ModificationTime(filePath));
    messages->push_back({KeyOf(file.name), std::move(summary.subject), std::move(summary.date)});
  }
  return true;
}

bool MaildirStore::ReadMessage(FolderKind folder, const std::string& key, MailMessage* message, MailError* error) {
  const fs::path path = FolderPath(folder);
  if (!IsValidKey(key) || path.empty()) {
    *error = {MailFailure::ReadFailed, root_.string() + ": no message " + key + " in " + ToUtf8(FolderDisplayName(folder))};
    return false;
  }
  for (const char* sub : {"cur", "new"}) {
    std::vector<std::string> names;
    if (!FolderNames(path / sub, &names)) continue;
    for (const std::string& name : names) {
      // Flags are left out of the comparison, so one key matches both "1734600000.M1P2.host:2,S"
      // and the same name ending in ":2,RS".
      if (KeyOf(name) != key) continue;
      const fs::path filePath = path / sub / name;
      std::string bytes;
      if (!ReadMailFile(filePath, kLargestMailFile, &bytes, error)) return false;
      *message = ParseMailMessage(bytes, MailPart::Whole, ModificationTime(filePath));
      return true;
    }
  }
  *error = {MailFailure::ReadFailed, root_.string() + ": no message " + key + " in " + ToUtf8(FolderDisplayName(folder))};
  return false;
}

} // namespace quillory::tovaro::mail
