#pragma once
// A captured printer stream as the preview reads it. A regular file is
// mapped rather than read: the decoders walk it once from the start, and the
// parts already decoded can be given back after each page, so a long job's
// preview holds about one page of stream instead of the whole file. A pipe
// or other file that cannot be mapped is read whole.
#include <cstddef>
#include <string>
#include <string_view>

namespace quillory::decode {

class StreamFile {
 public:
  StreamFile() = default;
  StreamFile(const StreamFile&) = delete;
  StreamFile& operator=(const StreamFile&) = delete;
  ~StreamFile();

  // False with errno set when the file cannot be opened or read.
  bool Open(const std::string& path);

  std::string_view Bytes() const { return mapped_ ? std::string_view(mapped_, mappedSize_) : std::string_view(read_); }

  // Gives the memory of the mapped bytes back to the system; they are read
  // from the file again if the decoder looks at them once more. Nothing for
  // a stream that was read whole.
  void ReleaseMemory();

 private:
  const char* mapped_ = nullptr;
  std::size_t mappedSize_ = 0;
  std::string read_;
};

}  // namespace quillory::decode
