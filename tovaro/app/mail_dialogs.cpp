/*
 * Lets the user pick a stored message and prints it. The session holds the current store, folder
 * and message, and the widgets mirror it: a new store refills the folders, and new folders refill
 * the messages. Print() hands the selected message to a second modal dialog, which prints on the
 * same thread once it is on screen.
 */
#include "tovaro/app/mail_dialogs.h"

#include "tovaro/app/file_icons.h"
#include "tovaro/app/platform_hooks.h"
#include "tovaro/core/mail/mail_printer.h"
#include "tovaro/core/print_result.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace quillory::tovaro::app {
namespace {

// Returns the control with its own type, so that it can be named in the expression that creates
// it.
template <typename Control> Control* Named(Control* control, const char* number, const QString& label) {
  control->setObjectName(QString::fromLatin1(number));
  control->setAccessibleName(label);
  return control;
}

QString Text(const std::u16string& text) { return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())); }

void Fill(QComboBox* combo, const std::vector<std::u16string>& texts, int selected) {
  // Keeps the refill silent, so that clearing and adding entries does not look like a selection.
  // An index of -1 leaves no entry selected.
  const QSignalBlocker quiet(combo);
  combo->clear();
  for (const auto& text : texts) combo->addItem(Text(text));
  combo->setCurrentIndex(selected);
}

} // namespace

MailPrintDialog::MailPrintDialog(std::vector<std::unique_ptr<mail::MailStore>> stores, QWidget* parent)
    : QDialog(parent),
      session_(std::move(stores), [](const std::u16string& text) { ShowApplicationMessage(text); }) {
  setObjectName(QStringLiteral("102"));
  setWindowTitle(QStringLiteral("Lettrin"));
  setWindowIcon(QIcon::fromTheme(QStringLiteral("mail-message"), ApplicationIcon()));

  stores_ = Named(new QComboBox, "1004", QStringLiteral("Message Stores"));
  folders_ = Named(new QComboBox, "1000", QStringLiteral("Folders"));
  auto* label = new QLabel(QStringLiteral("Messages:"));
  messages_ = Named(new QListWidget, "1001", QStringLiteral("Messages:"));
  label->setBuddy(messages_);
  print_ = Named(new QPushButton(QStringLiteral("Print")), "1005", QStringLiteral("Print"));
  auto* exit = Named(new QPushButton(QStringLiteral("Exit")), "1006", QStringLiteral("Exit"));
  stores_->setSizeAdjustPolicy(QComboBox::AdjustToContents);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(stores_);
  layout->addWidget(folders_);
  layout->addWidget(label);
  layout->addWidget(messages_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(print_);
  buttons->addWidget(exit);
  layout->addLayout(buttons);
  resize(420, 360);

  connect(stores_, &QComboBox::activated, this, [this](int index) {
    // activated also fires when the user picks the entry already shown. Without this test the
    // store would be selected again and the lists refilled for nothing.
    if (index == session_.storeIndex()) return;
    session_.SelectStore(index);
    ShowFolders();
  });
  connect(folders_, &QComboBox::activated, this, [this](int index) {
    if (index == session_.folderIndex()) return;
    session_.SelectFolder(index);
    ShowMessages();
  });
  connect(messages_, &QListWidget::currentRowChanged, this, [this](int row) { session_.SelectMessage(row); });
  connect(messages_, &QListWidget::itemActivated, this, [this] { Print(); });
  connect(print_, &QPushButton::clicked, this, &MailPrintDialog::Print);
  connect(exit, &QPushButton::clicked, this, &QDialog::accept);

  // Comes after the widgets and connections exist, because ShowStores() fills all three lists from
  // what the session then holds.
  session_.Start();
  ShowStores();
}

void MailPrintDialog::ShowStores() {
  Fill(stores_, session_.storeNames(), session_.storeIndex());
  ShowFolders();
}

void MailPrintDialog::ShowFolders() {
  Fill(folders_, session_.folderNames(), session_.folderIndex());
  ShowMessages();
}

void MailPrintDialog::ShowMessages() {
  // Without the blocker, clear() would report row -1 to SelectMessage() and could change the
  // session's selection before messageIndex() is read below.
  const QSignalBlocker quiet(messages_);
  messages_->clear();
  for (const auto& subject : session_.messageSubjects()) messages_->addItem(Text(subject));
  messages_->setCurrentRow(session_.messageIndex());
  print_->setEnabled(session_.printEnabled());
}

void MailPrintDialog::Print() {
  // Activating a row in the list also leads here, even while the button is disabled, so the state
  // is tested again.
  if (!session_.printEnabled() || PrintInProgress()) return;
  // With no message to be had, nothing is printed and no dialog appears. Otherwise the message is
  // moved into the printing dialog, which owns it while it runs.
  if (auto message = session_.SelectedMessage()) {
    MailPrintingDialog printing(std::move(*message), this);
    printing.exec();
  }
}

MailPrintingDialog::MailPrintingDialog(mail::MailMessage message, QWidget* parent)
    : QDialog(parent), message_(std::move(message)) {
  setObjectName(QStringLiteral("103"));
  setWindowTitle(QStringLiteral("Please Wait..."));
  setFixedSize(220, 110);
  auto* label = new QLabel(QStringLiteral("Printing"), this);
  label->setGeometry(10, 20, 200, 40);
  label->setAlignment(Qt::AlignCenter);
}

void MailPrintingDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Printing blocks this thread: start it once the dialog has been drawn.
  if (!started_) {
    started_ = true;
    QTimer::singleShot(0, this, &MailPrintingDialog::PrintNow);
  }
}

void MailPrintingDialog::PrintNow() {
  // The bar only gives a printer driver a place to show its progress.
  auto* bar = Named(new QProgressBar(this), "1", QStringLiteral("Printing"));
  bar->setGeometry(10, 80, 200, 20);
  bar->setRange(0, 10000);
  bar->setValue(0);
  bar->setTextVisible(false);
  // A child added to a window that is already visible stays hidden until it is shown explicitly.
  bar->show();
  {
    // The inner block ends the scope before the bar is deleted, so the scope never outlives the
    // widget it was given.
    ProgressBarScope scope(bar);
    result_ = mail::PrintMailMessage(message_);
  }
  delete bar;
  // The dialog is accepted whatever the print returned; the outcome is kept in result_ only.
  accept();
}

} // namespace quillory::tovaro::app
