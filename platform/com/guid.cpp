/*
 * Defines the identifiers of the standard COM interfaces and converts GUIDs to and from their
 * 38-character text. Writing and parsing share one fixed layout, with braces at both ends and
 * dashes at positions 9, 14, 19 and 24, so what qyStringFromGUID writes can be read back by
 * qyGUIDFromString. Nothing here keeps state between calls.
 */
#include "platform/com/guid.h"
#include "platform/com/com_interfaces.h"

#include <cstdio>
#include <cstring>
#include <string_view>

// The standard interfaces' identifiers, fixed for every client.
const IID IID_NULL = {0x00000000, 0x0000, 0x0000, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}};
const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_ITypeInfo = {0x00020401, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// Comparing raw bytes works because the fields of 4, 2, 2 and 8 bytes leave no padding in the
// struct.
int qyIsEqualGUID(REFGUID a, REFGUID b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0 ? 1 : 0; }

int qyStringFromGUID(REFGUID g, char* buffer, int capacity) {
  if (!buffer || capacity < QY_GUID_STRING_LENGTH + 1) return -1;
  std::snprintf(buffer, static_cast<size_t>(capacity), "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3],
                g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return QY_GUID_STRING_LENGTH;
}

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads `digits` hex digits at text[at]; false when one is not a hex digit.
bool ReadHex(std::string_view text, size_t at, size_t digits, uint32_t* value) {
  uint32_t v = 0;
  for (size_t i = 0; i < digits; ++i) {
    int d = HexDigit(text[at + i]);
    if (d < 0) return false;
    // Each digit moves the earlier ones up four bits: 1F gives 1, then 16 + 15 = 31.
    v = (v << 4) | static_cast<uint32_t>(d);
  }
  *value = v;
  return true;
}

} // namespace

HRESULT qyGUIDFromString(const char* text, GUID* guid) {
  if (!text || !guid) return E_INVALIDARG;
  std::string_view t(text);
  // The length is tested first, which keeps the fixed indexes here and in the reads below inside
  // the text.
  if (t.size() != QY_GUID_STRING_LENGTH || t.front() != '{' || t.back() != '}' || t[9] != '-' || t[14] != '-' ||
      t[19] != '-' || t[24] != '-')
    return CO_E_CLASSSTRING;
  // Filled locally so a bad digit halfway leaves the caller's GUID unchanged.
  GUID g{};
  uint32_t v = 0;
  if (!ReadHex(t, 1, 8, &v)) return CO_E_CLASSSTRING;
  g.Data1 = v;
  if (!ReadHex(t, 10, 4, &v)) return CO_E_CLASSSTRING;
  g.Data2 = static_cast<uint16_t>(v);
  if (!ReadHex(t, 15, 4, &v)) return CO_E_CLASSSTRING;
  g.Data3 = static_cast<uint16_t>(v);
  // Where each digit pair starts: the first two pairs sit before the dash at 24, the other six
  // after it.
  static constexpr size_t kByteAt[8] = {20, 22, 25, 27, 29, 31, 33, 35};
  for (size_t i = 0; i < 8; ++i) {
    if (!ReadHex(t, kByteAt[i], 2, &v)) return CO_E_CLASSSTRING;
    g.Data4[i] = static_cast<uint8_t>(v);
  }
  *guid = g;
  return S_OK;
}
