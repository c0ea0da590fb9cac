/*
 * Gives a job a temporary folder as its device root by pointing QUILLORY_DEVICE_ROOT at it for the
 * object's lifetime; the destructor restores the earlier value, or its absence, and removes the
 * folder. The variable belongs to the whole process, so the object must outlive the job's last use
 * of the root, and nested roots must be destroyed in reverse order.
 */
#include "cups/private_root.h"

#include "platform/settings.h"
#include "printer_config/prn_config.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace quillory::cups {

namespace {

constexpr const char* kRootVariable = "QUILLORY_DEVICE_ROOT";

std::string TemporaryParent() {
  const char* tmp = std::getenv("TMPDIR");
  struct stat info {};
  // A relative, missing or non-directory TMPDIR falls back to /tmp.
  if (tmp && *tmp == '/' && ::stat(tmp, &info) == 0 && S_ISDIR(info.st_mode)) return tmp;
  return "/tmp";
}

} // namespace

std::unique_ptr<PrivateDeviceRoot> PrivateDeviceRoot::Create(std::string* error) {
  std::string pattern = TemporaryParent() + "/quillory-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  // mkdtemp needs a terminated, writable buffer, as it replaces the X's in place.
  buffer.push_back('\0');
  if (!::mkdtemp(buffer.data())) {
    if (error) *error = "cannot make a temporary folder in " + TemporaryParent() + ": " + std::strerror(errno);
    return nullptr;
  }
  const char* previous = std::getenv(kRootVariable);
  // Owned before setenv, so that if setenv fails the destructor removes the folder again.
  std::unique_ptr<PrivateDeviceRoot> root(
      new PrivateDeviceRoot(buffer.data(), previous != nullptr, previous ? previous : ""));
  if (::setenv(kRootVariable, root->path_.c_str(), 1) != 0) {
    if (error) *error = std::string("cannot set the device root: ") + std::strerror(errno);
    return nullptr;
  }
  return root;
}

PrivateDeviceRoot::PrivateDeviceRoot(std::string path, bool hadRoot, std::string previousRoot)
    : path_(std::move(path)), hadRoot_(hadRoot), previousRoot_(std::move(previousRoot)) {}

PrivateDeviceRoot::~PrivateDeviceRoot() {
  if (hadRoot_)
    ::setenv(kRootVariable, previousRoot_.c_str(), 1);
  else
    ::unsetenv(kRootVariable);
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

bool PrivateDeviceRoot::WriteConfig(const PrnConfig& config, std::string* error) const {
  // Qualified, because the plain name would find this member instead.
  if (quillory::WriteConfig(config)) return true;
  if (error) *error = "cannot write the job's printer configuration in " + path_;
  return false;
}

bool PrivateDeviceRoot::WriteSetting(const PlatformSetting& setting, std::string* error) const {
  if (qySetPlatformSetting(setting.section.c_str(), setting.key.c_str(), setting.value.c_str()) == 0) return true;
  if (error) *error = "cannot write the job's platform settings in " + path_;
  return false;
}

} // namespace quillory::cups
