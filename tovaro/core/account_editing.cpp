/*
 * Turns account records into the texts and fields the dialogs show, and typed fields back into
 * records. SaveAccount checks the fields, updates or adds the record and then writes the password
 * to a file of its own; AddAccount wraps it to mark a first account as the default. Record changes
 * stay in the store's memory until its Save or Close, while the password file is written at once.
 */
#include "tovaro/core/account_editing.h"

#include "platform/text.h"
#include "tovaro/core/store_file.h"

namespace quillory::tovaro {

namespace {
constexpr int32_t kLargestPort = 65535;
}

std::vector<std::u16string> AccountListTexts(const AccountStore& store) {
  std::vector<std::u16string> texts;
  for (int i = 0; i < store.Count(); ++i) {
    const auto record = store.Get(i);
    // Count and Get lock the store separately, so a position can be gone by the time it is read.
    if (!record) continue;
    texts.push_back(record->name + (record->isDefault > 0 ? kDefaultMark : u""));
  }
  return texts;
}

std::u16string TrimBlanks(std::u16string_view text) {
  constexpr std::u16string_view kBlanks = u" \t\r\n";
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == std::u16string_view::npos) return u"";
  // For " ab " the first non-blank is at 1 and the last at 2, so 2 - 1 + 1 = 2 characters are
  // kept.
  return std::u16string(text.substr(first, text.find_last_not_of(kBlanks) - first + 1));
}

std::u16string CheckAccountFields(const AccountFields& fields, bool checkUser) {
  if (TrimBlanks(fields.name).empty()) return u"Account name cannot be empty.";
  if (TrimBlanks(fields.host).empty()) return u"IP Address cannot be empty.";
  // The limit of five characters below keeps the number at 99999 or less before the range is
  // tested; it also refuses "000080".
  const std::u16string port = TrimBlanks(fields.port);
  if (port.empty()) return u"Port cannot be empty.";
  if (TrimBlanks(fields.login).empty()) return u"Login cannot be empty.";
  if (TrimBlanks(fields.password).empty()) return u"Password cannot be empty.";
  if (checkUser && (TrimBlanks(fields.userName).empty() || fields.userId == 0)) return u"Must Select a User.";
  // A number past 16 bits would reach another port.
  if (port.find_first_not_of(u"0123456789") != std::u16string::npos || port.size() > 5 ||
      StoreNumber(port) < 1 || StoreNumber(port) > kLargestPort)
    return u"Port must be a number from 1 to 65535.";
  return u"";
}

AccountFields FieldsOfAccount(const AccountStore& store, int position) {
  AccountFields fields;
  const auto record = store.Get(position);
  if (!record) return fields;
  fields.name = record->name;
  fields.host = record->host;
  fields.port = FromUtf8(std::to_string(record->port));
  fields.login = record->login;
  std::string why;
  // The reason for a failed read is dropped. The dialog shows an empty password, and the checks
  // then ask for one before the account can be saved.
  fields.password = store.ReadPassword(position, &why).value_or(u"");
  fields.userId = record->userId;
  fields.userName = record->userName;
  return fields;
}

SavedAccount SaveAccount(AccountStore& store, int position, const AccountFields& fields) {
  SavedAccount saved;
  saved.message = CheckAccountFields(fields, true);
  if (!saved.message.empty()) return saved;
  AccountRecord record;
  if (position >= 0) {
    const auto old = store.Get(position);
    if (!old) {
      saved.message = u"The account is no longer in the list.";
      return saved;
    }
    // Starting from the stored record keeps its id and isDefault, which the fields do not carry;
    // the id also names the password file.
    record = *old;
  } else {
    record.id = store.NextId();
    record.isDefault = 0;
  }
  record.name = TrimBlanks(fields.name);
  record.host = TrimBlanks(fields.host);
  record.port = StoreNumber(TrimBlanks(fields.port));
  record.login = TrimBlanks(fields.login);
  record.userId = fields.userId;
  record.userName = TrimBlanks(fields.userName);
  if (position >= 0) {
    // Update finds the record by id and replaces it in place, so the position stays valid.
    saved.position = store.Update(record) ? position : -1;
  } else {
    saved.position = store.Add(record);
  }
  if (saved.position < 0) {
    saved.message = u"The account's texts are too long to be stored.";
    return saved;
  }
  // A new account's password is kept as well: without it the account could
  // not be used.
  saved.problem = store.WritePassword(TrimBlanks(fields.password), saved.position);
  return saved;
}

SavedAccount AddAccount(AccountStore& store, const AccountFields& fields) {
  // Must be read before saving, since the new record itself raises the count.
  const bool wasEmpty = store.Count() == 0;
  SavedAccount saved = SaveAccount(store, -1, fields);
  // A failed password write leaves message empty, so the account still becomes the default.
  if (saved.message.empty() && wasEmpty) store.SetDefault(saved.position);
  return saved;
}

} // namespace quillory::tovaro
