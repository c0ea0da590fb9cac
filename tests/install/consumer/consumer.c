/* A program of someone else's that links the installed print manager: it
 * asks the configured printer what it can do. */
#include "pressmark/pressmark.h"

#include <stdio.h>

int main(void) {
  PrnPrintCap cap = {0};
  int result = PrnGetPrintCapExt(&cap);
  printf("result %d graphical %d resolution %u\n", result, cap.graphical, (unsigned)cap.xResolution);
  return result == PRN_OK ? 0 : 1;
}
