// GIF through giflib's record-level reader: only the first frame is decoded
// (the records after it are never read), drawn at its place on the logical
// screen, with its transparent colour and the uncovered screen left white.
#include "platform/imgdecmp/decode_target.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace quillory::imgdecmp {

namespace {

// offset never exceeds data.size(), which keeps the unsigned subtraction in ReadFromMemory from
// wrapping.
struct MemorySource {
  std::span<const uint8_t> data;
  size_t offset = 0;
};

// The read callback for giflib, which takes a count below length as the end of the data. With 10
// bytes left and 16 requested it stores 10, then returns 0 on the next call.
int ReadFromMemory(GifFileType* gif, GifByteType* buffer, int length) {
  auto* source = static_cast<MemorySource*>(gif->UserData);
  if (length <= 0) return 0;
  const size_t count = std::min(static_cast<size_t>(length), source->data.size() - source->offset);
  if (count > 0) std::memcpy(buffer, source->data.data() + source->offset, count);
  source->offset += count;
  return static_cast<int>(count);
}

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};
using GifOwner = std::unique_ptr<GifFileType, GifCloser>;

// Reads one extension; remembers the transparent index of a graphic control
// block. False when the data is damaged.
bool ReadExtension(GifFileType* gif, int& transparentIndex) {
  int code = 0;
  GifByteType* block = nullptr;
  if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return false;
  if (code == GRAPHICS_EXT_FUNC_CODE && block) {
    // The first byte of a block is its length and the payload follows it. A control block without
    // the transparency flag yields NO_TRANSPARENT_COLOR, so it cancels an index set by an earlier
    // block.
    GraphicsControlBlock control{};
    if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) transparentIndex = control.TransparentColor;
  }
  // The remaining sub-blocks must be read up to the null one, or the next DGifGetRecordType would
  // start in the middle of this extension.
  while (block) {
    if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
  }
  return true;
}

// Rows of an interlaced frame arrive in four passes.
std::vector<int> RowOrder(int height, bool interlaced) {
  std::vector<int> order;
  order.reserve(static_cast<size_t>(height));
  if (!interlaced) {
    for (int y = 0; y < height; ++y) order.push_back(y);
    return order;
  }
  // For a height of 10 the passes give rows 0 8, then 4, then 2 6, then 1 3 5 7 9, so each row
  // appears once.
  constexpr int kStart[] = {0, 4, 2, 1};
  constexpr int kStep[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    for (int y = kStart[pass]; y < height; y += kStep[pass]) order.push_back(y);
  }
  return order;
}

DecodeStatus DrawFrame(GifFileType* gif, int transparentIndex, const DecodeLimits& limits, BitmapOwner& out) {
  const GifImageDesc& frame = gif->Image;
  if (frame.Left < 0 || frame.Top < 0 || frame.Width < 1 || frame.Height < 1) return DecodeStatus::Corrupt;
  // A frame's own colour table takes precedence over the one shared by the whole file.
  const ColorMapObject* map = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
  if (!map || !map->Colors || map->ColorCount < 1) return DecodeStatus::Corrupt;

  // A frame that reaches past the logical screen widens the canvas: screen width 100 with a frame
  // at 90 that is 20 wide gives 110. Every row and dot written below therefore lies inside the
  // bitmap, and the 64-bit sums cannot overflow.
  const int64_t width = std::max<int64_t>(gif->SWidth, int64_t{frame.Left} + frame.Width);
  const int64_t height = std::max<int64_t>(gif->SHeight, int64_t{frame.Top} + frame.Height);
  DecodeStatus status = CreateCanvas(width, height, limits, out);
  if (status != DecodeStatus::Ok) return status;

  std::vector<GifPixelType> indices(static_cast<size_t>(frame.Width));
  for (int y : RowOrder(frame.Height, frame.Interlace)) {
    // Lines must be fetched in file order; only the destination y follows the interlacing.
    if (DGifGetLine(gif, indices.data(), frame.Width) == GIF_ERROR) return DecodeStatus::Corrupt;
    uint8_t* row = qyBitmapRow(out.get(), frame.Top + y) + 3 * static_cast<size_t>(frame.Left);
    for (int x = 0; x < frame.Width; ++x, row += 3) {
      const int index = indices[static_cast<size_t>(x)];
      if (index == transparentIndex) continue; // the canvas is already white
      // Tested after the transparent index, so that index may lie beyond the table without making
      // the frame corrupt.
      if (index >= map->ColorCount) return DecodeStatus::Corrupt;
      const GifColorType& colour = map->Colors[index];
      row[0] = colour.Blue;
      row[1] = colour.Green;
      row[2] = colour.Red;
    }
  }
  return DecodeStatus::Ok;
}

} // namespace

DecodeStatus DecodeGif(std::span<const uint8_t> data, const DecodeLimits& limits, BitmapOwner& out) {
  out.reset();
  // Declared before gif so that it outlives the handle, which keeps a pointer to it.
  MemorySource source{data, 0};
  int error = 0;
  GifOwner gif(DGifOpen(&source, ReadFromMemory, &error));
  if (!gif) return DecodeStatus::Corrupt;

  // This value is -1 and so matches no dot when no control block precedes the frame.
  int transparentIndex = NO_TRANSPARENT_COLOR;
  for (;;) {
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) return DecodeStatus::Corrupt;
    if (record == EXTENSION_RECORD_TYPE) {
      if (!ReadExtension(gif.get(), transparentIndex)) return DecodeStatus::Corrupt;
    } else if (record == IMAGE_DESC_RECORD_TYPE) {
      if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return DecodeStatus::Corrupt;
      DecodeStatus status = DrawFrame(gif.get(), transparentIndex, limits, out);
      // DrawFrame can fail after some rows are drawn, and the caller must not receive a partial
      // bitmap.
      if (status != DecodeStatus::Ok) out.reset();
      return status;
    } else {
      return DecodeStatus::Corrupt; // the file ends (or breaks) before any frame
    }
  }
}

} // namespace quillory::imgdecmp
