#pragma once
// The account dialogs: 133 "Manage Accounts", 136 "Edit Account", 142 "User
// Selection" and 141 "Create New User". What they decide lives in
// tovaro/core (account_editing.h, account_settings.h); the server requests
// of 142 and 141 run on a worker thread, which reports back through queued
// calls and never touches a widget.
#include "tovaro/core/account_editing.h"
#include "tovaro/core/server_settings.h"

#include <QDialog>

#include <atomic>
#include <string>
#include <thread>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace quillory::tovaro::app {

// What the user dialogs take: the server as typed in dialog 136.
struct ServerFields {
  QString host;
  QString port;
  QString login;
  QString password;
};

class ManageAccountsDialog : public QDialog {
  Q_OBJECT
public:
  explicit ManageAccountsDialog(QWidget* parent = nullptr, AccountStore& store = AccountStore::Process());
  ~ManageAccountsDialog() override;
  void Refill();
  void Add();
  void Edit();
  void Delete();
  void SetDefault();

private:
  int SelectedPosition() const;
  AccountStore& store_;
  QListWidget* list_ = nullptr;
};

class EditAccountDialog : public QDialog {
  Q_OBJECT
public:
  // position -1: a new account.
  EditAccountDialog(int position, QWidget* parent = nullptr, AccountStore& store = AccountStore::Process());
  void SelectUser();
  void accept() override;
  int position() const { return position_; }

private:
  AccountFields Fields() const;
  AccountStore& store_;
  int position_;
  int32_t userId_ = 0;
  QLineEdit* name_ = nullptr;
  QLineEdit* host_ = nullptr;
  QLineEdit* port_ = nullptr;
  QLineEdit* login_ = nullptr;
  QLineEdit* password_ = nullptr;
  QLineEdit* userName_ = nullptr;
};

class UserSelectionDialog : public QDialog {
  Q_OBJECT
public:
  UserSelectionDialog(ServerFields server, QWidget* parent = nullptr);
  ~UserSelectionDialog() override;
  void NewUser();
  void accept() override;
  void reject() override;
  int32_t userId() const { return userId_; }
  QString userName() const { return userName_; }
  // Until the worker has ended.
  bool fetching() const { return worker_.joinable() && !fetched_; }

protected:
  void showEvent(QShowEvent* event) override;

private:
  void StartFetch();
  void Fetched(bool succeeded);
  void Refill();
  static uint16_t OnEvent(int code, const void* payload, void* user);
  static int OnStatus(int code, const char16_t* text, void* user);

  ServerFields server_;
  int32_t userId_ = 0;
  QString userName_;
  bool started_ = false;
  bool fetched_ = false;
  std::atomic<bool> cancel_{false};
  std::atomic<bool> workerDone_{false};
  std::thread worker_;
  QListWidget* list_ = nullptr;
  QPushButton* newUser_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  QLabel* prompt_ = nullptr;
  QLabel* status_ = nullptr;
  QLabel* retrieving_ = nullptr;
};

class CreateUserDialog : public QDialog {
  Q_OBJECT
public:
  CreateUserDialog(ServerFields server, QWidget* parent = nullptr);
  void accept() override;
  int32_t userId() const { return userId_; }
  QString userName() const;

private:
  ServerFields server_;
  int32_t userId_ = 0;
  QLineEdit* name_ = nullptr;
  QLineEdit* password_ = nullptr;
};

// The event callback of the user dialogs: 3 and 4 show their message (on
// the dialog's thread, waiting for the answer), anything else answers 1.
// `user` is the dialog.
uint16_t UserDialogEvent(int code, const void* payload, void* user);

} // namespace quillory::tovaro::app
