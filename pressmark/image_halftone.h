#pragma once
// Turning a colour picture into one bit per dot so that it looks right on a
// printer that prints only black: grey levels by threshold or by error
// diffusion, and scaling that averages the dots it merges.
#include "platform/graphics/owned_handles.h"

namespace quillory {

// A 24-bit copy of the picture scaled to width x height dots; each new dot
// is the average of the dots it covers (the nearest dot when enlarging).
// Null when the picture is not 24-bit or memory cannot be had.
OwnedBitmap ScaleAveraged(QyBitmap picture, int width, int height);

enum class Halftone {
  Threshold, // darker than mid-grey prints
  Diffuse    // Floyd-Steinberg error diffusion
};

// A one-bit, top-down bitmap of the 24-bit picture (set bit: black dot).
// Pure white stays white and pure black stays black in both ways. Null when
// the picture is not 24-bit or memory cannot be had.
OwnedBitmap ToOneBitHalftone(QyBitmap picture, Halftone halftone);

} // namespace quillory
