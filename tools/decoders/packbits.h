#pragma once
// PackBits, as TIFF describes it (compression 32773): a header byte n, then
// for 0 <= n <= 127 the next n + 1 bytes literally, for -127 <= n <= -1 the
// next byte 1 - n times, and for -128 nothing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillory::decode {

// Expands `data` into out[0 .. room). Returns false, with a description in
// *problem, when a group is cut off by the end of the data or the output
// would pass `room` bytes; *produced is the number of bytes written.
bool ExpandPackBits(std::string_view data, uint8_t* out, std::size_t room, std::size_t* produced,
                    std::string* problem);

}  // namespace quillory::decode
