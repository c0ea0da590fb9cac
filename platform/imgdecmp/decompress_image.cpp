// The decoder's exported entry: checks the request, gathers the input,
// picks the reader by the data's signature and finishes the bitmap.
#include "platform/imgdecmp/image_decoder.h"

#include "platform/imgdecmp/decode_target.h"
#include "platform/imgdecmp/image_transform.h"
#include "platform/imgdecmp/input_reader.h"

#include <cstring>
#include <new>
#include <vector>

namespace quillory::imgdecmp {
namespace {

using Reader = DecodeStatus (*)(std::span<const uint8_t>, const DecodeLimits&, BitmapOwner&);

// The size test comes first so that memcmp never reads past a short input: a 5-byte file cannot
// match either 6-byte GIF signature.
bool StartsWith(std::span<const uint8_t> data, const char* magic, size_t length) {
  return data.size() >= length && std::memcmp(data.data(), magic, length) == 0;
}

Reader PickReader(std::span<const uint8_t> data) {
  if (StartsWith(data, "\x89PNG\r\n\x1A\n", 8)) return DecodePng;
  if (StartsWith(data, "\xFF\xD8\xFF", 3)) return DecodeJpeg;
  if (StartsWith(data, "GIF87a", 6) || StartsWith(data, "GIF89a", 6)) return DecodeGif;
  // The four formats differ in their first byte, so the order of the tests does not matter. Two
  // letters are a weak signature, though: other data starting with them also goes to DecodeBmp.
  if (StartsWith(data, "BM", 2)) return DecodeBmp;
  return nullptr;
}

int32_t ResultOf(DecodeStatus status) {
  switch (status) {
  case DecodeStatus::Ok: return QY_IMAGE_OK;
  case DecodeStatus::TooLarge: return QY_IMAGE_E_TOO_LARGE;
  case DecodeStatus::OutOfMemory: return QY_IMAGE_E_OUT_OF_MEMORY;
  case DecodeStatus::Corrupt: break;
  }
  return QY_IMAGE_E_CORRUPT;
}

bool RequestIsSound(const ImageDecodeRequest& request) {
  // ReadAllInput copies inputBytes bytes straight from inputBuffer, so the count has to fit the
  // buffer before anything is read.
  if (request.inputBytes > request.inputBufferSize) return false;
  if (request.inputBytes > 0 && !request.inputBuffer) return false;
  if (request.scalePercent < 1 || request.maxWidth < 1 || request.maxHeight < 1) return false;
  return request.transparentOverride == -1 ||
         (request.transparentOverride >= 0 && request.transparentOverride <= 0xFFFFFF);
}

int32_t Decode(const ImageDecodeRequest& request, BitmapOwner& image) {
  std::vector<uint8_t> data;
  int32_t result = ReadAllInput(request, QY_IMAGE_MAX_INPUT_BYTES, data);
  if (result != QY_IMAGE_OK) return result;
  if (data.empty()) return QY_IMAGE_E_NO_DATA;
  const Reader reader = PickReader(data);
  if (!reader) return QY_IMAGE_E_UNKNOWN_FORMAT;
  if (request.progress) request.progress(request.renderer, 0, request.userValue);

  // The file's size goes with the limits: a bitmap is made only for a size
  // the file can really describe.
  DecodeStatus status = reader(data, DecodeLimits{request.maxWidth, request.maxHeight, data.size()}, image);
  if (status != DecodeStatus::Ok) return ResultOf(status);
  // The file's bytes are dropped before scaling, when two bitmaps exist at once. clear() alone
  // would keep the vector's capacity.
  data.clear();
  data.shrink_to_fit();
  if (request.transparentOverride != -1) WhitenColour(image.get(), static_cast<uint32_t>(request.transparentOverride));
  // inputBytes stays 0 here because the file's size says nothing about an enlarged copy: at 400
  // percent it holds 16 times the dots of the decoded image.
  status = ScaleNearest(image, request.scalePercent, DecodeLimits{request.maxWidth, request.maxHeight});
  if (status != DecodeStatus::Ok) return ResultOf(status);
  if (request.progress) request.progress(request.renderer, 1, request.userValue);
  return QY_IMAGE_OK;
}

} // namespace
} // namespace quillory::imgdecmp

int32_t DecompressImageIndirect(ImageDecodeRequest* request) {
  using namespace quillory::imgdecmp;
  // The size field is compared before the fields behind it are used, and bitmapOut before it is
  // written through. A refusal here leaves *bitmapOut untouched; later failures leave it null.
  if (!request || request->size != sizeof(ImageDecodeRequest) || !request->bitmapOut) return QY_IMAGE_E_INVALID_REQUEST;
  *request->bitmapOut = nullptr;
  if (!RequestIsSound(*request)) return QY_IMAGE_E_INVALID_REQUEST;
  BitmapOwner image;
  int32_t result;
  // No exception may leave this C entry. The image is declared outside the try block, so its owner
  // frees a half-finished bitmap on the failure return.
  try {
    result = Decode(*request, image);
  } catch (const std::bad_alloc&) {
    result = QY_IMAGE_E_OUT_OF_MEMORY;
  } catch (...) {
    result = QY_IMAGE_E_CORRUPT;
  }
  if (result != QY_IMAGE_OK) return result;
  *request->bitmapOut = image.release();
  return QY_IMAGE_OK;
}
