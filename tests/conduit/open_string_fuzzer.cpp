// libFuzzer target for the open strings OutLibInit takes: the first byte picks
// the port type (0 to 6, 6 being unknown), the rest up to a NUL is the open
// string (none when the input ends with the type). Init checks the string
// without opening anything: it either hands out a handle that Term releases,
// or refuses with the bad-parameter code and hands out none.
#include "interfaces/outlib.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int portType = data[0] % 7;
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string text = bytes.c_str();  // what a C caller hands over
  const char* openString = size > 1 ? text.c_str() : nullptr;
  OutLibHandle handle = 0;
  const int result = OutLibInit(&handle, portType, openString);
  if (result == OUTLIB_OK) {
    if (handle == 0 || OutLibTerm(handle) != OUTLIB_OK) std::abort();
    // A serial string names its port and speed (port type 0 takes one too,
    // unless it means the configured device); a TCP one its port after a colon.
    const bool serial = portType == 1 || portType == 3 || (portType == 0 && !text.empty() && text != "New Open Method");
    if (serial && (text.find("<COMMPORT>{") == std::string::npos || text.find("<COMMSPEED>{") == std::string::npos))
      std::abort();
    if (portType == 2 && text.find(':') == std::string::npos) std::abort();
  } else if (result != OUTLIB_ERR_BAD_PARAMETER || handle != 0) {
    std::abort();
  }
  return 0;
}
