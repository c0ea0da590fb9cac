#pragma once
// What the renderer's benchmarks share: a device root of their own with the
// PCL printer on the file port, and the pages of the stream it wrote.
#include "printer_config/prn_config.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace quillory::bench {

namespace fs = std::filesystem;

// A device root of its own, with the PCL printer on the file port.
struct BenchmarkRoot {
  fs::path path;
  BenchmarkRoot() {
    std::string pattern = (fs::temp_directory_path() / "quillory-benchmark-XXXXXX").string();
    path = mkdtemp(pattern.data()) ? fs::path(pattern) : fs::temp_directory_path();
    setenv("QUILLORY_DEVICE_ROOT", path.c_str(), 1);
    quillory::PrnConfig config;
    config.driverLibrary = u"drv-pcl.dll";
    config.paperName = u"Letter (8.5 x 11)";
    config.leftMargin = u"0";
    config.portType = 4;
    config.portName = u"COM1";
    quillory::WriteConfig(config);
  }
  ~BenchmarkRoot() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// The pages in a PCL stream (each ends its raster graphic once), read a
// piece at a time so the count takes no memory of its own.
inline size_t CountPages(const fs::path& stream) {
  constexpr std::string_view kEnd = "\x1B*rC";
  std::ifstream in(stream, std::ios::binary);
  std::string piece(1 << 20, '\0');
  std::string carry;
  size_t pages = 0;
  while (in.read(piece.data(), static_cast<std::streamsize>(piece.size())) || in.gcount() > 0) {
    std::string window = carry + piece.substr(0, static_cast<size_t>(in.gcount()));
    for (size_t at = window.find(kEnd); at != std::string::npos; at = window.find(kEnd, at + 1)) ++pages;
    carry = window.substr(window.size() - std::min(window.size(), kEnd.size() - 1));
  }
  return pages;
}

} // namespace quillory::bench
