/*
 * Expands PackBits data group by group, checking each group against the input left and the room
 * left before writing it, so a failure leaves only whole groups in the output and *produced counts
 * them.
 */
#include "tools/decoders/packbits.h"

#include <cstring>

namespace quillory::decode {

bool ExpandPackBits(std::string_view data, uint8_t* out, std::size_t room, std::size_t* produced,
                    std::string* problem) {
  std::size_t got = 0;
  auto tooLong = [&] {
    *produced = got;
    *problem = "row expands to more than " + std::to_string(room) + " bytes";
    return false;
  };
  for (std::size_t i = 0; i < data.size();) {
    // The signed cast makes 0xFE read as -2, which repeats the next byte three times.
    const int header = static_cast<int8_t>(data[i++]);
    if (header >= 0) {
      const std::size_t count = static_cast<std::size_t>(header) + 1;
      if (count > data.size() - i) {
        *produced = got;
        *problem = "literal run cut off";
        return false;
      }
      // got never exceeds room, so this subtraction cannot wrap around.
      if (count > room - got) return tooLong();
      std::memcpy(out + got, data.data() + i, count);
      got += count;
      i += count;
    } else if (header != -128) {
      if (i >= data.size()) {
        *produced = got;
        *problem = "repeated run cut off";
        return false;
      }
      const std::size_t count = static_cast<std::size_t>(1 - header);
      if (count > room - got) return tooLong();
      std::memset(out + got, static_cast<uint8_t>(data[i++]), count);
      got += count;
    }
  }
  *produced = got;
  return true;
}

}  // namespace quillory::decode
