/*
 * Carries one document through conversion on the worker thread. Run waits for the dialog, then
 * Convert builds the session settings and hands them to TranslateDocument, which reports back
 * through OnEvent and OnStatus. Both callbacks recover the object from their user pointer, pass
 * texts to the view and return 0 once cancelling was requested. The names received, the success
 * flag and the detail text stay in the object for the caller to read after the dialog has ended.
 */
#include "tovaro/core/document_conversion.h"

#include "platform/system.h"
#include "platform/text.h"
#include "tovaro/core/account_settings.h"
#include "tovaro/core/download_folder.h"
#include "tovaro/core/server_session.h"
#include "tovaro/core/translate_document.h"

namespace quillory::tovaro {

namespace {
constexpr uint32_t kShownPollMs = 100;
}

std::u16string FileSizeText(uint32_t total) {
  // The division drops the remainder: 2500 gives "2 KBytes", while 999 stays "999 Bytes".
  const std::string size =
      total >= 1000 ? std::to_string(total / 1024) + " KBytes" : std::to_string(total) + " Bytes";
  return FromUtf8("File Size: " + size);
}

ProgressUpdate ProgressTexts::Next(const TransferProgress& progress) {
  ProgressUpdate update;
  bool sizeDue = false;
  const bool hasTotal = progress.total != 0;
  if (progress.receiving) {
    // The flag falls only on a report with a known total, so earlier reports with total 0 do not
    // use up the heading.
    if (firstReceive_ && hasTotal) {
      update.heading = kDownloadingHeading;
      firstReceive_ = false;
    }
    // Totals of 0, 5000, 5000, 0, 300 set the range on the second, fourth and fifth report,
    // because lastTotal_ starts at 0 and only a change counts.
    if (progress.total != lastTotal_) {
      lastTotal_ = progress.total;
      update.range = progress.total;
      sizeDue = true;
    }
  } else if (firstSend_ && hasTotal) {
    update.range = progress.total;
    firstSend_ = false;
    sizeDue = true;
  }
  update.position = progress.done;
  update.counter = FromUtf8((progress.receiving ? "Bytes Recvd - " : "Bytes Sent - ") + std::to_string(progress.done));
  if (sizeDue) update.sizeText = FileSizeText(progress.total);
  return update;
}

DocumentConversion::DocumentConversion(std::u16string path, uint16_t conversionType, ConversionView& view,
                                       AccountStore& store)
    : path_(std::move(path)), conversionType_(conversionType), view_(view), store_(store) {}

uint16_t DocumentConversion::OnEvent(int code, const void* payload, void* user) {
  auto* self = static_cast<DocumentConversion*>(user);
  switch (code) {
  case kEventFileExists: return 1; // an earlier download of the same name is replaced
  case kEventNoConfiguration: self->view_.ShowMessage(kNoConfigurations); return 1;
  case kEventError: self->view_.ShowMessage(std::u16string(WideView(static_cast<const char16_t*>(payload)))); return 1;
  case kEventProgress:
    // Reports skipped while the dialog is hidden never reach Next, so its first-report flags are
    // still set for the first one shown.
    if (self->view_.IsShown()) self->view_.ShowProgress(self->progress_.Next(*static_cast<const TransferProgress*>(payload)));
    return self->cancelRequested() ? 0 : 1;
  default: return 1;
  }
}

int DocumentConversion::OnStatus(int, const char16_t* text, void* user) {
  auto* self = static_cast<DocumentConversion*>(user);
  self->view_.ShowStatus(std::u16string(WideView(text)));
  return self->cancelRequested() ? 0 : 1;
}

bool DocumentConversion::Convert() {
  ServerSettings settings;
  if (!SettingsFromAccount(store_, -1, &DocumentConversion::OnEvent, this, &settings, &detail_)) return false;
  settings.statusCallback = &DocumentConversion::OnStatus;
  settings.statusUser = this;
  // Runs after the callbacks are filled in, so it sees the complete settings and may replace them
  // too.
  if (adjustSettings) adjustSettings(settings);

  const auto [folder, name] = SplitDocumentPath(path_);
  if (const auto download = HostPath(kDownloadFolder)) EnsureFolder(*download);
  view_.ShowFileName(name);
  std::vector<std::u16string> received;
  const int result = TranslateDocument(settings, folder, name, conversionType_, kDownloadFolder, &received);
  // Copied before the result is tested, so a failed session leaves its reason behind as well.
  detail_ = settings.lastDetail;
  if (result != 0) return false;
  // A session that ends without error but delivers no file counts as a failure.
  if (received.empty()) {
    detail_ = ServerName(settings) + ": the server returned no converted file";
    return false;
  }
  for (const auto& file : received) convertedFiles_.push_back(std::u16string(kDownloadFolder) + file);
  return true;
}

void DocumentConversion::Run() {
  while (!view_.IsShown() && !cancelRequested()) qySleep(kShownPollMs);
  // A cancel during the wait does not skip this call; it takes effect when a callback returns 0.
  // The outcome is stored before Finish, so it is ready when the dialog ends.
  succeeded_ = Convert();
  if (!succeeded_) view_.ShowMessage(kConversionFailed);
  view_.Finish();
}

std::pair<std::u16string, std::u16string> SplitDocumentPath(std::u16string_view path) {
  // The folder keeps its separator: "/docs/a.doc" gives "/docs/" and "a.doc", and a bare name
  // gives an empty folder.
  const size_t cut = path.find_last_of(u"\\/");
  if (cut == std::u16string_view::npos) return {u"", std::u16string(path)};
  return {std::u16string(path.substr(0, cut + 1)), std::u16string(path.substr(cut + 1))};
}

} // namespace quillory::tovaro
