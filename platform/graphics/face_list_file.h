#pragma once
// The device root's list of faces fontconfig has chosen (internal): face
// name and style to font file, valid while fontconfig's configuration, its
// caches and the font folders stay as they were when the list was written.
#include "platform/graphics/font_match.h"

#include <map>
#include <string>

namespace quillory::graphics {

// A requested face name and style, as the list keys it.
std::string FaceRequestKey(const std::string& family, bool bold, bool italic);

// A number that changes whenever fontconfig's answer may change: the
// configuration files, the cache folders and the font folders (their
// times, sizes and identities), and the environment that moves them.
uint64_t FontconfigStamp();

// The list written for stamp, or an empty one when there is none, it is
// unreadable or it was written for another stamp.
std::map<std::string, FaceMatch> ReadFaceList(uint64_t stamp);

// Replaces the list (written aside and renamed, so readers in other
// processes see the old one or the new one); false when it cannot be written.
bool WriteFaceList(uint64_t stamp, const std::map<std::string, FaceMatch>& faces);

} // namespace quillory::graphics
