#pragma once
// Records what a session tells its caller, and answers as a test says.
#include "platform/text.h"
#include "tovaro/core/server_settings.h"

#include <string>
#include <vector>

namespace quillory::test {

struct SessionEvents {
  std::vector<std::string> errors;       // texts of event 4
  std::vector<std::string> existing;     // names of event 1
  std::vector<std::string> progress;     // "send NAME done/total" or "recv NAME done/total"
  uint16_t existsAnswer = 1;
  // Cancel the first progress of that direction past 0 bytes.
  bool cancelSending = false;
  bool cancelReceiving = false;

  void AttachTo(tovaro::ServerSettings& settings) {
    settings.eventCallback = &SessionEvents::Callback;
    settings.eventUser = this;
  }

  static uint16_t Callback(int code, const void* payload, void* user) {
    auto* self = static_cast<SessionEvents*>(user);
    switch (code) {
    case tovaro::kEventError: self->errors.push_back(ToUtf8(WideView(static_cast<const char16_t*>(payload)))); return 1;
    case tovaro::kEventFileExists:
      self->existing.push_back(ToUtf8(WideView(static_cast<const char16_t*>(payload))));
      return self->existsAnswer;
    case tovaro::kEventProgress: {
      const auto* p = static_cast<const tovaro::TransferProgress*>(payload);
      self->progress.push_back(std::string(p->receiving ? "recv " : "send ") + ToUtf8(WideView(p->fileName)) + " " +
                               std::to_string(p->done) + "/" + std::to_string(p->total));
      const bool cancel = p->done > 0 && (p->receiving ? self->cancelReceiving : self->cancelSending);
      return cancel ? 0 : 1;
    }
    default: return 1;
    }
  }
};

} // namespace quillory::test
