#pragma once
// The late-bound call of Write(long* pBytes, int nLen), shared by both
// classes: the bytes come as a byte string (or the four bytes of an integer
// passed by reference), and a count beyond them is refused before anything
// is read.
#include "platform/com/dispatch_thunks.h"

namespace pressmarkauto {

template <typename Interface>
HRESULT InvokeWrite(void* instance, DISPPARAMS* params, uint32_t* argError, HRESULT* methodResult) {
  const uint32_t bytesSlot = quillory::com::ArgumentSlot(params, 0);
  const uint32_t lengthSlot = quillory::com::ArgumentSlot(params, 1);
  const void* bytes = nullptr;
  uint32_t available = 0;
  int32_t length = 0;
  HRESULT hr = qyDispArgToBytes(&params->rgvarg[bytesSlot], &bytes, &available);
  if (FAILED(hr)) {
    if (argError) *argError = bytesSlot;
    return hr;
  }
  hr = qyDispArgToInt(&params->rgvarg[lengthSlot], &length);
  if (SUCCEEDED(hr) && length > 0 && static_cast<uint32_t>(length) > available) hr = DISP_E_OVERFLOW;
  if (FAILED(hr)) {
    if (argError) *argError = lengthSlot;
    return hr;
  }
  // The print manager takes the bytes as they are; the pointer type is the
  // interface's.
  auto* words = static_cast<LONG*>(const_cast<void*>(bytes));
  *methodResult = static_cast<Interface*>(instance)->Write(words, length);
  return S_OK;
}

} // namespace pressmarkauto
