// JPEG through libjpeg-turbo. The library reports fatal errors by calling a
// handler that must not return; ours jumps back to the one function below,
// which holds no object with a destructor between the jump and its target.
// Data that ends early is a failure here, not an image padded with grey.
#include "platform/imgdecmp/decode_target.h"

#include <cstdio> // jpeglib.h needs FILE
#include <jpeglib.h>
#include <jerror.h>

#include <csetjmp>
#include <vector>

namespace quillory::imgdecmp {

namespace {

struct ErrorTrap {
  jpeg_error_mgr manager{};
  jpeg_progress_mgr progress{};
  std::jmp_buf jump{};
};

[[noreturn]] void OnFatalError(j_common_ptr info) {
  auto* trap = reinterpret_cast<ErrorTrap*>(info->err);
  std::longjmp(trap->jump, 1);
}

// Warnings are silent, except those that say the compressed data ran out
// (the file ends, or a marker comes before the image is complete): the rest
// of the image would be made up, so the decode stops there.
void OnMessage(j_common_ptr info, int level) {
  if (level >= 0) return;
  const int code = info->err->msg_code;
  if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER) OnFatalError(info);
}

// A progressive image may carry any number of scans, each a pass over the
// whole image; real files use a handful, so a flood of them is refused
// rather than decoded for minutes.
constexpr int kMaxScans = 500;

void OnProgress(j_common_ptr info) {
  auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
  if (decompress->input_scan_number > kMaxScans) OnFatalError(info);
}

// Everything the decode touches after the jump target lives here, outside the
// frame that calls setjmp, so its values are well defined after a jump.
struct JpegState {
  jpeg_decompress_struct info{};
  ErrorTrap trap;
  std::span<const uint8_t> data;
  DecodeLimits limits;
  BitmapOwner* out = nullptr;
  std::vector<uint8_t> cmykRow;
  DecodeStatus status = DecodeStatus::Corrupt;
};

void StoreCmykRow(const JpegState& state, uint8_t* bgr) {
  // CMYK JPEGs are written with inverted ink values (the Adobe marker says
  // so); without that marker the values are plain ink amounts.
  const bool inverted = state.info.saw_Adobe_marker;
  const uint8_t* cmyk = state.cmykRow.data();
  for (JDIMENSION x = 0; x < state.info.output_width; ++x, cmyk += 4, bgr += 3) {
    unsigned c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
    if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
    bgr[0] = static_cast<uint8_t>((y * k + 127) / 255);
    bgr[1] = static_cast<uint8_t>((m * k + 127) / 255);
    bgr[2] = static_cast<uint8_t>((c * k + 127) / 255);
  }
}

// Runs the decode; returns with state.status set. Only plain C frames of the
// library lie between a longjmp and this function.
void RunDecode(JpegState& state) {
  if (setjmp(state.trap.jump)) {
    state.out->reset();
    if (state.status == DecodeStatus::Ok) state.status = DecodeStatus::Corrupt;
    return;
  }
  // Created only now, so that a failure inside creation lands here too.
  jpeg_create_decompress(&state.info);
  state.info.progress = &state.trap.progress;
  jpeg_mem_src(&state.info, state.data.data(), static_cast<unsigned long>(state.data.size()));
  jpeg_read_header(&state.info, TRUE);
  const bool cmyk = state.info.jpeg_color_space == JCS_CMYK || state.info.jpeg_color_space == JCS_YCCK;
  state.info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
  jpeg_calc_output_dimensions(&state.info);
  state.status = CreateCanvas(state.info.output_width, state.info.output_height, state.limits, *state.out);
  if (state.status != DecodeStatus::Ok) return;
  state.status = DecodeStatus::Corrupt;
  if (cmyk) state.cmykRow.resize(size_t{state.info.output_width} * 4);

  jpeg_start_decompress(&state.info);
  while (state.info.output_scanline < state.info.output_height) {
    uint8_t* row = qyBitmapRow(state.out->get(), static_cast<int>(state.info.output_scanline));
    JSAMPROW target = cmyk ? state.cmykRow.data() : row;
    if (jpeg_read_scanlines(&state.info, &target, 1) != 1) {
      state.out->reset();
      return;
    }
    if (cmyk) StoreCmykRow(state, row);
  }
  jpeg_finish_decompress(&state.info);
  state.status = DecodeStatus::Ok;
}

} // namespace

DecodeStatus DecodeJpeg(std::span<const uint8_t> data, const DecodeLimits& limits, BitmapOwner& out) {
  JpegState state;
  state.data = data;
  state.limits = limits;
  state.out = &out;
  state.info.err = jpeg_std_error(&state.trap.manager);
  state.trap.manager.error_exit = OnFatalError;
  state.trap.manager.emit_message = OnMessage;
  state.trap.progress.progress_monitor = OnProgress;
  RunDecode(state);
  jpeg_destroy_decompress(&state.info); // safe also when creation failed
  if (state.status != DecodeStatus::Ok) out.reset();
  return state.status;
}

} // namespace quillory::imgdecmp
