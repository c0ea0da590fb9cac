// Page-layer calls that go to the driver unchanged once a page-layer job is
// open: logos and barcodes at the head position, status and reading.
#include "pressmark/page_state.h"
#include "pressmark/pressmark.h"

using quillory::PageStateFor;

int PagDrawLogo(PrnJob job, int scaleX, int scaleY, const WCHAR* logoId) {
  if (!PageStateFor(job)) return PRN_ERR_NOT_OPEN;
  return PrnDrawLogo(job, 0, 0, scaleX, scaleY, logoId);
}

int PagBarCode(PrnJob job, const int* barcodeType, const WCHAR* data, int height, int narrowWidth, int wideWidth,
               int textVisible) {
  if (!PageStateFor(job)) return PRN_ERR_NOT_OPEN;
  return PrnDrawBarCode(job, 0, 0, barcodeType, data, height, narrowWidth, wideWidth, textVisible);
}

int PagGetPrinterStatus(PrnJob job, int* status) {
  if (!PageStateFor(job)) return PRN_ERR_NOT_OPEN;
  return PrnGetPrinterStatus(job, status);
}

int PagRead(PrnJob job, unsigned char* buffer, int* length, int timeoutMs) {
  if (!PageStateFor(job)) return PRN_ERR_NOT_OPEN;
  return PrnRead(job, buffer, length, timeoutMs);
}

int PagReadMagCard(PrnJob job, int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8) {
  if (!PageStateFor(job)) return PRN_ERR_NOT_OPEN;
  return PrnReadMagCard(job, a1, a2, a3, a4, a5, a6, a7, a8);
}
