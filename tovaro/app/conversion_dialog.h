#pragma once
// Dialog 143 "Native Document Conversion": the conversion of one .doc or .pdf
// document on the default account's server, with its progress and a Cancel
// button that asks first. The work runs on a worker thread
// (tovaro/core/document_conversion.h) that reaches the widgets only through
// queued calls.
#include "tovaro/core/document_conversion.h"

#include <QDialog>

#include <atomic>
#include <memory>
#include <thread>

class QLabel;
class QProgressBar;
class QPushButton;

namespace quillory::tovaro::app {

class ConversionDialog : public QDialog, private ConversionView {
  Q_OBJECT
public:
  ConversionDialog(const QString& path, uint16_t conversionType, QWidget* parent = nullptr,
                   AccountStore& store = AccountStore::Process());
  ~ConversionDialog() override;

  bool succeeded() const { return conversion_.succeeded(); }
  const std::vector<std::u16string>& convertedFiles() const { return conversion_.convertedFiles(); }
  DocumentConversion& conversion() { return conversion_; }

  // Shows one progress report (on the dialog's thread).
  void Apply(const ProgressUpdate& update);
  // Cancel: asks, and on Yes the worker stops at its next report.
  void reject() override;

signals:
  void cancelAnswered(bool yes);

protected:
  void showEvent(QShowEvent* event) override;

private:
  bool IsShown() override { return shown_.load(); }
  void ShowFileName(const std::u16string& name) override;
  void ShowStatus(const std::u16string& text) override;
  void ShowProgress(const ProgressUpdate& update) override;
  void ShowMessage(const std::u16string& text) override;
  void Finish() override;

  DocumentConversion conversion_;
  std::atomic<bool> shown_{false};
  std::atomic<bool> closing_{false};
  std::atomic<bool> workerDone_{false};
  bool finished_ = false;
  std::thread worker_;
  QLabel* fileName_ = nullptr;
  QLabel* heading_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QLabel* counter_ = nullptr;
  QLabel* status_ = nullptr;
};

} // namespace quillory::tovaro::app
