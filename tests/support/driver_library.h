#pragma once
// Helpers for tests that call a driver plug-in's entries directly, as the
// set-up program and the print manager do: the library loaded by name, its
// driver information read into plain values, its capability record as a
// comparable value, and a configuration that points a driver at a printer
// listening on loopback.
#include "drivers/common/driver_contract.h"
#include "platform/loader.h"
#include "platform/string_list.h"

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace quillory::test {

// A driver library loaded by name for the lifetime of the object.
class DriverLibrary {
public:
  explicit DriverLibrary(const char* name) : library_(qyLoadLibrary(name)) {}
  ~DriverLibrary() {
    if (library_) qyFreeLibrary(library_);
  }
  DriverLibrary(const DriverLibrary&) = delete;
  DriverLibrary& operator=(const DriverLibrary&) = delete;

  bool loaded() const { return library_ != nullptr; }
  // The exported entry `name` as the given function type; null when the
  // library is not loaded or does not export it.
  template <typename F> F Entry(const char* name) const {
    return library_ ? reinterpret_cast<F>(qyGetProcAddress(library_, name)) : nullptr;
  }

private:
  QyLibrary library_;
};

// The optional entries of the driver contract that the library exports. The
// drivers here offer none of them, so the print manager answers for them.
std::vector<std::string> ExportedOptionalEntries(const DriverLibrary& library);

// The texts of a string list, in order.
std::vector<std::u16string> Items(const QyStringList* list);

// What DrvGetDriverInfo hands back.
struct DriverInfo {
  int result = -1;
  std::u16string name;
  std::u16string version;
  std::vector<std::u16string> papers;
  std::vector<std::u16string> margins;
  std::vector<std::u16string> modes;
};
DriverInfo ReadDriverInfo(PFN_DrvGetDriverInfo entry);

// The fields of a capability record, compared as one value.
struct PrintCapValues {
  int graphical = -1;
  int rasterPage = -1;
  unsigned capabilityMask = 0;
  unsigned xResolution = 0;
  unsigned yResolution = 0;
  int capabilityFlag = -1;
  bool operator==(const PrintCapValues&) const = default;
};
PrintCapValues ValuesOf(const PrnPrintCap& cap);
void PrintTo(const PrintCapValues& values, std::ostream* out);

// What every entry that takes a job answers to a null job (the entries the
// library exports, by name), and whether any of them wrote to an output.
struct NullJobAnswers {
  std::map<std::string, int> results;
  bool outputsTouched = false;
};
NullJobAnswers AnswersWithoutAJob(const DriverLibrary& library);

// Writes "prnt.cfg" for `driver` on a network port (type 2) at 127.0.0.1:port.
void WriteLoopbackConfig(const std::u16string& driver, int port, const std::u16string& paper = {},
                         const std::u16string& margin = u"0");

} // namespace quillory::test
