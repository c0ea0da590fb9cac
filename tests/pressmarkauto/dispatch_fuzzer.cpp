// Fuzzes late binding on both classes: a name looked up without regard to
// case, then a call with arguments of any type a client may put in a
// VARIANT. Objects hold no job, so nothing is printed; every call must end
// in a result code, never in a fault or a leak.
#include "platform/com/com_ptr.h"
#include "pressmarkauto/pressmarkauto.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Declared here because the fuzzer asks the class factory for its objects directly, without going
// through a registration.
QY_EXTERN_C HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object);

namespace {

using quillory::com::ComPtr;

// Deals out the fuzz data from front to back. Single bytes read after the end are 0, so a short
// input still drives a complete run instead of stopping halfway.
class Input {
public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  // The first byte is the highest: 00 00 01 02 gives 0x0102 = 258. The shifting is done unsigned,
  // so a high first byte does not shift into a sign bit.
  int32_t Int() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | Byte();
    return static_cast<int32_t>(v);
  }
  std::string Bytes(size_t most) {
    size_t n = std::min<size_t>(Byte() % (most + 1), size_ - std::min(at_, size_));
    std::string out(reinterpret_cast<const char*>(data_ + at_), n);
    at_ += n;
    return out;
  }

private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// Values a VARIANT may point at; they outlive the call.
struct Storage {
  // There are sixteen places of each kind, while a call has at most nine arguments, so the
  // argument's index always fits. The vectors are never resized, which keeps the pointers stored
  // in the VARIANTs valid.
  std::vector<LONG> numbers = std::vector<LONG>(16);
  std::vector<BSTR> texts = std::vector<BSTR>(16, nullptr);
  std::vector<VARIANT> inner = std::vector<VARIANT>(16);
  // A by-reference VARIANT does not own what it points at, so clearing the arguments leaves these
  // values alone and they are released here, including whatever a method has put in their place.
  ~Storage() {
    for (BSTR t : texts) qySysFreeString(t);
    for (auto& v : inner) qyVariantClear(&v);
  }
};

// `i` selects the place in `s`, so two by-reference arguments of one call never share a target.
// The remainder runs from 0 to 8, and 8 reaches the default case.
void FillArgument(Input& in, VARIANT* v, Storage& s, size_t i) {
  qyVariantInit(v);
  switch (in.Byte() % 9) {
  case 0: break;
  case 1: v->vt = VT_I4; v->lVal = in.Int(); break;
  case 2: v->vt = VT_BOOL; v->boolVal = in.Byte() & 1 ? VARIANT_TRUE : VARIANT_FALSE; break;
  case 3: {
    // The length is counted in bytes, so a string may have an odd length, for example 3 bytes,
    // which is one and a half UTF-16 units.
    std::string bytes = in.Bytes(64);
    v->vt = VT_BSTR;
    v->bstrVal = qySysAllocStringByteLen(bytes.data(), static_cast<uint32_t>(bytes.size()));
    break;
  }
  case 4: s.numbers[i] = in.Int(); v->vt = VT_BYREF | VT_I4; v->plVal = &s.numbers[i]; break;
  case 5: {
    std::string bytes = in.Bytes(32);
    s.texts[i] = qySysAllocStringByteLen(bytes.data(), static_cast<uint32_t>(bytes.size()));
    v->vt = VT_BYREF | VT_BSTR;
    v->pbstrVal = &s.texts[i];
    break;
  }
  case 6:
    qyVariantInit(&s.inner[i]);
    s.inner[i].vt = VT_I4;
    s.inner[i].lVal = in.Int();
    v->vt = VT_BYREF | VT_VARIANT;
    v->pvarVal = &s.inner[i];
    break;
  // Tests a reference to nothing: the type promises a VARIANT but the pointer is null.
  case 7: v->vt = VT_BYREF | VT_VARIANT; v->pvarVal = nullptr; break;
  // Any type number may appear here, but the by-reference bit is masked out, so 0x4008 becomes
  // 0x0008. With the value set to 0, a type that holds a pointer holds a null one.
  default: v->vt = static_cast<VARTYPE>(in.Int() & 0xFFFF & ~VT_BYREF); v->llVal = 0; break;
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  // A reference and not a copy: the choice of `open` below compares addresses to learn which class
  // was picked.
  const CLSID& clsid = in.Byte() & 1 ? CLSID_PageMgrX : CLSID_PressmarkX;
  ComPtr<IClassFactory> factory;
  if (FAILED(DllGetClassObject(clsid, IID_IClassFactory, factory.put_void()))) return 0;
  ComPtr<IDispatch> object;
  if (FAILED(factory->CreateInstance(nullptr, IID_IDispatch, object.put_void()))) return 0;

  // Each pair of bytes makes one UTF-16 unit, low byte first, so 41 00 is "A". An odd last byte is
  // dropped.
  std::string nameBytes = in.Bytes(40);
  std::u16string name;
  for (size_t i = 0; i + 1 < nameBytes.size(); i += 2)
    name += static_cast<char16_t>(static_cast<uint8_t>(nameBytes[i]) | (static_cast<uint8_t>(nameBytes[i + 1]) << 8));
  LPOLESTR names[] = {name.data()};
  // Random bytes rarely spell a method name, so a failed lookup falls back to a number from 0 to
  // 29. That range covers the assigned IDs of both classes as well as unassigned ones such as 0,
  // 15 and 29.
  DISPID id = DISPID_UNKNOWN;
  object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (id == DISPID_UNKNOWN) id = static_cast<DISPID>(in.Byte() % 30);
  // Opening would look for a printer: leave it out.
  const DISPID open = &clsid == &CLSID_PageMgrX ? 2 : 16;
  if (id == open) return 0;

  // Up to nine arguments are passed, one more than the eight of the longest methods, so calls with
  // too many arguments occur for every method.
  const size_t count = in.Byte() % 10;
  // Declared before `args`, so it is destroyed after them.
  Storage storage;
  std::vector<VARIANT> args(count);
  for (size_t i = 0; i < count; ++i) FillArgument(in, &args[i], storage, i);
  DISPPARAMS params{args.data(), nullptr, static_cast<uint32_t>(count), 0};
  VARIANT result;
  qyVariantInit(&result);
  EXCEPINFO exception{};
  uint32_t argError = 0;
  // The flags come out as 1 or 3, a plain method call or a method call combined with a property
  // read, the two forms that scripting hosts use.
  object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, static_cast<uint16_t>(1 + (in.Byte() % 2) * 2), &params, &result,
                 &exception, &argError);
  // Clearing may refuse an invented type number. Those arguments were given a zero value, so
  // resetting them to empty loses nothing.
  for (auto& a : args) {
    if (qyVariantClear(&a) != S_OK) qyVariantInit(&a);
  }
  qyVariantClear(&result);
  return 0;
}
