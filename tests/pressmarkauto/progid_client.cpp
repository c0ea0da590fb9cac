// A client that knows an automation class by its ProgID only: it creates
// the object through the registry and prints one line by calling methods by
// name, as a scripting host does.
//   automation_progid_client PROGID TEXT
// Exits 0 when every call succeeded and the object's last result is 0.
#include "platform/com/com_error.h"
#include "platform/com/com_ptr.h"
#include "platform/com/object_creation.h"
#include "platform/text.h"

#include <cstdio>
#include <string>

using quillory::com::ComPtr;

namespace {

HRESULT Call(IDispatch* object, std::u16string name, VARIANT* args, uint32_t count) {
  LPOLESTR names[] = {name.data()};
  DISPID id = DISPID_UNKNOWN;
  HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(hr)) return hr;
  DISPPARAMS params{args, nullptr, count, 0};
  return object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: automation_progid_client PROGID TEXT\n");
    return 2;
  }
  CLSID clsid{};
  ComPtr<IDispatch> object;
  HRESULT hr = qyCLSIDFromProgID(quillory::FromUtf8(argv[1]).c_str(), &clsid);
  if (SUCCEEDED(hr)) hr = qyCoCreateInstance(clsid, nullptr, IID_IDispatch, object.put_void());
  if (FAILED(hr)) {
    char text[1024];
    qyGetComErrorText(text, sizeof text);
    std::fprintf(stderr, "cannot create %s: %s\n", argv[1], text);
    return 1;
  }
  quillory::com::Bstr line(quillory::FromUtf8(argv[2]));
  VARIANT text;
  qyVariantInit(&text);
  text.vt = VT_BSTR;
  text.bstrVal = line.get();
  quillory::com::Variant error;
  VARIANT out;
  qyVariantInit(&out);
  out.vt = VT_BYREF | VT_VARIANT;
  out.pvarVal = error.get();
  const bool ok = SUCCEEDED(Call(object.get(), u"OpenByConfig", nullptr, 0)) &&
                  SUCCEEDED(Call(object.get(), u"PrintLine", &text, 1)) &&
                  SUCCEEDED(Call(object.get(), u"GetLastError", &out, 1)) && error->lVal == 0 &&
                  SUCCEEDED(Call(object.get(), u"Close", nullptr, 0)) &&
                  SUCCEEDED(Call(object.get(), u"GetLastError", &out, 1)) && error->lVal == 0;
  if (!ok) std::fprintf(stderr, "printing failed, last result %d\n", static_cast<int>(error->lVal));
  return ok ? 0 : 1;
}
