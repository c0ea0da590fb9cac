/*
 * Builds four dialogs that open one from another: the account list, the editor for one account,
 * the picker of a server's users and the form that creates a user. The inner two hand their result
 * back through getters read after exec() returns Accepted. The picked user's id and name wait in
 * the editor until OK saves the account. Server calls run on worker threads, and their results and
 * errors return to the dialog's thread as queued calls, so that thread has to keep processing
 * events while a worker runs.
 */
#include "tovaro/app/account_dialogs.h"

#include "tovaro/app/message_boxes.h"
#include "tovaro/core/account_settings.h"
#include "tovaro/core/document_conversion.h"
#include "tovaro/core/password_file.h"
#include "tovaro/core/user_requests.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace quillory::tovaro::app {

namespace {

// The number becomes the object name; the label without its '&' shortcut marks becomes the
// accessible name. Inside a dialog a push button is auto-default unless told otherwise, and Enter
// in a field could then press it instead of OK.
QPushButton* Button(const char* number, const QString& label, QWidget* parent) {
  auto* button = new QPushButton(label, parent);
  button->setObjectName(QString::fromLatin1(number));
  button->setAccessibleName(QString(label).remove(QLatin1Char('&')));
  button->setAutoDefault(false);
  return button;
}

// Appends one captioned row, so the order of calls is the order of the rows. The buddy link makes
// a shortcut in the caption lead to the field.
QLineEdit* Edit(const char* number, const QString& label, QFormLayout* form, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(number));
  edit->setAccessibleName(label);
  auto* caption = new QLabel(label, parent);
  caption->setBuddy(edit);
  form->addRow(caption, edit);
  return edit;
}

// A null number leaves the object name unset, for text that no code needs to look up.
QLabel* Static(const char* number, const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  if (number) label->setObjectName(QString::fromLatin1(number));
  label->setAccessibleName(text);
  label->setWordWrap(true);
  return label;
}

// OK (1) and Cancel (2), or the labels a dialog gives them.
QDialogButtonBox* OkCancel(QDialog* dialog, const QString& ok = QStringLiteral("OK"),
                           const QString& cancel = QStringLiteral("Cancel")) {
  auto* buttons = new QDialogButtonBox(dialog);
  QPushButton* okButton = buttons->addButton(ok, QDialogButtonBox::AcceptRole);
  // The object names matter to code: UserSelectionDialog finds both buttons again by "1" and "2".
  okButton->setObjectName(QStringLiteral("1"));
  okButton->setAccessibleName(ok);
  okButton->setDefault(true);
  QPushButton* cancelButton = buttons->addButton(cancel, QDialogButtonBox::RejectRole);
  cancelButton->setObjectName(QStringLiteral("2"));
  cancelButton->setAccessibleName(cancel);
  // accept and reject are virtual, so these connections reach a dialog's own override. That is how
  // OK runs the checks in the editor and in the create form.
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

// Shows an error on the dialog's thread, from whichever thread asks, and
// returns once it has been answered.
void ShowFromAnyThread(QWidget* dialog, const QString& text) {
  // A blocking queued call to the thread already running would wait for itself for ever, hence the
  // direct path.
  if (QThread::currentThread() == dialog->thread()) {
    ShowError(dialog, text);
    return;
  }
  // The asking thread sleeps until the box is answered. The dialog's thread must therefore keep
  // handling events, and joining the asking thread at this point would hang both.
  QMetaObject::invokeMethod(dialog, [dialog, text] { ShowError(dialog, text); }, Qt::BlockingQueuedConnection);
}

// Runs work on a thread of its own while the dialog's thread keeps
// painting (user input waits).
template <typename Work>
void RunOffThread(Work work) {
  // The loop and whatever work captured by reference live on the caller's stack; the join at the
  // end keeps them alive for as long as the worker uses them.
  QEventLoop loop;
  std::thread worker([&] {
    work();
    // Queued rather than called directly: if work ends before exec() has begun, the quit waits as
    // an event and still ends the loop.
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  // With input held back, a second click on a button cannot start the same work again from inside
  // this loop.
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  worker.join();
}

} // namespace

// user must have been a QWidget pointer when it was turned into void*, because it is cast back to
// exactly that type; StartFetch casts the dialog first for this reason. The payload is read for
// kEventError alone, as zero-terminated UTF-16. Other codes show nothing, and the answer is 1 in
// every case.
uint16_t UserDialogEvent(int code, const void* payload, void* user) {
  auto* dialog = static_cast<QWidget*>(user);
  if (code == kEventNoConfiguration) ShowFromAnyThread(dialog, Text(kNoConfigurations));
  if (code == kEventError) ShowFromAnyThread(dialog, QString::fromUtf16(static_cast<const char16_t*>(payload)));
  return 1;
}

// 133 "Manage Accounts"

ManageAccountsDialog::ManageAccountsDialog(QWidget* parent, AccountStore& store) : QDialog(parent), store_(store) {
  setObjectName(QStringLiteral("133"));
  setWindowTitle(QStringLiteral("Manage Accounts"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Static(nullptr,
                           QStringLiteral("Each account defines a remote computer running Stratum Server accessible "
                                          "from your handheld to perform translations."),
                           this));
  auto* group = new QGroupBox(QStringLiteral("Accounts"), this);
  auto* inGroup = new QVBoxLayout(group);
  list_ = new QListWidget(group);
  list_->setObjectName(QStringLiteral("1000"));
  list_->setAccessibleName(QStringLiteral("Accounts"));
  inGroup->addWidget(list_);
  layout->addWidget(group);
  auto* row = new QHBoxLayout;
  QPushButton* add = Button("1001", QStringLiteral("Add"), this);
  QPushButton* edit = Button("1003", QStringLiteral("Edit"), this);
  QPushButton* remove = Button("1002", QStringLiteral("Delete"), this);
  row->addWidget(add);
  row->addWidget(edit);
  row->addWidget(remove);
  layout->addLayout(row);
  QPushButton* makeDefault = Button("1004", QStringLiteral("Set Account As Default"), this);
  QPushButton* done = Button("1005", QStringLiteral("Done"), this);
  auto* lower = new QHBoxLayout;
  lower->addWidget(makeDefault);
  lower->addStretch();
  lower->addWidget(done);
  layout->addLayout(lower);
  connect(add, &QPushButton::clicked, this, &ManageAccountsDialog::Add);
  connect(edit, &QPushButton::clicked, this, &ManageAccountsDialog::Edit);
  connect(remove, &QPushButton::clicked, this, &ManageAccountsDialog::Delete);
  connect(makeDefault, &QPushButton::clicked, this, &ManageAccountsDialog::SetDefault);
  connect(done, &QPushButton::clicked, this, &QDialog::accept);
  connect(list_, &QListWidget::itemActivated, this, &ManageAccountsDialog::Edit);
  // The store is open from here until the dialog finishes. The destructor closes it again for a
  // dialog destroyed without finishing, so Close must tolerate a second call.
  connect(this, &QDialog::finished, this, [this] { store_.Close(); });
  store_.Open();
  Refill();
  resize(420, 360);
}

ManageAccountsDialog::~ManageAccountsDialog() { store_.Close(); }

// Rebuilds every row instead of patching the list, so the position kept in each item is numbered
// afresh. When A, B and C lose B, the row for C carries 1 where it carried 2. The selection is
// lost with the old rows.
void ManageAccountsDialog::Refill() {
  list_->clear();
  const auto texts = AccountListTexts(store_);
  for (size_t i = 0; i < texts.size(); ++i) {
    auto* item = new QListWidgetItem(Text(texts[i]), list_);
    item->setData(Qt::UserRole, static_cast<int>(i));
  }
}

// An item can be current without being selected, so both are checked. Callers must test for -1
// before going on, because EditAccountDialog takes -1 as a request for a new account.
int ManageAccountsDialog::SelectedPosition() const {
  const QListWidgetItem* item = list_->currentItem();
  return item && item->isSelected() ? item->data(Qt::UserRole).toInt() : -1;
}

void ManageAccountsDialog::Add() {
  // Asked before the editor runs, since saving changes the count. The first account, at position
  // 0, becomes the default; later ones leave the default as it is.
  const bool wasEmpty = store_.Count() == 0;
  EditAccountDialog edit(-1, this, store_);
  if (edit.exec() == QDialog::Accepted && wasEmpty) store_.SetDefault(0);
  Refill();
}

void ManageAccountsDialog::Edit() {
  const int position = SelectedPosition();
  // No selection is passed over in silence here, unlike in Delete and SetDefault. Letting -1
  // through would open an empty editor.
  if (position < 0) return;
  EditAccountDialog edit(position, this, store_);
  edit.exec();
  Refill();
}

void ManageAccountsDialog::Delete() {
  const int position = SelectedPosition();
  if (position < 0) {
    ShowError(this, Text(kMustSelectItem));
    return;
  }
  if (!AskYesNo(this, Text(kDeleteAccountQuestion))) return;
  store_.Delete(position); // its password file stays
  Refill();
}

void ManageAccountsDialog::SetDefault() {
  const int position = SelectedPosition();
  if (position < 0) {
    ShowError(this, Text(kMustSelectItem));
    return;
  }
  store_.SetDefault(position);
  Refill();
}

// 136 "Edit Account"

EditAccountDialog::EditAccountDialog(int position, QWidget* parent, AccountStore& store)
    : QDialog(parent), store_(store), position_(position) {
  setObjectName(QStringLiteral("136"));
  setWindowTitle(QStringLiteral("Edit Account"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  name_ = Edit("1007", QStringLiteral("Account Name:"), form, this);
  host_ = Edit("1003", QStringLiteral("IP or Host:"), form, this);
  port_ = Edit("1004", QStringLiteral("Port #"), form, this);
  // Keeps anything but digits out while typing. It still accepts an empty field and 99999, so code
  // reading the field cannot take a usable port for granted.
  port_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), port_));
  login_ = Edit("1005", QStringLiteral("Login:"), form, this);
  password_ = Edit("1006", QStringLiteral("Password:"), form, this);
  password_->setEchoMode(QLineEdit::Password);
  layout->addLayout(form);
  auto* userRow = new QHBoxLayout;
  QPushButton* select = Button("1009", QStringLiteral("Select User"), this);
  userName_ = new QLineEdit(this);
  userName_->setObjectName(QStringLiteral("1008"));
  userName_->setAccessibleName(QStringLiteral("Selected user"));
  userName_->setReadOnly(true);
  userRow->addWidget(select);
  userRow->addWidget(userName_);
  layout->addLayout(userRow);
  layout->addWidget(OkCancel(this));
  connect(select, &QPushButton::clicked, this, &EditAccountDialog::SelectUser);

  // A position of 0 or more loads the stored account; -1 leaves the fields blank. userId_ has no
  // widget, so it is kept aside here and goes out again through Fields(), which preserves it when
  // the user is not chosen anew.
  if (position_ >= 0) {
    const AccountFields fields = FieldsOfAccount(store_, position_);
    name_->setText(Text(fields.name));
    host_->setText(Text(fields.host));
    port_->setText(Text(fields.port));
    login_->setText(Text(fields.login));
    password_->setText(Text(fields.password));
    userName_->setText(Text(fields.userName));
    userId_ = fields.userId;
  }
  resize(380, sizeHint().height());
}

// The values are matched by position, so their order must follow the members of AccountFields.
// Most have the same type, and swapping two of them would still compile. The texts are returned as
// typed, blanks included.
AccountFields EditAccountDialog::Fields() const {
  return {Wide(name_->text()),  Wide(host_->text()),     Wide(port_->text()), Wide(login_->text()),
          Wide(password_->text()), userId_, Wide(userName_->text())};
}

void EditAccountDialog::SelectUser() {
  const AccountFields fields = Fields();
  if (const std::u16string message = CheckAccountFields(fields, false); !message.empty()) {
    ShowError(this, Text(message));
    return;
  }
  // Built from what is typed now, not from the stored account, so a user can be chosen before a
  // new account is saved.
  UserSelectionDialog users({Text(TrimBlanks(fields.host)), Text(TrimBlanks(fields.port)),
                             Text(TrimBlanks(fields.login)), Text(TrimBlanks(fields.password))},
                            this);
  // Cancelling keeps the user chosen earlier. Otherwise id and name are replaced together, so the
  // pair that Fields() returns belongs to one user.
  if (users.exec() != QDialog::Accepted) return;
  userId_ = users.userId();
  userName_->setText(users.userName());
}

// SaveAccount reports in two ways. A message keeps the dialog open for another try; a problem is
// shown, but the dialog still closes as accepted, and the caller refills its list.
void EditAccountDialog::accept() {
  const SavedAccount saved = SaveAccount(store_, position_, Fields());
  if (!saved.message.empty()) {
    ShowError(this, Text(saved.message));
    return;
  }
  position_ = saved.position;
  if (!saved.problem.empty()) {
    std::string why;
    // PasswordKey is called just to choose the wording: when it yields nothing, the text about the
    // missing key replaces the problem that the save reported.
    ShowError(this, PasswordKey(&why) ? QString::fromStdString(saved.problem) : Text(kNoPasswordKeyMessage));
  }
  QDialog::accept();
}

// 142 "User Selection"

UserSelectionDialog::UserSelectionDialog(ServerFields server, QWidget* parent)
    : QDialog(parent), server_(std::move(server)) {
  setObjectName(QStringLiteral("142"));
  setWindowTitle(QStringLiteral("User Selection"));
  // The user store is shared by the whole process. Clearing it keeps users of a server asked
  // earlier out of this list.
  UserStore::Process().Open();
  UserStore::Process().Clear();
  auto* layout = new QVBoxLayout(this);
  prompt_ = Static("1059",
                   QStringLiteral("Please select a user from the list below. This user name will identify this "
                                  "handheld on the remote computer. "),
                   this);
  retrieving_ = Static("1060", QStringLiteral("Retrieving user list from server:"), this);
  status_ = Static("1058", QString(), this);
  status_->setAccessibleName(QStringLiteral("Status"));
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("1010"));
  list_->setAccessibleName(QStringLiteral("Users"));
  newUser_ = Button("1050", QStringLiteral("New User"), this);
  QDialogButtonBox* buttons = OkCancel(this);
  ok_ = buttons->findChild<QPushButton*>(QStringLiteral("1"));
  cancelButton_ = buttons->findChild<QPushButton*>(QStringLiteral("2"));
  layout->addWidget(prompt_);
  layout->addWidget(retrieving_);
  layout->addWidget(status_);
  layout->addWidget(list_);
  layout->addWidget(newUser_);
  layout->addWidget(buttons);
  // While the fetch runs only the status texts are visible. Cancel is hidden too, so Escape or
  // closing the window is the way out, and both arrive at reject(). Fetched shows these widgets
  // again.
  for (QWidget* hidden : std::initializer_list<QWidget*>{prompt_, ok_, cancelButton_, list_, newUser_}) hidden->hide();
  connect(newUser_, &QPushButton::clicked, this, &UserSelectionDialog::NewUser);
  connect(list_, &QListWidget::itemActivated, this, &UserSelectionDialog::accept);
  resize(400, 320);
}

// A plain join could hang, because the worker may be blocked in ShowFromAnyThread until this
// thread shows its box. Events are therefore processed until workerDone_, the worker's last step,
// is set; the join after that is short.
UserSelectionDialog::~UserSelectionDialog() {
  // The worker is told to stop; a message it still shows is answered here.
  cancel_.store(true);
  while (worker_.joinable() && !workerDone_.load()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  if (worker_.joinable()) worker_.join();
  UserStore::Process().Close();
}

void UserSelectionDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A dialog gets a show event each time it is shown, and a second fetch would assign to a thread
  // that is still joinable, which ends the program.
  if (started_) return;
  started_ = true;
  // A zero timer fires from the event loop, after this show event has returned.
  QTimer::singleShot(0, this, &UserSelectionDialog::StartFetch);
}

int UserSelectionDialog::OnStatus(int, const char16_t* text, void* user) {
  auto* self = static_cast<UserSelectionDialog*>(user);
  // Copied before queuing, since the caller's buffer may be gone by the time the label is set on
  // the dialog's thread.
  const QString shown = QString::fromUtf16(text);
  QMetaObject::invokeMethod(self, [self, shown] { self->status_->setText(shown); }, Qt::QueuedConnection);
  // Cancelling travels through this return value, so the fetch learns of it at its next status
  // report and not sooner.
  return self->cancel_.load() ? 0 : 1;
}

void UserSelectionDialog::StartFetch() {
  worker_ = std::thread([this] {
    ServerSettings settings = SettingsFromFields(Wide(server_.host), Wide(server_.port), Wide(server_.login),
                                                 Wide(server_.password), &UserDialogEvent, static_cast<QWidget*>(this));
    settings.statusCallback = &UserSelectionDialog::OnStatus;
    settings.statusUser = this;
    std::vector<UserRecord> users;
    const bool succeeded = FetchUserList(settings, &users) == 0;
    if (succeeded) {
      // The dialog's own methods leave the store alone until Fetched has run, so the worker does
      // not share it while filling it. A failed fetch leaves it empty, as the constructor made it.
      UserStore& store = UserStore::Process();
      store.Clear();
      for (const UserRecord& user : users) store.Add(user);
    }
    QMetaObject::invokeMethod(this, [this, succeeded] { Fetched(succeeded); }, Qt::QueuedConnection);
    workerDone_.store(true);
  });
}

void UserSelectionDialog::Fetched(bool succeeded) {
  // Set after a failure as well: it says that the fetch is over, not that it worked, and from here
  // on reject() closes the dialog at once.
  fetched_ = true;
  if (!succeeded) {
    ShowError(this, QStringLiteral("Failed to retrieve User List."));
    QDialog::reject();
    return;
  }
  status_->hide();
  retrieving_->hide();
  for (QWidget* shown : std::initializer_list<QWidget*>{prompt_, ok_, cancelButton_, list_, newUser_}) shown->show();
  // Answering no leaves an empty list with New User still on offer. Answering yes needs no Refill
  // here, because NewUser ends with one.
  if (UserStore::Process().Count() == 0 &&
      AskYesNo(this, QStringLiteral("No Users Available. Create a New One?"))) {
    NewUser();
    return;
  }
  Refill();
}

void UserSelectionDialog::Refill() {
  list_->clear();
  const UserStore& store = UserStore::Process();
  for (int i = 0; i < store.Count(); ++i) {
    const auto user = store.Get(i);
    auto* item = new QListWidgetItem(Text(user->name), list_);
    // The row carries the user's id rather than its index, and accept() looks the record up by
    // that id.
    item->setData(Qt::UserRole, user->id);
  }
}

void UserSelectionDialog::NewUser() {
  CreateUserDialog create(server_, this);
  // The server has the user by now; adding the record here saves fetching the list again. Refill
  // selects no row, so the new user still has to be picked.
  if (create.exec() == QDialog::Accepted) UserStore::Process().Add({create.userId(), Wide(create.userName())});
  Refill();
}

void UserSelectionDialog::accept() {
  // Reached from OK and from activating a row. Without a finished fetch, a selected row and a
  // matching record, the dialog stays open, so Accepted means that userId_ and userName_ are set.
  if (!fetched_) return;
  const QListWidgetItem* item = list_->currentItem();
  if (!item || !item->isSelected()) return;
  const auto user = UserStore::Process().Find(item->data(Qt::UserRole).toInt());
  if (!user) return;
  userId_ = user->id;
  userName_ = Text(user->name);
  QDialog::accept();
}

// Before showEvent has set started_, no call of Fetched is on its way to end the dialog, so it
// closes directly.
void UserSelectionDialog::reject() {
  // While the list is being fetched the worker is asked to stop; the
  // dialog ends when it has.
  if (!fetched_ && started_) {
    cancel_.store(true);
    return;
  }
  QDialog::reject();
}

// 141 "Create New User"

CreateUserDialog::CreateUserDialog(ServerFields server, QWidget* parent) : QDialog(parent), server_(std::move(server)) {
  setObjectName(QStringLiteral("141"));
  setWindowTitle(QStringLiteral("Create New User"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Static(nullptr,
                           QStringLiteral("Please enter a username and password that will uniquely identify you on "
                                          "this remote computer."),
                           this));
  auto* form = new QFormLayout;
  name_ = Edit("1051", QStringLiteral("User name:"), form, this);
  password_ = Edit("1053", QStringLiteral("Password:"), form, this);
  password_->setEchoMode(QLineEdit::Password);
  layout->addLayout(form);
  layout->addWidget(OkCancel(this, QStringLiteral("Create")));
  resize(360, sizeHint().height());
}

// Trimmed in the same way as in accept(), so the caller gets the name that was sent to the server.
QString CreateUserDialog::userName() const { return Text(TrimBlanks(Wide(name_->text()))); }

void CreateUserDialog::accept() {
  const std::u16string name = TrimBlanks(Wide(name_->text()));
  const std::u16string password = TrimBlanks(Wide(password_->text()));
  // The test follows the trimming, so blanks alone count as empty, and either field left empty
  // stops the call to the server.
  if (name.empty() || password.empty()) {
    ShowError(this, QStringLiteral("UserName cannot be empty"));
    return;
  }
  ServerSettings settings = SettingsFromFields(Wide(server_.host), Wide(server_.port), Wide(server_.login),
                                               Wide(server_.password), nullptr, nullptr);
  int32_t id = 0;
  int result = -1;
  // The lambda writes to locals by reference, which holds because RunOffThread joins its thread
  // before returning; result and id can be read right after.
  RunOffThread([&] { result = CreateServerUser(settings, name, password, &id); });
  // The id counts only when the call returned 0. After a failure userId_ is 0 and the dialog stays
  // open with the typed text, ready for another try.
  userId_ = result == 0 ? id : 0;
  if (result == 0) QDialog::accept();
}

} // namespace quillory::tovaro::app
