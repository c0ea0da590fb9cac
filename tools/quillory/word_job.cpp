/*
 * Runs antiword as a limited child process, judges how it ended, and keeps what it wrote in a
 * temporary file for printing. Each step that fails sets the reason and returns false; the path is
 * handed out only after the whole text was written and the file closed.
 */
#include "tools/quillory/word_job.h"

#include "server/child_process.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

namespace quillory::cli {

namespace {

// Serves both to find antiword and as the child's own PATH, so the two agree.
constexpr const char* kSearchPath = "/usr/local/bin:/usr/bin:/bin";

} // namespace

bool WordDocumentText(const std::string& path, TemporaryFiles& temporaries, std::string* textPath,
                      std::string* reason) {
  const std::string antiword = server::FindProgram("antiword", kSearchPath);
  if (antiword.empty()) {
    *reason = "Word documents print through antiword, which is not installed";
    return false;
  }
  std::error_code ec;
  // An absolute path starts with a slash, so a document named "-x.doc" cannot be taken for an
  // option.
  const std::string absolute = std::filesystem::absolute(path, ec).string();
  server::ChildLimits limits;
  // Both limits are repeated as words in the messages below (60 s, 256 MiB); change them together.
  limits.time = std::chrono::seconds(60);
  limits.maxOutputBytes = 256ull << 20;
  // Width 0 leaves each paragraph on one line, so the layout can wrap it; the mapping file makes
  // the output UTF-8.
  const server::ChildResult run = server::RunChild({antiword, "-w", "0", "-m", "UTF-8.txt", absolute},
                                                   {std::string("PATH=") + kSearchPath, "LC_ALL=C.UTF-8"}, limits);
  if (!run.started) {
    *reason = "cannot run antiword: " + run.error;
    return false;
  }
  if (run.timedOut || run.outputTooLarge || run.killed) {
    *reason = run.timedOut ? "antiword did not finish within 60 s"
              : run.outputTooLarge ? "antiword wrote more than 256 MiB of text"
                                   : "antiword ended by signal " + std::to_string(run.signal) + " (a damaged document)";
    return false;
  }
  // The missing first letter lets the search match both "Encrypted" and "encrypted".
  if (run.exitStatus != 0) {
    *reason = run.errors.find("ncrypted") != std::string::npos
                  ? "the Word document is encrypted"
                  : "antiword cannot read the document (exit status " + std::to_string(run.exitStatus) + ")";
    return false;
  }
  if (run.output.find_first_not_of(" \t\r\n\f") == std::string::npos) {
    *reason = "the Word document holds no text";
    return false;
  }
  // mkstemp replaces the six X in place, so pattern holds the real file name afterwards.
  std::string pattern = (std::filesystem::temp_directory_path(ec) / "quillory-word-XXXXXX").string();
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) {
    *reason = "cannot keep the document's text in a temporary file";
    return false;
  }
  // Registered before the first write, so the file is already on the list if a step below fails.
  temporaries.Add(pattern);
  size_t done = 0;
  // write may take fewer bytes than asked: if 60000 of 100000 go out, the next round starts at
  // 60000 and asks for 40000. An error ends the loop and shows as a short count below.
  while (done < run.output.size()) {
    const ssize_t n = ::write(fd, run.output.data() + done, run.output.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  const bool closed = ::close(fd) == 0;
  if (done != run.output.size() || !closed) {
    *reason = "cannot keep the document's text in a temporary file";
    return false;
  }
  *textPath = pattern;
  return true;
}

} // namespace quillory::cli
