#pragma once
// Removes what a conversion downloaded: every file (not folder) in the
// download folder "\\QYTTemp\\", then the folder itself. Failures are
// ignored; a folder that still holds a folder stays.
namespace quillory::tovaro {
void ClearDownloadFolder();
}
