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

// The best installed face for family (UTF-8; empty: sans-serif). Each face
// name and style is looked up once per process; a lookup that the device
// root's face list already holds for the same fontconfig state is answered
// from it without starting fontconfig at all. False when fontconfig has no
// font at all.
bool MatchFace(const std::string& family, bool bold, bool italic, FaceMatch* match);

} // namespace quillory::graphics
