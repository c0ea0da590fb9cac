#include "tools/quillory/image_job.h"

#include "platform/loader.h"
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

int MeasurePicture(const std::string& path, int* width, int* height) {
  // The print manager loads the image decoder for each picture and releases
  // it afterwards; held here from the first picture on, it stays mapped for
  // the rest of the job instead of being mapped again for every picture.
  static const QyLibrary decoder = qyLoadLibrary("imgdecmp.dll");
  (void)decoder;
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
  int pageWidth = 0, pageHeight = 0;
  if (PrnGetPageExtent(job, &pageWidth, &pageHeight) != PRN_OK) pageWidth = pageHeight = 0;
  int width = options.width, height = options.height;
  if (width <= 0 || height <= 0) {
    if (int result = MeasurePicture(path, &width, &height); result != PRN_OK) return result;
    // Wider than the page (or any size, with fit): scaled to fit, keeping its proportions.
    double scale = 1.0;
    if (pageWidth > 0 && (options.fit || width > pageWidth)) scale = static_cast<double>(pageWidth) / width;
    if (options.fit && pageHeight > 0) scale = std::min(scale, static_cast<double>(pageHeight) / height);
    if (scale != 1.0) {
      width = std::max(1, static_cast<int>(width * scale));
      height = std::max(1, static_cast<int>(height * scale));
      spec.width = width;
      spec.height = height;
    }
  } else {
    spec.width = width;
    spec.height = height;
  }
  // Taller than the page: the same picture drawn higher up on each next
  // page, so every row prints once. A few rows past the last page (the
  // rounding of a fit) are left off rather than given a page of their own.
  int slices = 1;
  if (pageHeight > 0 && height > pageHeight) {
    slices = (height + pageHeight - 1) / pageHeight;
    const int rest = height - (slices - 1) * pageHeight;
    if (rest <= std::max(2, pageHeight / 100)) --slices;
  }
  for (int slice = 0; slice < slices; ++slice) {
    PrnImageSpec part = spec;
    part.y = -slice * pageHeight;
    if (int result = PrnPrintImage(job, &part); result != PRN_OK) return result;
    const int result = PrnNewPage(job);
    if (result != PRN_OK) return result;
    ++*pages;
  }
  return PRN_OK;
}

} // namespace quillory::cli
