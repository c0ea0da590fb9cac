/*
 * Keeps a process-wide list of file contents with the width and height found for each, guarded by
 * one mutex. The bytes ReadMeasurableFile delivers are the key for both FindMeasuredSize and
 * RememberMeasuredSize. Whole contents are compared, so an edited file misses even under the same
 * path.
 */
#include "pressmark/measured_images.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

namespace quillory::pressmark {

namespace {

constexpr size_t kLargestFile = 1 << 20;
constexpr size_t kKeptBytes = 4 << 20;

struct Measured {
  std::string bytes;
  int width = 0;
  int height = 0;
};

struct Sizes {
  std::mutex mutex;
  std::vector<Measured> pictures;
  // Sum of the sizes of all entries' bytes; it must change together with pictures.
  size_t bytes = 0;
};

Sizes& State() {
  static Sizes sizes;
  return sizes;
}

} // namespace

bool ReadMeasurableFile(const char* path, std::string* bytes) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path, "rb"), &std::fclose);
  struct stat info {};
  if (!file || fstat(fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0 ||
      static_cast<uint64_t>(info.st_size) > kLargestFile)
    return false;
  // One byte more than the file holds tells a file that grew meanwhile.
  bytes->resize(static_cast<size_t>(info.st_size) + 1);
  // For a file of 100 bytes this asks for 101: getting 101 means it grew and is refused, getting
  // 90 is accepted and trimmed.
  const size_t read = std::fread(bytes->data(), 1, bytes->size(), file.get());
  if (std::ferror(file.get()) || read > static_cast<size_t>(info.st_size)) return false;
  bytes->resize(read);
  return true;
}

bool FindMeasuredSize(std::string_view bytes, int* width, int* height) {
  Sizes& state = State();
  std::lock_guard lock(state.mutex);
  for (const Measured& picture : state.pictures)
    if (picture.bytes == bytes) {
      *width = picture.width;
      *height = picture.height;
      return true;
    }
  return false;
}

void RememberMeasuredSize(std::string bytes, int width, int height) {
  // Without this limit, a text above kKeptBytes would empty the list and still be added.
  if (bytes.size() > kLargestFile) return;
  Sizes& state = State();
  std::lock_guard lock(state.mutex);
  // The oldest go first when the new one would not fit.
  while (!state.pictures.empty() && state.bytes + bytes.size() > kKeptBytes) {
    // Subtract before erasing, while the front entry still exists.
    state.bytes -= state.pictures.front().bytes.size();
    state.pictures.erase(state.pictures.begin());
  }
  state.bytes += bytes.size();
  state.pictures.push_back({std::move(bytes), width, height});
}

} // namespace quillory::pressmark
