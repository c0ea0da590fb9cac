#pragma once
// The files a print command was given, each checked before any printer port
// is opened: it exists, is not a directory, can be read and is not empty.
// Standard input ("-") and other streams (pipes, devices) are read once into
// a temporary file, so they can be checked first and printed several times.
#include <string>
#include <vector>

namespace quillory::cli {

struct PrintInput {
  std::string name; // as the user gave it, for messages ("standard input" for "-")
  std::string path; // a regular file holding the bytes
  std::string head; // its first bytes, to tell what kind of document it is
};

// Owns the temporary files made for streams and removes them.
class TemporaryFiles {
public:
  TemporaryFiles() = default;
  TemporaryFiles(const TemporaryFiles&) = delete;
  TemporaryFiles& operator=(const TemporaryFiles&) = delete;
  ~TemporaryFiles();
  void Add(std::string path) { paths_.push_back(std::move(path)); }

private:
  std::vector<std::string> paths_;
};

// Fills *input for the named file; false with the reason in *error (which
// names the file).
bool GatherInput(const std::string& name, TemporaryFiles& temporaries, PrintInput* input, std::string* error);

} // namespace quillory::cli
