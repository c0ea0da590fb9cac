#include "tools/quillory/print_session.h"

namespace quillory::cli {

int PrintSession::Open() {
  job_ = nullptr;
  const int result = pageLayer_ ? PagOpenByConfig(&job_) : PrnOpenByConfig(&job_);
  if (result == PRN_OK) {
    open_ = true;
    return PRN_OK;
  }
  // A driver may hand back its job after a port failure; releasing it also
  // releases the driver library.
  PrnClose(job_);
  job_ = nullptr;
  return result;
}

int PrintSession::Close() {
  if (!open_) return PRN_OK;
  open_ = false;
  const int result = pageLayer_ ? PagClose(job_) : PrnClose(job_);
  job_ = nullptr;
  return result;
}

} // namespace quillory::cli
