#pragma once
// What the server registers about itself: the type library and the two
// classes with their names.
#include "platform/com/com_types.h"

#include <cstdint>

namespace pressmarkauto {

inline constexpr uint16_t kTypeLibraryMajorVersion = 1;
inline constexpr uint16_t kTypeLibraryMinorVersion = 0;
inline constexpr const char* kTypeLibraryName = "PRESSMARKAUTOLib";
inline constexpr const char* kTypeLibraryHelp = "PressmarkAuto 1.0 Type Library";

struct ClassInfo {
  const CLSID* clsid;
  const IID* iid;
  const char* versionIndependentProgId; // "PressmarkAuto.PressmarkX"
  const char* progId;                   // "PressmarkAuto.PressmarkX.1"
  const char* description;              // "PressmarkX Class"
  const char* interfaceName;            // "IPressmarkX"
  HRESULT (*create)(REFIID riid, void** object);
};

// Both classes, PressmarkX first.
extern const ClassInfo kClasses[2];

} // namespace pressmarkauto
