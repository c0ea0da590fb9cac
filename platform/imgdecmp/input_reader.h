#pragma once
// Gathers the whole image into memory: the bytes already in the request's
// buffer, then everything the read callback supplies, up to a cap.
#include "platform/imgdecmp/image_decoder.h"

#include <cstdint>
#include <vector>

namespace quillory::imgdecmp {

// QY_IMAGE_OK with out holding the data, QY_IMAGE_E_INPUT_TOO_LARGE when the
// source offers more than cap bytes or its callback claims more than it was
// asked for, QY_IMAGE_E_OUT_OF_MEMORY when the memory cannot be had.
int32_t ReadAllInput(const ImageDecodeRequest& request, uint64_t cap, std::vector<uint8_t>& out);

} // namespace quillory::imgdecmp
