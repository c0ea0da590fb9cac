#pragma once
// Finding an installed font file for a face name and style (internal).
#include <string>

namespace quillory::graphics {

struct FaceMatch {
  std::string file;
  int index = 0;
  bool bold = false;   // the matched face is itself bold
  bool italic = false; // the matched face is itself italic or oblique
};

// Asks fontconfig for the best face for family (UTF-8; empty: sans-serif).
// False when fontconfig has no font at all.
bool MatchFace(const std::string& family, bool bold, bool italic, FaceMatch* match);

} // namespace quillory::graphics
