#include "interfaces/outlib.h"
int OutLibInit(OutLibHandle* handle, int, const char*) { if (handle) *handle = 0; return OUTLIB_ERR_UNSUPPORTED; }
int OutLibOpen(OutLibHandle) { return OUTLIB_ERR_UNSUPPORTED; }
int OutLibWrite(OutLibHandle, const unsigned char*, int) { return OUTLIB_ERR_UNSUPPORTED; }
int OutLibRcvData(OutLibHandle, unsigned char*, int*, int) { return OUTLIB_ERR_UNSUPPORTED; }
int OutLibClose(OutLibHandle) { return OUTLIB_ERR_UNSUPPORTED; }
int OutLibTerm(OutLibHandle) { return OUTLIB_ERR_UNSUPPORTED; }
