#pragma once
// A device root of our own for one job. The print manager and the drivers
// read the printer configuration ("prnt.cfg") and the platform settings from
// the device root; a CUPS job must never use (or change) those of whoever
// runs it, so each job gets a fresh temporary folder, made the process's
// device root for the object's lifetime and removed with it.
#include "cups/device_uri.h"

#include <memory>
#include <string>

namespace quillory {
struct PrnConfig;
}

namespace quillory::cups {

class PrivateDeviceRoot {
 public:
  // A new folder "quillory-XXXXXX" in $TMPDIR (CUPS gives every job one), or
  // /tmp. Null with the reason in *error when it cannot be made.
  static std::unique_ptr<PrivateDeviceRoot> Create(std::string* error);
  ~PrivateDeviceRoot();
  PrivateDeviceRoot(const PrivateDeviceRoot&) = delete;
  PrivateDeviceRoot& operator=(const PrivateDeviceRoot&) = delete;

  const std::string& path() const { return path_; }
  // Writes "prnt.cfg" and the given platform settings; false with the
  // reason in *error.
  bool WriteConfig(const PrnConfig& config, std::string* error) const;
  bool WriteSetting(const PlatformSetting& setting, std::string* error) const;

 private:
  PrivateDeviceRoot(std::string path, bool hadRoot, std::string previousRoot);
  std::string path_;
  bool hadRoot_;
  std::string previousRoot_;
};

} // namespace quillory::cups
