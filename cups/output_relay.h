#pragma once
// Carries a job's printer stream to this process's standard output.
//
// The drivers reach their printer only through the port library, whose file
// port writes "Testout.txt" in the device root. In the job's private root that
// name is a named pipe, and a thread copies what arrives there to standard
// output as it comes: the stream flows on while the pages are drawn, and no
// file of it is kept. (Standard output cannot simply be opened again by
// name: under the scheduler it is a pipe that belongs to another user.)
#include <string>
#include <thread>

namespace quillory::cups {

class OutputRelay {
 public:
  OutputRelay() = default;
  ~OutputRelay();
  OutputRelay(const OutputRelay&) = delete;
  OutputRelay& operator=(const OutputRelay&) = delete;

  // Makes the named pipe at `path` and starts copying; false with why.
  bool Start(const std::string& path, std::string* error);
  // Waits until the writer has closed the pipe (or, if it never opened it,
  // stops at once). False with why when standard output stopped taking data.
  bool Finish(std::string* error);

 private:
  void Copy();
  int pipe_ = -1;
  int wake_[2] = {-1, -1};
  std::thread thread_;
  std::string failure_;
};

} // namespace quillory::cups
