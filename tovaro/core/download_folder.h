#pragma once
// Where converted files land: names the server sends are checked before
// anything is written, and a file that is not received whole is removed.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quillory::tovaro {

// Host path of a device path ("\\QYTTemp\\", "/home/me/out"), or nothing.
std::optional<std::filesystem::path> HostPath(std::u16string_view devicePath);

// Why a name the server sent cannot become a file in the download folder
// (a folder part, "." or "..", control characters, too long), or "" when it
// can.
std::string RefusedDownloadName(std::u16string_view name);

// Creates the folder and any missing parent; an existing folder is fine.
bool EnsureFolder(const std::filesystem::path& folder);

// A file being received. It is created new (never through a link that
// stands in its place) and removed again unless Keep() is called.
class IncomingFile {
public:
  IncomingFile() = default;
  ~IncomingFile();
  IncomingFile(const IncomingFile&) = delete;
  IncomingFile& operator=(const IncomingFile&) = delete;

  bool Create(const std::filesystem::path& path);
  bool Write(std::span<const uint8_t> bytes);
  // Closes the file and keeps it; false when the last writes failed.
  bool Keep();

private:
  std::filesystem::path path_;
  int fd_ = -1;
};

} // namespace quillory::tovaro
