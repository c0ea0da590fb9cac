#pragma once
// From a stored account, or from the fields of an open dialog, to the
// settings of a session; and the account every installation starts with.
#include "tovaro/core/account_store.h"
#include "tovaro/core/server_settings.h"

#include <string>

namespace quillory::tovaro {

inline constexpr char16_t kDefaultAccountName[] = u"Quillory Remote";
inline constexpr int32_t kDefaultAccountPort = 9300;

// What an installation provides for its first account: the platform
// settings [accounts] default_host, default_login, default_password and
// default_user. Nothing of it is built in.
struct AccountDefaults {
  std::u16string host;
  std::u16string login;
  std::u16string password;
  std::u16string userName;
  static AccountDefaults FromPlatformSettings();
};

// Opens the store and, unless an account named "Quillory Remote" (case
// aside) exists, adds one from the defaults (the default account only when
// there is none yet), writes its password file and saves the store. An
// installation without a default host gets no such account. The store stays
// open. "" or what went wrong.
std::string EnsureDefaultAccount(AccountStore& store, const AccountDefaults& defaults);
std::string EnsureDefaultAccount();

// The settings of the account at `index`, or of the default account for -1
// (raising event 3 through `eventCallback` when there is none). Opens the
// store when it is not open. False when the account cannot be used (no
// such account, no password, no port, host or login): *why says why.
bool SettingsFromAccount(AccountStore& store, int index, SessionEvent eventCallback, void* eventUser,
                         ServerSettings* settings, std::string* why);

// The settings typed into a dialog; the port text as a number (0 when it is
// not one).
ServerSettings SettingsFromFields(std::u16string_view host, std::u16string_view portText, std::u16string_view login,
                                  std::u16string_view password, SessionEvent eventCallback, void* eventUser);

} // namespace quillory::tovaro
