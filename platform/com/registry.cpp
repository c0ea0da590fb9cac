/*
 * Reads and changes the registry file on behalf of callers that pass plain C strings. No copy is
 * kept in memory between calls: each read loads and parses the whole file, and qyRegApply checks
 * its operations, takes the writers' lock, loads, edits the document and stores it. Readers take
 * no lock, since Store swaps in a finished file by rename. Failures of the file system leave a
 * text for qyGetComErrorText.
 */
#include "platform/com/registry.h"

#include "platform/com/error_text.h"
#include "platform/com/registry_document.h"
#include "platform/paths.h"
#include "platform/system.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

using quillory::com::Fail;
using quillory::com::RegistryDocument;

// A registry is a few kilobytes; anything far beyond is not one.
constexpr off_t kMaxFileBytes = 4 << 20;

// An empty result means the device root is unusable; Load and qyRegistryPath test for it.
std::string RegistryFile() {
  char root[4096];
  if (qyDeviceRoot(root, sizeof root) < 0) return {};
  return std::string(root) + "/" QY_REGISTRY_FILE;
}

// Must be called before another system call can overwrite errno.
std::string Reason() { return std::strerror(errno); }

class FileDescriptor {
public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  // A copy would close the same descriptor twice, and the second close could hit a file opened
  // since.
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

private:
  int fd_;
};

// Reads the registry; a missing file is an empty registry.
HRESULT Load(const std::string& path, RegistryDocument* document) {
  if (path.empty()) return Fail(REGDB_E_READREGDB, "the device root folder cannot be used");
  // O_NONBLOCK keeps the open from hanging on a named pipe; the fstat test then turns down what is
  // not a regular file.
  FileDescriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) {
    if (errno == ENOENT) {
      *document = RegistryDocument{};
      return S_OK;
    }
    return Fail(REGDB_E_READREGDB, "cannot open the registry file " + path + ": " + Reason());
  }
  struct stat info{};
  if (fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
    return Fail(REGDB_E_READREGDB, "the registry file " + path + " is not a regular file");
  if (info.st_size > kMaxFileBytes)
    return Fail(REGDB_E_READREGDB, "the registry file " + path + " is larger than 4 MiB");
  std::string text(static_cast<size_t>(info.st_size), '\0');
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = read(fd.get(), text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Fail(REGDB_E_READREGDB, "cannot read the registry file " + path + ": " + Reason());
    // The file ended before the size fstat gave, so the text is cut to the bytes that were read.
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  text.resize(done);
  RegistryDocument::ParseError error;
  auto parsed = RegistryDocument::Parse(text, &error);
  if (!parsed)
    return Fail(REGDB_E_READREGDB, "the registry file " + path + " is damaged at line " + std::to_string(error.line) +
                                       ": " + error.reason);
  *document = std::move(*parsed);
  return S_OK;
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Replaces the file as a whole: a reader sees the old or the new registry.
HRESULT Store(const std::string& path, const RegistryDocument& document) {
  // The temporary file lies in the same folder, hence on the same file system, which rename needs
  // to replace the target in one step.
  std::string pattern = path + ".XXXXXX";
  int raw = mkstemp(pattern.data());
  if (raw < 0) return Fail(REGDB_E_WRITEREGDB, "cannot write beside the registry file " + path + ": " + Reason());
  FileDescriptor fd(raw);
  // The flush comes before the rename so that a crash does not leave the registry's name on
  // contents that had yet to reach the disk.
  if (!WriteAll(fd.get(), document.Serialize()) || fsync(fd.get()) != 0 || rename(pattern.c_str(), path.c_str()) != 0) {
    // Taken before unlink, which may change errno.
    std::string reason = Reason();
    unlink(pattern.c_str());
    return Fail(REGDB_E_WRITEREGDB, "cannot write the registry file " + path + ": " + reason);
  }
  return S_OK;
}

// Holds the writers' lock for its lifetime; waits at most five seconds for
// another writer to finish (through the platform's wait, which tests skip).
class WriterLock {
public:
  static constexpr int kAttempts = 100;
  static constexpr uint32_t kPauseMilliseconds = 50;

  // The lock sits on a separate file because Store replaces the registry file: a lock on the old
  // file would not hold off a writer that opens the new one.
  explicit WriterLock(const std::string& registryPath)
      : fd_(open((registryPath + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    if (fd_.get() < 0) {
      reason_ = Reason();
      return;
    }
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
      if (flock(fd_.get(), LOCK_EX | LOCK_NB) == 0) {
        locked_ = true;
        return;
      }
      // A lock held elsewhere or an interrupted call is worth another try; other errors end the
      // wait at once.
      if (errno != EWOULDBLOCK && errno != EINTR) {
        reason_ = Reason();
        return;
      }
      qySleep(kPauseMilliseconds);
    }
    reason_ = "another program has been changing it for " +
              std::to_string(kAttempts * kPauseMilliseconds / 1000) + " seconds";
  }
  ~WriterLock() {
    if (locked_) flock(fd_.get(), LOCK_UN);
  }
  bool locked() const { return locked_; }
  // Why the lock was not taken.
  const std::string& reason() const { return reason_; }

private:
  FileDescriptor fd_;
  bool locked_ = false;
  std::string reason_;
};

const char* NameOrDefault(const char* name) { return name ? name : ""; }

} // namespace

HRESULT qyRegApply(const QyRegOp* operations, int count) {
  quillory::com::ClearErrorText();
  if (count < 0 || (count > 0 && !operations)) return E_INVALIDARG;
  // All operations are checked before the file is touched, so a bad third one leaves the first two
  // unapplied.
  for (int i = 0; i < count; ++i) {
    const QyRegOp& op = operations[i];
    if (!op.key || !quillory::com::IsValidKeyPath(op.key))
      return Fail(E_INVALIDARG, std::string("\"") + (op.key ? op.key : "") + "\" is not a valid registry key path");
    if (op.kind == QY_REG_SET_VALUE && !op.value) return Fail(E_INVALIDARG, "a registry value needs a text");
    if (op.kind != QY_REG_CREATE_KEY && op.kind != QY_REG_SET_VALUE && op.kind != QY_REG_DELETE_TREE)
      return Fail(E_INVALIDARG, "unknown registry operation " + std::to_string(op.kind));
  }
  std::string path = RegistryFile();
  // Held from before the load until after the store; otherwise two writers could load the same
  // state and the later store would drop the earlier change.
  WriterLock lock(path);
  if (!lock.locked()) return Fail(REGDB_E_WRITEREGDB, "cannot lock the registry file " + path + ": " + lock.reason());
  RegistryDocument document;
  HRESULT hr = Load(path, &document);
  if (FAILED(hr)) return hr;
  // Order counts: deleting a tree and then setting a value in it leaves just the new value, while
  // the reverse leaves nothing of it.
  for (int i = 0; i < count; ++i) {
    const QyRegOp& op = operations[i];
    if (op.kind == QY_REG_CREATE_KEY) document.CreateKey(op.key);
    if (op.kind == QY_REG_SET_VALUE) document.SetValue(op.key, NameOrDefault(op.name), op.value);
    if (op.kind == QY_REG_DELETE_TREE) document.DeleteTree(op.key);
  }
  return Store(path, document);
}

HRESULT qyRegGetValue(const char* key, const char* name, char* buffer, int capacity, int* length) {
  quillory::com::ClearErrorText();
  if (!key) return E_INVALIDARG;
  RegistryDocument document;
  HRESULT hr = Load(RegistryFile(), &document);
  if (FAILED(hr)) return hr;
  const std::string* value = document.Value(key, NameOrDefault(name));
  if (!value) return Fail(REGDB_E_KEYMISSING, std::string("the registry has no value ") + key +
                                                  (name && *name ? std::string(" \"") + name + "\"" : ""));
  // Set before the fit test so a caller can ask for the size with a null buffer: the text abc
  // gives 3 and needs a capacity of 4.
  if (length) *length = static_cast<int>(value->size());
  if (!buffer || capacity <= 0 || value->size() + 1 > static_cast<size_t>(capacity)) return QY_E_MORE_DATA;
  std::memcpy(buffer, value->c_str(), value->size() + 1);
  return S_OK;
}

HRESULT qyRegKeyExists(const char* key) {
  quillory::com::ClearErrorText();
  if (!key) return E_INVALIDARG;
  RegistryDocument document;
  HRESULT hr = Load(RegistryFile(), &document);
  if (FAILED(hr)) return hr;
  return document.HasKey(key) ? S_OK : S_FALSE;
}

int qyRegistryPath(char* buffer, int capacity) {
  std::string path = RegistryFile();
  if (path.empty() || !buffer || capacity <= 0 || path.size() + 1 > static_cast<size_t>(capacity)) return -1;
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  return static_cast<int>(path.size());
}
