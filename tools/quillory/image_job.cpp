#include "tools/quillory/image_job.h"

#include "platform/text.h"
#include "pressmark/pressmark.h"

#include <algorithm>
#include <filesystem>

namespace quillory::cli {

bool LooksLikeImage(const std::string& bytes) {
  auto starts = [&bytes](std::string_view magic) { return bytes.compare(0, magic.size(), magic) == 0; };
  return starts("\x89PNG\r\n\x1A\n") || starts("\xFF\xD8\xFF") || starts("GIF87a") || starts("GIF89a") ||
         starts("BM");
}

int PrintImage(const std::string& path, int width, int height) {
  // An absolute host path: a bare name would be taken as a device path.
  std::error_code ec;
  std::u16string wide = FromUtf8(std::filesystem::absolute(path, ec).string());
  PrnImageSpec spec{};
  if (wide.size() >= std::size(spec.fileName)) return PRN_ERR_FAILED;
  spec.size = sizeof spec;
  std::copy(wide.begin(), wide.end(), spec.fileName);
  spec.width = width;
  spec.height = height;
  PrnJob job = nullptr;
  int result = PrnOpenByConfig(&job);
  if (result != PRN_OK) {
    if (job) PrnClose(job);
    return result;
  }
  result = PrnPrintImage(job, &spec);
  if (result == PRN_OK) result = PrnNewPage(job);
  int closeResult = PrnClose(job);
  return result != PRN_OK ? result : closeResult;
}

} // namespace quillory::cli
