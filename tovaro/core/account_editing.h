#pragma once
// What the account dialogs decide, without their widgets: the list's texts,
// the checks of an edited account and its saving, and the user chosen from
// the server's list.
#include "tovaro/core/account_store.h"

#include <string>
#include <vector>

namespace quillory::tovaro {

inline constexpr char16_t kDefaultMark[] = u" (Default)";
inline constexpr char16_t kMustSelectItem[] = u"Must select an item from the list.";
inline constexpr char16_t kDeleteAccountQuestion[] = u"Delete Account?";
inline constexpr char16_t kNoPasswordKeyMessage[] =
    u"The password cannot be stored: this installation has no password key ([accounts] password_key in "
    u"platform.ini).";

// One line per account in store order: its name, and " (Default)" after the
// default account's.
std::vector<std::u16string> AccountListTexts(const AccountStore& store);

// The fields of the account dialog, as typed.
struct AccountFields {
  std::u16string name;
  std::u16string host;
  std::u16string port;
  std::u16string login;
  std::u16string password;
  int32_t userId = 0;
  std::u16string userName;
};

// Leading and trailing blanks removed.
std::u16string TrimBlanks(std::u16string_view text);

// The message of the first check that fails ("Account name cannot be
// empty.", "IP Address cannot be empty.", "Port cannot be empty.", "Login
// cannot be empty.", "Password cannot be empty.", then, when checkUser,
// "Must Select a User."), or "". The fields are taken trimmed.
std::u16string CheckAccountFields(const AccountFields& fields, bool checkUser);

// The account at `position` as the dialog shows it (the password from its
// file, empty when the file is missing).
AccountFields FieldsOfAccount(const AccountStore& store, int position);

struct SavedAccount {
  std::u16string message; // a check failed: show it, the dialog stays open
  std::string problem;    // saved, but the password file could not be written
  int position = -1;      // where the account is now
};

// Checks the fields and, when they pass, adds a new account (position -1)
// or updates the one at `position`, and writes its password file.
SavedAccount SaveAccount(AccountStore& store, int position, const AccountFields& fields);

// Adds a new account as the "Add" button does: the first account of a store
// becomes its default.
SavedAccount AddAccount(AccountStore& store, const AccountFields& fields);

} // namespace quillory::tovaro
