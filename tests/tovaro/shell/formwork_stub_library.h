#pragma once
// The recording report builders (formwork_stub.cpp) as a test uses them.
#include "platform/loader.h"
#include "tovaro/core/formwork_binding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillory::tovaro {

// Loads a recording report builder and keeps it loaded, so its record
// outlives the job that binds and releases it.
class StubLibrary {
public:
  explicit StubLibrary(const char* name) : library_(qyLoadLibrary(name)) {
    EXPECT_NE(library_, nullptr) << name;
    SetFormworkLibraryName(name);
    Reset(0);
  }
  ~StubLibrary() {
    SetFormworkLibraryName("");
    if (library_) qyFreeLibrary(library_);
  }
  void Reset(int result) { Entry<void (*)(int)>("FormworkStubReset")(result); }
  std::vector<std::string> Log() const {
    std::vector<std::string> log;
    const int n = Entry<int (*)()>("FormworkStubCount")();
    for (int i = 0; i < n; ++i) log.push_back(Entry<const char* (*)(int)>("FormworkStubEntry")(i));
    return log;
  }
  // The texts added, without their style.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (const std::string& entry : Log())
      if (entry.rfind("text ", 0) == 0) lines.push_back(entry.substr(5, entry.rfind("|0|Times New Roman|10|00") - 5));
    return lines;
  }

private:
  template <typename F> F Entry(const char* name) const {
    return reinterpret_cast<F>(qyGetProcAddress(library_, name));
  }
  QyLibrary library_;
};

} // namespace quillory::tovaro
