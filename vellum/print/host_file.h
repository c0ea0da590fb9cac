#pragma once
// Files the renderer prints, named by a device path or a host path.
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace quillory::vellum {

using File = std::unique_ptr<FILE, int (*)(FILE*)>;

// The host path of a device path ("\\My Documents\\a.psw", a bare name) or
// of a host path ("/..."); empty when it cannot be resolved.
std::string HostPath(std::u16string_view devicePath);

// The file opened for reading; null when it is missing, unreadable or not a
// regular file (a folder, a device).
File OpenRegularFile(const std::string& hostPath);

} // namespace quillory::vellum
