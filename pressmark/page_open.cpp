// Opening and closing a page-layer job.
#include "pressmark/page_state.h"
#include "pressmark/pressmark.h"

#include <new>

using quillory::PagState;
using quillory::PageStateSlot;

namespace {

constexpr uint32_t kLayoutResolution = 300;

// Everything after the driver job is open: the state, the capabilities, the
// page extent and the default font.
int StartPageJob(PrnJob* job, int openResult) {
  if (openResult != PRN_OK) return openResult;

  PageStateSlot().reset(new (std::nothrow) PagState);
  if (!PageStateSlot()) {
    PagClose(*job);
    *job = nullptr;
    return PRN_ERR_FAILED;
  }
  PagState& state = *PageStateSlot();

  // The layer prints plain text: whatever the driver can draw, it is
  // addressed as a text device.
  PrnGetPrintCap(*job, &state.capabilities);
  state.capabilities.graphical = 0;
  state.capabilities.capabilityMask = 0;
  state.capabilities.xResolution = kLayoutResolution;
  state.capabilities.yResolution = kLayoutResolution;

  int width = 0, height = 0;
  PrnGetPageExtent(*job, &width, &height);
  state.pageWidth = width;
  state.pageHeight = height;

  // Both recompute the counts; a driver that has no such font or options
  // keeps its own, so their results do not decide the open.
  PagSetFont(*job, 12, u"Courier");
  PagSetFontOptions(*job, 0, 0, 0);

  state.pageIndex = 0;
  state.line = 0;
  state.column = 0;
  return PRN_OK;
}

} // namespace

int PagOpenByConfig(PrnJob* job) {
  int result = PrnOpenByConfig(job);
  return StartPageJob(job, result);
}

int PagOpenByConfigWait(PrnJob* job, int attempts, int delaySeconds) {
  int result = PrnOpenByConfigWait(job, attempts, delaySeconds);
  return StartPageJob(job, result);
}

int PagClose(PrnJob job) {
  int result = PrnClose(job);
  PageStateSlot().reset();
  return result;
}
