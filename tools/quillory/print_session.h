#pragma once
// One print job for a whole command: every file and copy goes into it, so a
// printer reached through the file port gets one stream with every page.
#include "pressmark/pressmark.h"

namespace quillory::cli {

class PrintSession {
public:
  // A text printer is driven through the page layer, a graphical one
  // directly.
  explicit PrintSession(bool pageLayer) : pageLayer_(pageLayer) {}
  PrintSession(const PrintSession&) = delete;
  PrintSession& operator=(const PrintSession&) = delete;
  ~PrintSession() { Close(); }

  // Opens the job; a result code. A failed open leaves nothing open.
  int Open();
  // Closes the job (once); the close's result.
  int Close();

  PrnJob job() const { return job_; }
  bool pageLayer() const { return pageLayer_; }
  int* pages() { return &pages_; }  // pages ended so far, counted by the printing steps

private:
  bool pageLayer_;
  bool open_ = false;
  PrnJob job_ = nullptr;
  int pages_ = 0;
};

} // namespace quillory::cli
