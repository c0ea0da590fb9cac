#pragma once
// Reading the files of local message stores, with the reason when a file
// cannot be read.
#include "tovaro/core/mail/mail_store.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace quillory::tovaro::mail {

// The largest message or mbox file read into memory.
inline constexpr uintmax_t kLargestMailFile = 512u * 1024u * 1024u;

// Reads at most `limit` bytes of a file (all of it when it is smaller).
// False with *error set (StoreDenied for a file the user may not read,
// ReadFailed otherwise, naming the file) when it cannot be read.
bool ReadMailFile(const std::filesystem::path& path, uintmax_t limit, std::string* bytes, MailError* error);

// The first `limit` bytes, or fewer, up to the end of the headers.
bool ReadMailHeaders(const std::filesystem::path& path, std::string* bytes, MailError* error);

// The file's last modification, in seconds since 1970.
std::optional<int64_t> ModificationTime(const std::filesystem::path& path);

// A store's path as the user knows it: "~/Maildir" for one in the home folder.
std::u16string ShownPath(const std::filesystem::path& path);

// "path: reason" for the last system error.
std::string SystemErrorDetail(const std::filesystem::path& path, int error);

} // namespace quillory::tovaro::mail
