#pragma once
// Steps applied to a decoded bitmap before it is handed out.
#include "platform/imgdecmp/decode_target.h"

namespace quillory::imgdecmp {

// Paints white every dot whose colour is 0x00BBGGRR.
void WhitenColour(QyBitmap bitmap, uint32_t colour);

// Replaces image by a copy scaled to percent of its size (nearest neighbour,
// at least one dot each way). 100 leaves it alone.
DecodeStatus ScaleNearest(BitmapOwner& image, int32_t percent, const DecodeLimits& limits);

} // namespace quillory::imgdecmp
