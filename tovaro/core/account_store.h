#pragma once
// The remote accounts kept on the device ("HBXAccountDB") and the server
// users of the last user selection ("HBXUserDB"), both in the accounts
// folder. Records are reached by position; positions shift when one is
// deleted. The records are sorted by name only when the file is read, so an
// account added while the store is open stays at the end.
#include "tovaro/core/user_requests.h"

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillory::tovaro {

inline constexpr char16_t kAccountsFolder[] = u"\\Program Files\\Harborlane\\";
inline constexpr char16_t kAccountStoreName[] = u"HBXAccountDB";
inline constexpr char16_t kUserStoreName[] = u"HBXUserDB";

struct AccountRecord {
  int32_t id = 0;
  std::u16string name;
  std::u16string host;
  int32_t port = 0;
  std::u16string login;
  int32_t userId = 0;
  std::u16string userName;
  int32_t isDefault = 0; // > 0: the default account

  bool operator==(const AccountRecord&) const = default;
};

// What both stores share: the file, its folder (created 0700 on opening),
// the lines read and written.
class StoreFile {
public:
  // Host path of the folder and the file in it; false when the folder
  // cannot be created (why() says so).
  bool Locate(std::u16string_view folder, std::u16string_view name);
  const std::filesystem::path& folder() const { return folder_; }
  const std::filesystem::path& file() const { return file_; }
  const std::string& why() const { return why_; }
  std::string& why() { return why_; }

private:
  std::filesystem::path folder_;
  std::filesystem::path file_;
  std::string why_;
};

// What both stores do alike: the records are read from their file when it
// is opened (sorted by name), written whole by Save and Close, and every
// call holds one lock.
template <typename Record>
class RecordStore {
public:
  bool IsOpen() const;
  // Writes the file and releases the records; "" or what went wrong.
  std::string Close();
  // Writes the whole file; "" or what went wrong (the old file stays whole).
  std::string Save();
  int Count() const;
  std::optional<Record> Get(int index) const;
  const std::filesystem::path& folder() const { return file_.folder(); }
  // Why the last Open or Save failed.
  const std::string& why() const { return file_.why(); }

protected:
  // `kind` names the store in messages ("account", "user").
  explicit RecordStore(const char* kind) : kind_(kind) {}
  // Reads the file `name` in the folder (a missing or unreadable one gives an
  // empty store); true at once when open already. The lock is held.
  bool OpenLocked(std::u16string_view folder, std::u16string_view name);
  std::string SaveLocked();

  mutable std::mutex mutex_;
  bool open_ = false;
  StoreFile file_;
  std::vector<Record> records_;

private:
  const char* kind_;
};

class AccountStore : public RecordStore<AccountRecord> {
public:
  AccountStore() : RecordStore("account") {}
  // The store the application and its dialogs share.
  static AccountStore& Process();

  // Reads the file and sorts by name; does nothing when the store is open already.
  bool Open(std::u16string_view folder = kAccountsFolder);

  // Appends a copy; the position of the record with its id, or -1 (a store
  // not open, or a record too long for a line).
  int Add(const AccountRecord& record);
  // Replaces the record with the same id; false when there is none or the
  // record is too long for a line.
  bool Update(const AccountRecord& record);
  bool Delete(int index);
  int DefaultIndex() const;
  void SetDefault(int index);
  int32_t NextId() const;
  // Position of the first account of that name, case aside, or -1.
  int FindByName(std::u16string_view name) const;

  // The account's password, or nothing with the reason in *why.
  std::optional<std::u16string> ReadPassword(int index, std::string* why) const;
  // Writes the account's password file; "" or what went wrong.
  std::string WritePassword(std::u16string_view password, int index);
  std::filesystem::path PasswordPath(int32_t id) const;
  const std::u16string& deviceFolder() const { return deviceFolder_; }

private:
  std::u16string deviceFolder_;
};

// The users the server listed; lives as long as one user selection.
class UserStore : public RecordStore<UserRecord> {
public:
  UserStore() : RecordStore("user") {}
  static UserStore& Process();

  bool Open(std::u16string_view folder = kAccountsFolder);
  void Clear();
  std::optional<UserRecord> Find(int32_t id) const;
  // -1 when the store is not open or the name is too long for a line.
  int Add(const UserRecord& user);
};

// A record from one line of its store file, and the line written for it.
AccountRecord AccountFrom(std::u16string_view line);
UserRecord UserFrom(std::u16string_view line);
std::u16string LineOf(const AccountRecord& record);
std::u16string LineOf(const UserRecord& record);

// Whether a record fits on one line of its store.
bool FitsOnALine(const AccountRecord& record);
bool FitsOnALine(const UserRecord& record);

} // namespace quillory::tovaro
