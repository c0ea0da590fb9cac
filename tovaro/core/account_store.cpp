/*
 * Keeps accounts and users in memory as records, read from text files with one line per record.
 * Opening loads and sorts them, the other calls work on the vector by position or id, and Save or
 * Close writes the whole list back. OpenLocked and SaveLocked expect the caller to hold mutex_.
 * Passwords stay out of these lines: each account has its own file, named by its id, in the same
 * folder.
 */
#include "tovaro/core/account_store.h"

#include "platform/text.h"
#include "tovaro/core/download_folder.h"
#include "tovaro/core/password_file.h"
#include "tovaro/core/store_file.h"

#include <sys/stat.h>

#include <algorithm>

namespace quillory::tovaro {

namespace {

// These counts, the lists built by Fields() and the indexes read in AccountFrom and UserFrom must
// agree; a new field means changing all of them.
constexpr size_t kAccountFields = 8;
constexpr size_t kUserFields = 2;

std::u16string Number(int32_t value) { return FromUtf8(std::to_string(value)); }

std::vector<std::u16string> Fields(const AccountRecord& r) {
  // This order is the order in the file, and AccountFrom reads it back by position.
  return {Number(r.id), r.name, r.host, Number(r.port), r.login, Number(r.userId), r.userName, Number(r.isDefault)};
}

std::vector<std::u16string> Fields(const UserRecord& r) { return {Number(r.id), r.name}; }

// For each position, every later record that sorts below it is swapped in.
template <typename Record>
void SortByName(std::vector<Record>& records) {
  // C, A, B becomes A, C, B in the first pass and A, B, C in the second. Equal names are not
  // swapped with each other, but other swaps can change their order.
  for (size_t i = 0; i < records.size(); ++i)
    for (size_t j = i + 1; j < records.size(); ++j)
      if (CompareNames(records[j].name, records[i].name) < 0) std::swap(records[i], records[j]);
}

template <typename Record>
std::vector<std::u16string> Lines(const std::vector<Record>& records) {
  std::vector<std::u16string> lines;
  lines.reserve(records.size());
  for (const Record& r : records) lines.push_back(FormatStoreLine(Fields(r)));
  return lines;
}

} // namespace

AccountRecord AccountFrom(std::u16string_view line) {
  const auto f = ParseStoreLine(line, kAccountFields);
  return {StoreNumber(f[0]), f[1], f[2], StoreNumber(f[3]), f[4], StoreNumber(f[5]), f[6], StoreNumber(f[7])};
}

UserRecord UserFrom(std::u16string_view line) {
  const auto f = ParseStoreLine(line, kUserFields);
  return {StoreNumber(f[0]), f[1]};
}

namespace {

// The record one line of its store file holds.
template <typename Record>
Record RecordFrom(std::u16string_view line);
// The specialisations let the shared OpenLocked parse either record type, though the two parsers
// have different names.
template <>
AccountRecord RecordFrom<AccountRecord>(std::u16string_view line) {
  return AccountFrom(line);
}
template <>
UserRecord RecordFrom<UserRecord>(std::u16string_view line) {
  return UserFrom(line);
}

} // namespace

std::u16string LineOf(const AccountRecord& record) { return FormatStoreLine(Fields(record)); }
std::u16string LineOf(const UserRecord& record) { return FormatStoreLine(Fields(record)); }

// Measures the formatted line, so the numbers and whatever the format adds count towards the limit
// as well as the texts.
bool FitsOnALine(const AccountRecord& record) { return LineOf(record).size() <= kLongestStoreLine; }
bool FitsOnALine(const UserRecord& record) { return LineOf(record).size() <= kLongestStoreLine; }

bool StoreFile::Locate(std::u16string_view folder, std::u16string_view name) {
  // Clears the reason of an earlier failure, so that why_ speaks of this attempt only.
  why_.clear();
  const auto path = HostPath(folder);
  if (!path) {
    why_ = ToUtf8(folder) + ": not a valid folder";
    return false;
  }
  folder_ = *path;
  file_ = folder_ / ToUtf8(name);
  if (!EnsureFolder(folder_)) {
    why_ = folder_.string() + ": the accounts folder cannot be created";
    return false;
  }
  // Only its owner reads the accounts and their passwords.
  ::chmod(folder_.c_str(), 0700);
  return true;
}

template <typename Record>
bool RecordStore<Record>::OpenLocked(std::u16string_view folder, std::u16string_view name) {
  // An open store is not read again, so unsaved changes survive a second Open; the folder passed
  // then is ignored.
  if (open_) return true;
  if (!file_.Locate(folder, name)) return false;
  records_.clear();
  for (const auto& line : ReadStoreLines(file_.file())) records_.push_back(RecordFrom<Record>(line));
  // The only place that sorts: records added or renamed later keep their position until the store
  // is closed and opened again.
  SortByName(records_);
  open_ = true;
  return true;
}

template <typename Record>
bool RecordStore<Record>::IsOpen() const {
  std::lock_guard lock(mutex_);
  return open_;
}

template <typename Record>
std::string RecordStore<Record>::SaveLocked() {
  if (!open_) return std::string("the ") + kind_ + " store is not open";
  // The result is kept as the file's reason and also returned; an empty text means the file was
  // written.
  file_.why() = WriteStoreFile(file_.file(), Lines(records_));
  return file_.why();
}

template <typename Record>
std::string RecordStore<Record>::Save() {
  std::lock_guard lock(mutex_);
  return SaveLocked();
}

template <typename Record>
std::string RecordStore<Record>::Close() {
  std::lock_guard lock(mutex_);
  if (!open_) return "";
  // Must come before the clearing below, or an empty list would be written over the file.
  std::string problem = SaveLocked();
  records_.clear();
  open_ = false;
  return problem;
}

template <typename Record>
int RecordStore<Record>::Count() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(records_.size());
}

template <typename Record>
std::optional<Record> RecordStore<Record>::Get(int index) const {
  std::lock_guard lock(mutex_);
  if (index < 0 || index >= static_cast<int>(records_.size())) return std::nullopt;
  // Hands out a copy, so the caller holds nothing that points into the vector once the lock is
  // released.
  return records_[static_cast<size_t>(index)];
}

// The template bodies are in this source file, so each record type used elsewhere has to be
// instantiated here; without its line the program would not link.
template class RecordStore<AccountRecord>;
template class RecordStore<UserRecord>;

AccountStore& AccountStore::Process() {
  // Built on the first call; the language makes that initialisation thread-safe.
  static AccountStore store;
  return store;
}

bool AccountStore::Open(std::u16string_view folder) {
  std::lock_guard lock(mutex_);
  // Tested here as well as in OpenLocked, so that deviceFolder_ keeps naming the folder of the
  // store that is open when another one is passed.
  if (open_) return true;
  if (!OpenLocked(folder, kAccountStoreName)) return false;
  deviceFolder_ = folder;
  return true;
}

int AccountStore::Add(const AccountRecord& record) {
  std::lock_guard lock(mutex_);
  if (!open_ || !FitsOnALine(record)) return -1;
  records_.push_back(record);
  // The position is looked up by id and the first match wins, so the id must be new, as NextId()
  // supplies it.
  for (size_t i = 0; i < records_.size(); ++i)
    if (records_[i].id == record.id) return static_cast<int>(i);
  return -1;
}

bool AccountStore::Update(const AccountRecord& record) {
  std::lock_guard lock(mutex_);
  if (!FitsOnALine(record)) return false;
  // The id is the key and is not changed by an update. A closed store holds no records, so the
  // search fails there and gives false.
  for (AccountRecord& r : records_)
    if (r.id == record.id) {
      r = record;
      return true;
    }
  return false;
}

bool AccountStore::Delete(int index) {
  std::lock_guard lock(mutex_);
  if (index < 0 || index >= static_cast<int>(records_.size())) return false;
  // Later records move down by one, so positions a caller took before this call may now mean
  // another account.
  records_.erase(records_.begin() + index);
  return true;
}

int AccountStore::DefaultIndex() const {
  std::lock_guard lock(mutex_);
  for (size_t i = 0; i < records_.size(); ++i)
    if (records_[i].isDefault > 0) return static_cast<int>(i);
  return -1;
}

void AccountStore::SetDefault(int index) {
  std::lock_guard lock(mutex_);
  // A position out of range, such as the -1 of a failed Add, leaves the present default alone.
  if (index < 0 || index >= static_cast<int>(records_.size())) return;
  // Marks one record and clears the others, so that a single default remains.
  for (size_t i = 0; i < records_.size(); ++i) records_[i].isDefault = static_cast<int>(i) == index ? 1 : 0;
}

int32_t AccountStore::NextId() const {
  std::lock_guard lock(mutex_);
  int32_t largest = 0;
  for (const AccountRecord& r : records_) largest = std::max(largest, r.id);
  // Ids 1, 2 and 5 give 6, and an empty store gives 1. Nothing is reserved: until Add stores the
  // record, a second call returns the same number.
  return largest + 1;
}

int AccountStore::FindByName(std::u16string_view name) const {
  std::lock_guard lock(mutex_);
  for (size_t i = 0; i < records_.size(); ++i)
    if (CompareNames(records_[i].name, name) == 0) return static_cast<int>(i);
  return -1;
}

// Account 7 has the file psw7. The id and not the position names it, so sorting or deleting other
// accounts does not change which password belongs to whom.
std::filesystem::path AccountStore::PasswordPath(int32_t id) const { return folder() / ("psw" + std::to_string(id)); }

std::optional<std::u16string> AccountStore::ReadPassword(int index, std::string* why) const {
  // Get takes the mutex and releases it again, so it is not held while the file is read.
  const auto record = Get(index);
  if (!record) {
    *why = "no account at position " + std::to_string(index);
    return std::nullopt;
  }
  return ReadPasswordFile(PasswordPath(record->id), why);
}

std::string AccountStore::WritePassword(std::u16string_view password, int index) {
  const auto record = Get(index);
  // The account must already be in the store, because its id is needed for the file's name.
  if (!record) return "no account at position " + std::to_string(index);
  return WritePasswordFile(PasswordPath(record->id), password);
}

UserStore& UserStore::Process() {
  static UserStore store;
  return store;
}

bool UserStore::Open(std::u16string_view folder) {
  std::lock_guard lock(mutex_);
  return OpenLocked(folder, kUserStoreName);
}

void UserStore::Clear() {
  std::lock_guard lock(mutex_);
  // The store stays open, so Add can refill it; a Save before that writes an empty list.
  records_.clear();
}

std::optional<UserRecord> UserStore::Find(int32_t id) const {
  std::lock_guard lock(mutex_);
  for (const UserRecord& r : records_)
    if (r.id == id) return r;
  return std::nullopt;
}

int UserStore::Add(const UserRecord& user) {
  std::lock_guard lock(mutex_);
  if (!open_ || !FitsOnALine(user)) return -1;
  records_.push_back(user);
  // The record was just appended under the same lock, so its position is the last one.
  return static_cast<int>(records_.size()) - 1;
}

} // namespace quillory::tovaro
