#pragma once
// Converting a .doc or .pdf document on the default account's server: the
// work of the conversion dialog's worker thread and the texts its progress
// line shows. The dialog supplies a view; the worker talks to it only
// through the view and shares only the cancel flag with it.
#include "tovaro/core/account_store.h"
#include "tovaro/core/server_settings.h"

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillory::tovaro {

inline constexpr char16_t kDownloadFolder[] = u"\\QYTTemp\\";

inline constexpr char16_t kMessageCaption[] = u"Quillory";
inline constexpr char16_t kNoConfigurations[] = u"No configurations present";
inline constexpr char16_t kConversionFailed[] =
    u"Sorry, there was a problem converting your document. Please check that you have a connection to the "
    u"internet, and that the selected file is a valid Microsoft Word document.";
inline constexpr char16_t kDownloadingHeading[] = u"Downloading converted document...";

// "File Size: 2 KBytes" from 1000 bytes on (kilobytes of 1024, whole), else
// "File Size: 999 Bytes".
std::u16string FileSizeText(uint32_t total);

// What one progress report changes in the dialog.
struct ProgressUpdate {
  std::optional<std::u16string> heading;   // static 1011
  std::optional<uint32_t> range;           // the bar's range 0..range, its position first set to 0
  uint32_t position = 0;                   // the bar's position
  std::u16string counter;                  // static 1005: "Bytes Sent - %d" / "Bytes Recvd - %d"
  std::optional<std::u16string> sizeText;  // static 1009
};

// The progress texts: the bar's range is set on the first upload report
// and whenever the size of the file received changes.
class ProgressTexts {
public:
  ProgressUpdate Next(const TransferProgress& progress);

private:
  bool firstSend_ = true;
  bool firstReceive_ = true;
  uint32_t lastTotal_ = 0;
};

// Dialog 143 as the worker sees it. Every call comes from the worker thread.
class ConversionView {
public:
  virtual ~ConversionView() = default;
  virtual bool IsShown() = 0;
  virtual void ShowFileName(const std::u16string& name) = 0;     // static 1010
  virtual void ShowStatus(const std::u16string& text) = 0;       // static 1009
  virtual void ShowProgress(const ProgressUpdate& update) = 0;
  // A message box with the caption "Quillory" and an OK button; returns
  // once it has been answered.
  virtual void ShowMessage(const std::u16string& text) = 0;
  // Ends the dialog.
  virtual void Finish() = 0;
};

class DocumentConversion {
public:
  // `path` a device path or a host path; conversionType 1 a Word document,
  // 2 a PDF.
  DocumentConversion(std::u16string path, uint16_t conversionType, ConversionView& view,
                     AccountStore& store = AccountStore::Process());

  // The worker: waits for the dialog to show, converts, reports, ends the
  // dialog.
  void Run();
  // The Cancel button answered Yes: the worker stops at its next report.
  void RequestCancel() { cancelRequested_.store(true); }
  bool cancelRequested() const { return cancelRequested_.load(); }

  bool succeeded() const { return succeeded_; }
  // "\\QYTTemp\\" + each name the server sent, in the order received.
  const std::vector<std::u16string>& convertedFiles() const { return convertedFiles_; }
  // What went wrong, for a log or a terminal ("" after success).
  const std::string& detail() const { return detail_; }

  // Lets a caller adjust the settings before the session (a test's own
  // version check, shorter time-outs).
  std::function<void(ServerSettings&)> adjustSettings;

private:
  static uint16_t OnEvent(int code, const void* payload, void* user);
  static int OnStatus(int code, const char16_t* text, void* user);
  bool Convert();

  std::u16string path_;
  uint16_t conversionType_;
  ConversionView& view_;
  AccountStore& store_;
  std::atomic<bool> cancelRequested_{false};
  bool succeeded_ = false;
  std::vector<std::u16string> convertedFiles_;
  ProgressTexts progress_;
  std::string detail_;
};

// Splits a path after its last "\\" or "/": {folder, file name}.
std::pair<std::u16string, std::u16string> SplitDocumentPath(std::u16string_view path);

} // namespace quillory::tovaro
