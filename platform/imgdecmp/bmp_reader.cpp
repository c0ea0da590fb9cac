// Windows and OS/2 BMP files, our own reader: 1, 4 and 8 bits with a
// palette (uncompressed or run-length encoded), 16 and 32 bits with colour
// masks, 24 and 32 bits plain; rows bottom-up or top-down. Every count in the
// headers is checked against the data before anything is read or allocated.
#include "platform/imgdecmp/decode_target.h"

#include <array>
#include <bit>
#include <cstring>
#include <memory>

namespace quillory::imgdecmp {

namespace {

constexpr size_t kFileHeaderBytes = 14;
constexpr size_t kCoreHeaderBytes = 12;  // the oldest header: 16-bit sizes, 3-byte palette entries
constexpr size_t kInfoHeaderBytes = 40;
constexpr size_t kLargestHeaderBytes = 124;

enum Compression : uint32_t { kPlain = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3 };

// Built byte by byte, so neither the alignment of p nor the machine's byte order matters.
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// The members follow the byte order of a palette entry in the file.
struct Colour {
  uint8_t blue = 0, green = 0, red = 0;
};

// One colour channel taken out of a 16- or 32-bit dot and widened to 0..255.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  uint32_t top = 0; // largest value the channel can hold
  explicit Channel(uint32_t m = 0) : mask(m) {
    if (!mask) return;
    // Mask 0x03E0 gives shift 5 and top 31.
    shift = std::countr_zero(mask);
    top = mask >> shift;
  }
  uint8_t Of(uint32_t dot) const {
    // An empty mask leaves top at 0; the channel then reads as 0 instead of dividing by zero.
    if (!top) return 0;
    // With top 31, a stored 31 becomes 255 and a stored 16 becomes 131.
    return static_cast<uint8_t>(((dot & mask) >> shift) * 255u / top);
  }
};

// What the headers say, filled in by ReadLayout and only read by the row decoders.
struct BmpLayout {
  int64_t width = 0;
  int64_t height = 0; // always positive here
  bool topDown = false;
  int bits = 0;
  uint32_t compression = kPlain;
  size_t pixelOffset = 0;
  std::array<Colour, 256> palette{};
  uint32_t paletteSize = 0;
  Channel red, green, blue;
};

// Reads the headers in file order, checking that each part is present before it is read. The
// layout may be used only when the result is Ok.
DecodeStatus ReadLayout(std::span<const uint8_t> data, const DecodeLimits& limits, BmpLayout& layout) {
  // These 26 bytes cover the reads at offsets 10 and 14 that follow.
  if (data.size() < kFileHeaderBytes + kCoreHeaderBytes) return DecodeStatus::Corrupt;
  layout.pixelOffset = Le32(&data[10]);
  const uint32_t headerBytes = Le32(&data[14]);
  const bool core = headerBytes == kCoreHeaderBytes;
  if (!core && (headerBytes < kInfoHeaderBytes || headerBytes > kLargestHeaderBytes)) return DecodeStatus::Corrupt;
  if (data.size() < kFileHeaderBytes + headerBytes) return DecodeStatus::Corrupt;
  const uint8_t* header = &data[kFileHeaderBytes];

  int64_t height = 0;
  if (core) {
    layout.width = Le16(header + 4);
    height = Le16(header + 6);
    layout.bits = Le16(header + 10);
  } else {
    // Both sizes are signed in this header. A negative width is rejected below, while a negative
    // height means the rows are stored from the top down.
    layout.width = static_cast<int32_t>(Le32(header + 4));
    height = static_cast<int32_t>(Le32(header + 8));
    layout.bits = Le16(header + 14);
    layout.compression = Le32(header + 16);
  }
  layout.topDown = height < 0;
  // The height is held in 64 bits, so even the smallest 32-bit value can be negated.
  layout.height = height < 0 ? -height : height;
  if (layout.width < 1 || layout.height < 1) return DecodeStatus::Corrupt;
  DecodeStatus status = CheckSize(layout.width, layout.height, limits);
  if (status != DecodeStatus::Ok) return status;

  switch (layout.compression) {
  case kPlain:
    if (layout.bits != 1 && layout.bits != 4 && layout.bits != 8 && layout.bits != 16 && layout.bits != 24 &&
        layout.bits != 32)
      return DecodeStatus::Corrupt;
    break;
  case kRle8:
  case kRle4:
    // Each run-length form fits one dot size only, and DecodeRunLength counts rows from the
    // bottom, so top-down files are refused.
    if (layout.bits != (layout.compression == kRle8 ? 8 : 4) || layout.topDown) return DecodeStatus::Corrupt;
    break;
  case kBitFields:
    if (layout.bits != 16 && layout.bits != 32) return DecodeStatus::Corrupt;
    break;
  default:
    return DecodeStatus::Corrupt; // JPEG or PNG inside a BMP, or unknown
  }

  size_t tableOffset = kFileHeaderBytes + headerBytes;
  if (layout.compression == kBitFields) {
    // The masks follow a 40-byte header, or sit inside a larger one.
    const size_t masksAt = headerBytes == kInfoHeaderBytes ? tableOffset : kFileHeaderBytes + kInfoHeaderBytes;
    // In both cases the masks start at byte 54, so the file must hold at least 66 bytes.
    if (data.size() < masksAt + 12) return DecodeStatus::Corrupt;
    layout.red = Channel(Le32(&data[masksAt]));
    layout.green = Channel(Le32(&data[masksAt + 4]));
    layout.blue = Channel(Le32(&data[masksAt + 8]));
    if (headerBytes == kInfoHeaderBytes) tableOffset += 12;
  } else if (layout.bits == 16) {
    // Without masks a 16-bit dot holds five bits per colour, and its top bit is ignored.
    layout.red = Channel(0x7C00), layout.green = Channel(0x03E0), layout.blue = Channel(0x001F);
  }

  if (layout.bits <= 8) {
    const uint32_t most = 1u << layout.bits;
    // A count of 0 stands for the full palette, and a larger count is cut to it: 300 entries at 4
    // bits become 16. This also keeps the index within the 256-entry array.
    const uint32_t used = core ? 0 : Le32(header + 32);
    layout.paletteSize = used == 0 || used > most ? most : used;
    const size_t entryBytes = core ? 3 : 4;
    // A palette that runs past the end of the file is kept only as far as it
    // is there; dots that use a missing entry make the image corrupt.
    const size_t available = data.size() > tableOffset ? (data.size() - tableOffset) / entryBytes : 0;
    if (available < layout.paletteSize) layout.paletteSize = static_cast<uint32_t>(available);
    for (uint32_t i = 0; i < layout.paletteSize; ++i) {
      const uint8_t* entry = &data[tableOffset + i * entryBytes];
      layout.palette[i] = Colour{entry[0], entry[1], entry[2]};
    }
  }
  // Later code subtracts pixelOffset from the data size without a check, so it must lie inside the
  // data.
  if (layout.pixelOffset >= data.size()) return DecodeStatus::Corrupt;
  return DecodeStatus::Ok;
}

// Writes the dot in the canvas's blue, green, red order. Returns false for an index beyond the
// palette, which the callers report as Corrupt.
bool StorePaletteDot(const BmpLayout& layout, unsigned index, uint8_t* dot) {
  if (index >= layout.paletteSize) return false;
  const Colour& colour = layout.palette[index];
  dot[0] = colour.blue, dot[1] = colour.green, dot[2] = colour.red;
  return true;
}

// Rows are padded to a multiple of four bytes: 5 dots of 24 bits are 120 bits, stored in 16 bytes.
uint64_t StoredRowBytes(const BmpLayout& layout) {
  return ((static_cast<uint64_t>(layout.width) * static_cast<uint64_t>(layout.bits) + 31) / 32) * 4;
}

// The header must not promise more rows than the file holds.
bool RowsPresent(std::span<const uint8_t> data, const BmpLayout& layout) {
  return StoredRowBytes(layout) * static_cast<uint64_t>(layout.height) <= data.size() - layout.pixelOffset;
}

// Reads the source without further bounds checks, so RowsPresent must have succeeded first.
DecodeStatus DecodeRows(std::span<const uint8_t> data, const BmpLayout& layout, QyBitmap canvas) {
  const uint64_t rowBytes = StoredRowBytes(layout);
  for (int64_t stored = 0; stored < layout.height; ++stored) {
    const uint8_t* source = &data[layout.pixelOffset + static_cast<size_t>(stored * static_cast<int64_t>(rowBytes))];
    // In a bottom-up image of height 3, stored row 0 is canvas row 2.
    const int64_t y = layout.topDown ? stored : layout.height - 1 - stored;
    uint8_t* dot = qyBitmapRow(canvas, static_cast<int>(y));
    for (int64_t x = 0; x < layout.width; ++x, dot += 3) {
      switch (layout.bits) {
      case 1:
      case 4:
      case 8: {
        const int64_t bit = x * layout.bits;
        const unsigned byte = source[bit / 8];
        // The leftmost dot sits in the highest bits. At 4 bits, x = 3 starts at bit 12, so it is
        // the low half of byte 1.
        const unsigned index = (byte >> (8 - layout.bits - bit % 8)) & ((1u << layout.bits) - 1);
        if (!StorePaletteDot(layout, index, dot)) return DecodeStatus::Corrupt;
        break;
      }
      case 16: {
        const uint32_t value = Le16(source + 2 * x);
        dot[0] = layout.blue.Of(value), dot[1] = layout.green.Of(value), dot[2] = layout.red.Of(value);
        break;
      }
      case 24:
        // The file and the canvas both hold blue, green, red, so the bytes are copied as they are.
        std::memcpy(dot, source + 3 * x, 3);
        break;
      case 32:
        if (layout.compression == kBitFields) {
          const uint32_t value = Le32(source + 4 * x);
          dot[0] = layout.blue.Of(value), dot[1] = layout.green.Of(value), dot[2] = layout.red.Of(value);
        } else {
          std::memcpy(dot, source + 4 * x, 3); // the fourth byte is unused
        }
        break;
      }
    }
  }
  return DecodeStatus::Ok;
}

// Run-length encoded rows (always bottom-up). Dots the runs skip stay white.
DecodeStatus DecodeRunLength(std::span<const uint8_t> data, const BmpLayout& layout, QyBitmap canvas) {
  const bool fourBit = layout.compression == kRle4;
  size_t at = layout.pixelOffset;
  int64_t x = 0, y = 0; // y counts rows from the bottom
  // Dots outside the image are dropped without an error, and their index is not checked. x still
  // advances and does not wrap to the next row.
  auto put = [&](unsigned index) {
    if (x < layout.width && y < layout.height) {
      uint8_t* row = qyBitmapRow(canvas, static_cast<int>(layout.height - 1 - y));
      if (!StorePaletteDot(layout, index, row + 3 * x)) return false;
    }
    ++x;
    return true;
  };
  // Filling the last row also ends the loop, so an end mark after it is not required. Each pass
  // uses up at least two bytes, and at never passes the end of the data, so the subtractions below
  // cannot wrap.
  while (y < layout.height) {
    if (data.size() - at < 2) return DecodeStatus::Corrupt; // ends before its end mark
    const unsigned count = data[at], value = data[at + 1];
    at += 2;
    if (count > 0) {
      for (unsigned i = 0; i < count; ++i) {
        // A 4-bit run alternates the two halves of value: count 5 with 0x12 gives 1, 2, 1, 2, 1.
        const unsigned index = fourBit ? (i % 2 == 0 ? value >> 4 : value & 0x0F) : value;
        if (!put(index)) return DecodeStatus::Corrupt;
      }
    } else if (value == 0) {
      x = 0, ++y;
    } else if (value == 1) {
      break;
    } else if (value == 2) {
      if (data.size() - at < 2) return DecodeStatus::Corrupt;
      // The move goes right and up, and may leave the image: put then drops the dots, or the loop
      // ends.
      x += data[at], y += data[at + 1];
      at += 2;
    } else {
      // Here value is 3 to 255 literal dots, padded to an even number of bytes: 5 dots at 4 bits
      // take 3 bytes, so 4 are consumed.
      const size_t bytes = fourBit ? (value + 1) / 2 : value;
      const size_t padded = (bytes + 1) & ~size_t{1};
      if (data.size() - at < padded) return DecodeStatus::Corrupt;
      for (unsigned i = 0; i < value; ++i) {
        const unsigned index = fourBit ? (i % 2 == 0 ? data[at + i / 2] >> 4 : data[at + i / 2] & 0x0F) : data[at + i];
        if (!put(index)) return DecodeStatus::Corrupt;
      }
      at += padded;
    }
  }
  return DecodeStatus::Ok;
}

} // namespace

// Reads the layout, creates the canvas and fills it by the matching decoder. out holds a bitmap
// only when the result is Ok; a half-decoded one is dropped.
DecodeStatus DecodeBmp(std::span<const uint8_t> data, const DecodeLimits& limits, BitmapOwner& out) {
  out.reset();
  auto layout = std::make_unique<BmpLayout>();
  DecodeStatus status = ReadLayout(data, limits, *layout);
  if (status != DecodeStatus::Ok) return status;
  const bool runLength = layout->compression == kRle8 || layout->compression == kRle4;
  // Checked before the canvas is allocated. The length of run-length data does not follow from the
  // headers, so DecodeRunLength checks it as it reads.
  if (!runLength && !RowsPresent(data, *layout)) return DecodeStatus::Corrupt;
  status = CreateCanvas(layout->width, layout->height, limits, out);
  if (status != DecodeStatus::Ok) return status;
  status = runLength ? DecodeRunLength(data, *layout, out.get()) : DecodeRows(data, *layout, out.get());
  if (status != DecodeStatus::Ok) out.reset();
  return status;
}

} // namespace quillory::imgdecmp
