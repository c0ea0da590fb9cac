#pragma once
// The font lookup the graphics library loads as a plug-in
// ("quillory-fontconfig") the first time the device root's face list does
// not answer, so that a process whose faces are all listed never maps
// fontconfig and the XML reader it parses its configuration with. A plain
// C interface: the face file fontconfig matches for a family and style.
#include <stddef.h>

extern "C" {
typedef struct QyFaceFound {
  char file[4096]; // UTF-8, NUL-terminated
  int index;
  int bold;   // the face found is itself bold
  int italic; // the face found is itself italic or oblique
} QyFaceFound;

// family is UTF-8 (empty: sans-serif); 1 when a face was found, 0 when
// fontconfig has none (or its path does not fit).
typedef int (*QyMatchFaceFunction)(const char* family, int bold, int italic, QyFaceFound* found);
}

namespace quillory::graphics {
inline constexpr const char* kFontconfigLibrary = "quillory-fontconfig";
} // namespace quillory::graphics
