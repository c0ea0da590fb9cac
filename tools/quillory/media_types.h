#pragma once
// The file-type database the command line loads as a plug-in
// ("quillory-media-types"), so that only a file our own checks cannot place
// maps libmagic and the compression libraries it stands on. A plain C
// interface: the media type libmagic gives some bytes.
#include <stddef.h>

extern "C" {
// Writes the media type of the bytes ("application/zip", UTF-8,
// NUL-terminated, cut to fit) into type; 0 when libmagic cannot tell (its
// database is missing or damaged), 1 otherwise.
typedef int (*QyMediaTypeFunction)(const void* bytes, size_t size, char* type, int capacity);
}

namespace quillory::cli {
inline constexpr const char* kMediaTypesLibrary = "quillory-media-types";
} // namespace quillory::cli
