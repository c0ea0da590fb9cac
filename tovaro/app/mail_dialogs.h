#pragma once
// The mail printing dialogs: 102 "Lettrin" chooses a store, a folder and a
// message and prints it; 103 "Please Wait..." is shown while it prints.
#include "tovaro/core/mail/mail_session.h"

#include <QDialog>

class QComboBox;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace quillory::tovaro::app {

class MailPrintDialog : public QDialog {
  Q_OBJECT
public:
  // Lists the stores at once, opening the first entry.
  explicit MailPrintDialog(std::vector<std::unique_ptr<mail::MailStore>> stores, QWidget* parent = nullptr);

  // Prints the selected message while dialog 103 is shown.
  void Print();

private:
  void ShowStores();
  void ShowFolders();
  void ShowMessages();

  mail::MailSession session_;
  QComboBox* stores_ = nullptr;
  QComboBox* folders_ = nullptr;
  QListWidget* messages_ = nullptr;
  QPushButton* print_ = nullptr;
};

class MailPrintingDialog : public QDialog {
  Q_OBJECT
public:
  MailPrintingDialog(mail::MailMessage message, QWidget* parent = nullptr);
  // The print's result, once it ran.
  int result() const { return result_; }

protected:
  void showEvent(QShowEvent* event) override;

private:
  void PrintNow();
  mail::MailMessage message_;
  bool started_ = false;
  int result_ = 0;
};

} // namespace quillory::tovaro::app
