/*
 * Deletes the download folder's direct entries and then the folder, reporting errors through error
 * codes instead of exceptions.
 */
#include "tovaro/core/download_cleanup.h"

#include "tovaro/core/download_folder.h"

#include <filesystem>
#include <system_error>

namespace quillory::tovaro {

void ClearDownloadFolder() {
  auto folder = HostPath(u"\\QYTTemp\\");
  if (!folder) return;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(*folder, ec), end; !ec && it != end; it.increment(ec)) {
    // Kept apart from ec, which the loop tests, so one file that cannot be removed does not end
    // the cleanup.
    std::error_code kindError;
    if (!it->is_directory(kindError)) std::filesystem::remove(it->path(), kindError);
  }
  std::filesystem::remove(*folder, ec); // only when empty
}

} // namespace quillory::tovaro
