#pragma once
// The entry of a plug-in that a process loads only when it first needs it.
#include "platform/loader.h"

namespace quillory {

// Loads the library by name and resolves the entry `name` in it; null when
// either fails. The library stays loaded for the rest of the process, so a
// caller keeps the result in a function-local static.
template <typename Function> Function LoadPluginEntry(const char* library, const char* name) {
  QyLibrary loaded = qyLoadLibrary(library);
  return loaded ? reinterpret_cast<Function>(qyGetProcAddress(loaded, name)) : nullptr;
}

} // namespace quillory
