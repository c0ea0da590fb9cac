/*
 * Seeds the account store from the platform settings and turns a stored account or typed fields
 * into the settings of a session. EnsureDefaultAccount and SettingsFromAccount both open the store
 * themselves, so neither depends on an earlier Open, and both leave it open. SettingsFromFields
 * touches no store and makes no checks.
 */
#include "tovaro/core/account_settings.h"

#include "platform/settings.h"
#include "platform/text.h"
#include "tovaro/core/store_file.h"

#include <vector>

namespace quillory::tovaro {

namespace {

std::u16string Setting(const char* key) {
  std::vector<char> value(1024);
  const int length = qyGetPlatformSetting("accounts", key, nullptr, value.data(), static_cast<int>(value.size()));
  // A missing or empty setting ends as an empty string; for the host this means that no account is
  // created.
  return length > 0 ? FromUtf8(std::string_view(value.data(), static_cast<size_t>(length))) : std::u16string();
}

} // namespace

AccountDefaults AccountDefaults::FromPlatformSettings() {
  // The braces fill the members in the order they are declared. All four have the same type, so
  // reordering them in the struct would mix up the values without a compile error.
  return {Setting("default_host"), Setting("default_login"), Setting("default_password"), Setting("default_user")};
}

std::string EnsureDefaultAccount(AccountStore& store, const AccountDefaults& defaults) {
  if (!store.Open()) return store.why();
  // An existing account of that name is left as it is, whatever the platform settings now say.
  if (store.FindByName(kDefaultAccountName) >= 0) return "";
  if (defaults.host.empty()) return ""; // the installation provides no server
  AccountRecord record;
  record.id = store.NextId();
  record.name = kDefaultAccountName;
  record.host = defaults.host;
  record.port = kDefaultAccountPort;
  record.login = defaults.login;
  record.userId = 1;
  record.userName = defaults.userName;
  // DefaultIndex() gives -1 when no account is marked, and only then is this one marked; an
  // existing default keeps its place.
  record.isDefault = store.DefaultIndex() < 0 ? 1 : 0;
  const int position = store.Add(record);
  // Leaves before the password file and the store file are touched.
  if (position < 0) return "the \"Quillory Remote\" account is too long for a line of the account store";
  std::string problem = store.WritePassword(defaults.password, position);
  // Saved even when the password could not be written, so the account itself is kept. If both
  // steps fail, the password problem is the one reported.
  const std::string saved = store.Save();
  if (problem.empty()) problem = saved;
  return problem;
}

std::string EnsureDefaultAccount() {
  // Works on the process-wide store, which other callers then find open.
  return EnsureDefaultAccount(AccountStore::Process(), AccountDefaults::FromPlatformSettings());
}

bool SettingsFromAccount(AccountStore& store, int index, SessionEvent eventCallback, void* eventUser,
                         ServerSettings* settings, std::string* why) {
  // Set before the first exit, so these two are filled in even when the result is false.
  settings->eventCallback = eventCallback;
  settings->eventUser = eventUser;
  if (!store.Open()) {
    *why = store.why();
    return false;
  }
  // Only -1 stands for the default account. Another negative index goes on to Get and ends as "no
  // account at position".
  if (index == -1) {
    index = store.DefaultIndex();
    if (index < 0) {
      if (eventCallback) eventCallback(kEventNoConfiguration, nullptr, eventUser);
      *why = "no account is the default";
      return false;
    }
  }
  const auto record = store.Get(index);
  if (!record) {
    *why = "no account at position " + std::to_string(index);
    return false;
  }
  settings->accountId = record->id;
  settings->accountName = record->name;
  settings->host = record->host;
  settings->port = static_cast<uint16_t>(record->port);
  settings->login = record->login;
  settings->userId = record->userId;
  settings->userName = record->userName;
  // The folder as it was given to Open, not the host path made from it.
  settings->accountsFolder = store.deviceFolder();
  const std::string account = "the account \"" + ToUtf8(record->name) + "\"";
  // A failed read leaves its reason in *why, and the message below puts the account's name in
  // front of it.
  const auto password = store.ReadPassword(index, why);
  if (!password) {
    *why = account + " has no password: " + *why;
    return false;
  }
  settings->password = *password;
  // By now *settings is filled, but a false result means it must not be used. Only the first gap
  // is named, in the order port, host, login, password; a password file that holds an empty text
  // counts as a gap.
  if (settings->port == 0 || settings->host.empty() || settings->login.empty() || settings->password.empty()) {
    *why = account + " lacks " + std::string(settings->port == 0      ? "a port"
                                             : settings->host.empty() ? "a host"
                                             : settings->login.empty() ? "a login"
                                                                       : "a password");
    return false;
  }
  return true;
}

ServerSettings SettingsFromFields(std::u16string_view host, std::u16string_view portText, std::u16string_view login,
                                  std::u16string_view password, SessionEvent eventCallback, void* eventUser) {
  // The account's id and name, the user and the accounts folder keep the values of a fresh
  // ServerSettings, as the fields belong to no stored account.
  ServerSettings settings;
  settings.host = host;
  settings.port = static_cast<uint16_t>(StoreNumber(portText));
  settings.login = login;
  settings.password = password;
  settings.eventCallback = eventCallback;
  settings.eventUser = eventUser;
  return settings;
}

} // namespace quillory::tovaro
