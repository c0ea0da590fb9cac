#pragma once
// What the call-log driver answers and the calls it received, shared with
// the tests that load it. Every entry, optional ones included, writes one
// line "PrnName(arguments)" so a test sees exactly what reached the driver.
#include "drivers/common/driver_contract.h"

#include <string>
#include <vector>

struct CallLogDriverState {
  int openResult = 0;
  bool handBackJobOnFailedOpen = true; // a failed open still leaves the job record
  int closeResult = 0;
  int callResult = 0;                  // the result of every other entry
  int status = 0;
  PrnPrintCap cap = {1, 1, 7, 300, 300, 1};
  int pageWidth = 2400;
  int pageHeight = 3000;
  int charHeight = 30;
  int pitch = 12;

  std::vector<std::string> calls;
  std::string written; // the bytes of every PrnWrite

  void Reset() { *this = CallLogDriverState{}; }
};

typedef CallLogDriverState* (*PFN_GetCallLogDriverState)();
