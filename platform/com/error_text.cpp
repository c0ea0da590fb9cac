/*
 * Keeps one failure text per thread and copies it, or a fixed description of an HRESULT, into
 * buffers owned by the caller. Runtime code sets the text through SetErrorText or Fail, and
 * qyGetComErrorText reads it back later on the same thread. The text stays until it is set again
 * or cleared, so an entry point that wants to report just its own failure clears it first.
 * qyDescribeHResult does not touch that text and works from a constant table.
 */
#include "platform/com/error_text.h"
#include "platform/com/com_error.h"

#include <cstdio>
#include <cstring>

namespace quillory::com {

namespace {
// Being thread-local, a text set on one thread cannot be read from another, and no lock is needed.
thread_local std::string g_errorText;
}

void SetErrorText(std::string text) { g_errorText = std::move(text); }
void ClearErrorText() { g_errorText.clear(); }

HRESULT Fail(HRESULT hr, std::string text) {
  SetErrorText(std::move(text));
  return hr;
}

} // namespace quillory::com

int qyGetComErrorText(char* buffer, int capacity) {
  const std::string& text = quillory::com::g_errorText;
  // The extra one is the terminator: a text of 5 bytes needs a capacity of 6 and returns 5. A
  // short buffer gets nothing rather than a cut text, and an empty text returns 0, which differs
  // from the -1 of a failure.
  if (!buffer || capacity <= 0 || text.size() + 1 > static_cast<size_t>(capacity)) return -1;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<int>(text.size());
}

namespace {

struct KnownResult {
  HRESULT hr;
  const char* text;
};

constexpr KnownResult kKnownResults[] = {
    {S_OK, "S_OK, success"},
    {S_FALSE, "S_FALSE, success with a negative answer"},
    {E_NOTIMPL, "E_NOTIMPL, not implemented"},
    {E_NOINTERFACE, "E_NOINTERFACE, the object does not offer that interface"},
    {E_POINTER, "E_POINTER, a required pointer is null"},
    {E_FAIL, "E_FAIL, unspecified failure"},
    {E_UNEXPECTED, "E_UNEXPECTED, unexpected failure"},
    {E_ACCESSDENIED, "E_ACCESSDENIED, access is denied"},
    {E_OUTOFMEMORY, "E_OUTOFMEMORY, out of memory"},
    {E_INVALIDARG, "E_INVALIDARG, an argument is invalid"},
    {CLASS_E_NOAGGREGATION, "CLASS_E_NOAGGREGATION, the class cannot be aggregated"},
    {CLASS_E_CLASSNOTAVAILABLE, "CLASS_E_CLASSNOTAVAILABLE, the server does not offer the class"},
    {REGDB_E_READREGDB, "REGDB_E_READREGDB, the registry cannot be read"},
    {REGDB_E_WRITEREGDB, "REGDB_E_WRITEREGDB, the registry cannot be written"},
    {REGDB_E_KEYMISSING, "REGDB_E_KEYMISSING, the registry has no such key or value"},
    {REGDB_E_CLASSNOTREG, "REGDB_E_CLASSNOTREG, the class is not registered"},
    {CO_E_CLASSSTRING, "CO_E_CLASSSTRING, no class is registered under that name"},
    {CO_E_DLLNOTFOUND, "CO_E_DLLNOTFOUND, the server library cannot be loaded"},
    {CO_E_ERRORINDLL, "CO_E_ERRORINDLL, the server library is not a server"},
    {TYPE_E_ELEMENTNOTFOUND, "TYPE_E_ELEMENTNOTFOUND, no such element in the type information"},
    {DISP_E_UNKNOWNINTERFACE, "DISP_E_UNKNOWNINTERFACE, unknown interface"},
    {DISP_E_MEMBERNOTFOUND, "DISP_E_MEMBERNOTFOUND, no such method"},
    {DISP_E_PARAMNOTFOUND, "DISP_E_PARAMNOTFOUND, an argument is missing"},
    {DISP_E_TYPEMISMATCH, "DISP_E_TYPEMISMATCH, an argument has the wrong type"},
    {DISP_E_UNKNOWNNAME, "DISP_E_UNKNOWNNAME, unknown name"},
    {DISP_E_NONAMEDARGS, "DISP_E_NONAMEDARGS, arguments cannot be passed by name"},
    {DISP_E_BADVARTYPE, "DISP_E_BADVARTYPE, an argument's type is not supported"},
    {DISP_E_EXCEPTION, "DISP_E_EXCEPTION, the method failed"},
    {DISP_E_OVERFLOW, "DISP_E_OVERFLOW, an argument is out of range"},
    {DISP_E_BADINDEX, "DISP_E_BADINDEX, index out of range"},
    {DISP_E_BADPARAMCOUNT, "DISP_E_BADPARAMCOUNT, the number of arguments is wrong"},
    {DISP_E_PARAMNOTOPTIONAL, "DISP_E_PARAMNOTOPTIONAL, a required argument is missing"},
};

} // namespace

int qyDescribeHResult(int32_t hr, char* buffer, int capacity) {
  // Declared outside the branch that fills it because text may point into it until the final copy.
  char unknown[32];
  const char* text = nullptr;
  for (const auto& known : kKnownResults)
    if (known.hr == hr) text = known.text;
  if (!text) {
    // The cast prints the 32 bits of a negative code instead of a sign, so -1 becomes 0xFFFFFFFF.
    std::snprintf(unknown, sizeof unknown, "0x%08X", static_cast<unsigned>(hr));
    text = unknown;
  }
  size_t length = std::strlen(text);
  if (!buffer || capacity <= 0 || length + 1 > static_cast<size_t>(capacity)) return -1;
  std::memcpy(buffer, text, length + 1);
  return static_cast<int>(length);
}
