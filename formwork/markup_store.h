#pragma once
// Where a report's markup collects: a 64000-byte store, written to the
// markup file whenever the next fragment would fill it. The file is created
// at the first write and stays open until the report ends.
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace quillory::formwork {

class MarkupStore {
public:
  static constexpr size_t kCapacity = 64000;

  // False when the store's memory cannot be had.
  bool Allocate();

  // Appends a fragment. When it would fill the store, the store is first
  // written to the file at `path` (opened, created or truncated, if it is
  // not open yet); a fragment too large for the store goes straight to the
  // file after it. When the file cannot be opened, what the store held is
  // dropped.
  void Append(std::string_view fragment, const std::string& path);

  // Writes what is left to the file (opening it if need be) and closes it.
  void Finish(const std::string& path);

  void Close() { file_.reset(); }
  size_t fill() const { return fill_; }

private:
  bool Open(const std::string& path);
  void Write(std::string_view bytes);

  std::unique_ptr<char[]> buffer_;
  size_t fill_ = 0;
  std::unique_ptr<FILE, int (*)(FILE*)> file_{nullptr, &std::fclose};
};

} // namespace quillory::formwork
