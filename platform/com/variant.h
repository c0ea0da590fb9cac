#pragma once
// VARIANT values: what a VARIANT owns (a BSTR, a reference to an object) is
// released by qyVariantClear and duplicated by qyVariantCopy. A VARIANT with
// VT_BYREF set only points at a value and owns nothing. Types this platform
// does not know answer DISP_E_BADVARTYPE and are left as they were.
#include "platform/com/com_types.h"
#include "platform/export.h"

QY_EXPORT void qyVariantInit(VARIANT* value);
QY_EXPORT HRESULT qyVariantClear(VARIANT* value);
// Clears destination, then makes it an independent copy of source.
QY_EXPORT HRESULT qyVariantCopy(VARIANT* destination, const VARIANT* source);
