/*
 * Shows one conversion while it runs on a worker thread. The first showEvent() starts the worker,
 * and its reports come back through the Show... overrides, which convert or copy their data and
 * post it to the dialog's thread; ShowMessage() alone waits until it has been handled. Finish()
 * closes the dialog with the outcome. Widgets and finished_ belong to the dialog's thread, while
 * shown_, closing_ and workerDone_ are atomic because both threads use them.
 */
#include "tovaro/app/conversion_dialog.h"

#include "tovaro/app/message_boxes.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillory::tovaro::app {

namespace {

// The number becomes the object name. The accessible name stays fixed while the text changes, and
// word wrap lets a long text take more lines.
QLabel* Static(const char* number, const QString& text, const QString& name, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(number));
  label->setAccessibleName(name);
  label->setWordWrap(true);
  return label;
}

} // namespace

ConversionDialog::ConversionDialog(const QString& path, uint16_t conversionType, QWidget* parent, AccountStore& store)
    : QDialog(parent), conversion_(Wide(path), conversionType, *this, store) {
  setObjectName(QStringLiteral("143"));
  setWindowTitle(QStringLiteral("Native Document Conversion"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Static("1008", QStringLiteral("Opening native document format for conversion"),
                           QStringLiteral("Opening native document format for conversion"), this));
  fileName_ = Static("1010", QString(), QStringLiteral("Document"), this);
  heading_ = Static("1011", QStringLiteral("Uploading document to Quillory Remote"), QStringLiteral("Transfer"), this);
  bar_ = new QProgressBar(this);
  bar_->setObjectName(QStringLiteral("1003"));
  bar_->setAccessibleName(QStringLiteral("Progress"));
  bar_->setRange(0, 100);
  bar_->setValue(0);
  counter_ = Static("1005", QString(), QStringLiteral("Bytes transferred"), this);
  status_ = Static("1009", QString(), QStringLiteral("Status"), this);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("2"));
  cancel->setAccessibleName(QStringLiteral("Cancel"));
  connect(cancel, &QPushButton::clicked, this, &ConversionDialog::reject);
  layout->addWidget(fileName_);
  layout->addWidget(heading_);
  layout->addWidget(bar_);
  layout->addWidget(counter_);
  layout->addWidget(status_);
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(cancel);
  layout->addLayout(row);
  resize(400, sizeHint().height());
}

ConversionDialog::~ConversionDialog() {
  // Normally the worker has ended the dialog already. If not, it is told to
  // stop, and its last messages are still answered here.
  conversion_.RequestCancel();
  // From here ShowMessage() returns at once. A message posted earlier still has the worker
  // blocked, so events must be processed before join(), or both threads would wait for each other.
  closing_.store(true);
  shown_.store(true);
  while (worker_.joinable() && !workerDone_.load())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  if (worker_.joinable()) worker_.join();
}

void ConversionDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The thread stays joinable after Run() has returned, so showing the dialog again never starts a
  // second conversion.
  if (worker_.joinable()) return;
  shown_.store(true);
  worker_ = std::thread([this] {
    conversion_.Run();
    workerDone_.store(true);
  });
}

void ConversionDialog::Apply(const ProgressUpdate& update) {
  if (update.heading) heading_->setText(Text(*update.heading));
  // The range goes first because QProgressBar ignores a value outside its range. A range of
  // 3000000000 is cut to 2147483647, and a range of 0 makes the bar a busy indicator.
  if (update.range) {
    // The bar counts in whole bytes up to its int range.
    bar_->setRange(0, static_cast<int>(std::min<uint32_t>(*update.range, INT32_MAX)));
    bar_->setValue(0);
  }
  bar_->setValue(static_cast<int>(std::min<uint32_t>(update.position, INT32_MAX)));
  counter_->setText(Text(update.counter));
  if (update.sizeText) status_->setText(Text(*update.sizeText));
}

// Escape and closing the window arrive here as well as the button. While the worker runs, Yes only
// requests the stop; the dialog stays open until Finish() ends it.
void ConversionDialog::reject() {
  if (finished_) {
    QDialog::reject();
    return;
  }
  const bool yes = AskYesNo(this, QStringLiteral("Are you sure you want to cancel document conversion?"),
                            QStringLiteral("Cancel Document Conversion"));
  if (yes) conversion_.RequestCancel();
  emit cancelAnswered(yes);
}

void ConversionDialog::ShowFileName(const std::u16string& name) {
  // The text is converted on the worker's thread and captured by value, so the queued call does
  // not depend on the caller's string.
  QMetaObject::invokeMethod(this, [this, shown = Text(name)] { fileName_->setText(shown); }, Qt::QueuedConnection);
}

void ConversionDialog::ShowStatus(const std::u16string& text) {
  QMetaObject::invokeMethod(this, [this, shown = Text(text)] { status_->setText(shown); }, Qt::QueuedConnection);
}

void ConversionDialog::ShowProgress(const ProgressUpdate& update) {
  QMetaObject::invokeMethod(this, [this, update] { Apply(update); }, Qt::QueuedConnection);
}

void ConversionDialog::ShowMessage(const std::u16string& text) {
  // The worker waits until the message has been answered.
  if (closing_.load()) return;
  // A blocking queued call deadlocks when made from the receiver's own thread, so this must run on
  // the worker.
  QMetaObject::invokeMethod(this, [this, shown = Text(text)] { ShowError(this, shown); },
                            Qt::BlockingQueuedConnection);
}

void ConversionDialog::Finish() {
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Set on the dialog's thread, where reject() reads it, so no lock is needed.
        finished_ = true;
        done(conversion_.succeeded() ? QDialog::Accepted : QDialog::Rejected);
      },
      Qt::QueuedConnection);
}

} // namespace quillory::tovaro::app
