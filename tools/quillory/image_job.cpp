#include "tools/quillory/image_job.h"

#include "platform/text.h"

#include <algorithm>
#include <filesystem>

namespace quillory::cli {

namespace {

// A request for the picture at an absolute host path (a bare name would be
// taken as a device path); false when the path is too long for the request.
bool MakeSpec(const std::string& path, PrnImageSpec* spec) {
  std::error_code ec;
  std::u16string wide = FromUtf8(std::filesystem::absolute(path, ec).string());
  *spec = PrnImageSpec{};
  if (wide.size() >= std::size(spec->fileName)) return false;
  spec->size = sizeof *spec;
  std::copy(wide.begin(), wide.end(), spec->fileName);
  spec->width = spec->height = -1;
  return true;
}

} // namespace

bool LooksLikeImage(std::string_view head) {
  auto starts = [&head](std::string_view magic) { return head.substr(0, magic.size()) == magic; };
  return starts("\x89PNG\r\n\x1A\n") || starts("\xFF\xD8\xFF") || starts("GIF87a") || starts("GIF89a") ||
         starts("BM");
}

int MeasurePicture(const std::string& path, int* width, int* height) {
  PrnImageSpec spec;
  if (!MakeSpec(path, &spec)) return PRN_ERR_FAILED;
  spec.flags = PRN_IMAGE_MEASURE_ONLY; // decoded and measured; no job is needed for that
  const int result = PrnPrintImage(nullptr, &spec);
  *width = spec.width;
  *height = spec.height;
  return result;
}

int PrintPicture(PrnJob job, const std::string& path, const PictureOptions& options, int* pages) {
  PrnImageSpec spec;
  if (!MakeSpec(path, &spec)) return PRN_ERR_FAILED;
  spec.bitDepthScaleMethod = options.halftone;
  if (options.width > 0 && options.height > 0) {
    spec.width = options.width;
    spec.height = options.height;
  } else {
    // Wider than the page: made narrower to fit, keeping its proportions.
    int ownWidth = 0, ownHeight = 0;
    if (int result = MeasurePicture(path, &ownWidth, &ownHeight); result != PRN_OK) return result;
    int pageWidth = 0, pageHeight = 0;
    if (PrnGetPageExtent(job, &pageWidth, &pageHeight) == PRN_OK && pageWidth > 0 && ownWidth > pageWidth) {
      spec.width = pageWidth;
      spec.height = std::max(1, static_cast<int>(static_cast<int64_t>(ownHeight) * pageWidth / ownWidth));
    }
  }
  if (int result = PrnPrintImage(job, &spec); result != PRN_OK) return result;
  const int result = PrnNewPage(job);
  if (result == PRN_OK) ++*pages;
  return result;
}

} // namespace quillory::cli
