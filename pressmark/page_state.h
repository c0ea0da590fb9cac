#pragma once
// The page layer's state: a cursor in characters and lines over the current
// job, and the counts that say how many characters fit on a line and how many
// lines on a page. One per process, from PagOpenByConfig to PagClose.
#include "drivers/common/driver_contract.h"

#include <memory>

namespace quillory {

struct PagState {
  int32_t pageIndex = 0;     // pages ended since the job was opened
  int32_t line = 0;          // current line on the page, from 0
  int32_t column = 0;        // characters printed on the current line
  int32_t linesPerPage = 0;
  int32_t charsPerLine = 0;
  int32_t pageWidth = 0;     // dots, as the driver reported them at open
  int32_t pageHeight = 0;
  PrnPrintCap capabilities{}; // the driver's, with the graphical bits cleared
};

// The process-wide slot that holds the state while a page-layer job is open.
std::unique_ptr<PagState>& PageStateSlot();

// The state to work on for a call with this job, or null when the job is
// null or no page-layer job is open (the caller then answers PRN_ERR_NOT_OPEN).
PagState* PageStateFor(PrnJob job);

// Recomputes characters per line and lines per page from the driver's
// metrics; called after every font change.
void RecomputeCounts(PrnJob job, PagState& state);

} // namespace quillory
