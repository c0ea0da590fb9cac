#pragma once
/* Calls made from C through the interface tables (c_client.c). */
#include "pressmarkauto/pressmarkauto.h"

#ifdef __cplusplus
extern "C" {
#endif

/* PressmarkX: open, DrawLine(1,2,3,4), DrawChars("C",5,6), GetPageHeight,
   GetLastError into lastErrors[0], Close; PageMgrX: GetLastError into
   lastErrors[1], Close, GetLastError into lastErrors[2]. */
int CPrintThroughTable(IPressmarkX* printer, IPageMgrX* pages, int* lastErrors);
/* DrawLine(x, y, x + 10, y + 10) through GetIDsOfNames and Invoke. */
HRESULT CInvokeByName(IDispatch* object, const OLECHAR* name, int x, int y);
/* The reference count after an AddRef and a Release. */
ULONG CReferenceCount(IUnknown* object);

#ifdef __cplusplus
}
#endif
