// Self-registration: the two classes (ProgIDs, class keys, the library
// serving them) and the type library, written to the registry in one change.
#include "platform/com/guid.h"
#include "platform/com/registry.h"
#include "platform/export.h"
#include "pressmarkauto/pressmarkauto.h"
#include "pressmarkauto/type_library.h"

#include <dlfcn.h>

#include <climits>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

namespace {

using pressmarkauto::ClassInfo;

// Besides formatting, this function lends ServerPath its address as a point known to lie inside
// this library.
std::string GuidText(const GUID& guid) {
  char text[QY_GUID_STRING_LENGTH + 1];
  qyStringFromGUID(guid, text, sizeof text);
  return text;
}

// The server's own file, as an absolute path without links.
std::string ServerPath() {
  Dl_info info{};
  // dladdr maps an address in this library to the file it was loaded from, whichever program did
  // the loading.
  if (dladdr(reinterpret_cast<void*>(&GuidText), &info) == 0 || !info.dli_fname) return {};
  char resolved[PATH_MAX];
  // realpath fails when the file can no longer be found under that name; the empty result makes
  // DllRegisterServer stop.
  return realpath(info.dli_fname, resolved) ? std::string(resolved) : std::string();
}

// Operations on keys built here; the strings live as long as the batch.
class RegistryBatch {
public:
  // The key and value are copied, but name is stored as the bare pointer, so it must outlive the
  // batch; the callers here pass literals or leave it null for the key's unnamed value.
  void SetValue(const std::string& key, const std::string& value, const char* name = nullptr) {
    ops_.push_back({QY_REG_SET_VALUE, Keep(key), name, Keep(value)});
  }
  void CreateKey(const std::string& key) { ops_.push_back({QY_REG_CREATE_KEY, Keep(key), nullptr, nullptr}); }
  void DeleteTree(const std::string& key) { ops_.push_back({QY_REG_DELETE_TREE, Keep(key), nullptr, nullptr}); }
  HRESULT Apply() const { return qyRegApply(ops_.data(), static_cast<int>(ops_.size())); }

private:
  // The operations hold pointers into these strings. A deque leaves its elements in place as it
  // grows, while a growing vector would move them and leave the pointers to short strings
  // dangling.
  const char* Keep(const std::string& text) { return strings_.emplace_back(text).c_str(); }
  std::deque<std::string> strings_;
  std::vector<QyRegOp> ops_;
};

const std::string kRoot = QY_HKCR "\\";

std::string ClassKey(const ClassInfo& c) { return kRoot + "CLSID\\" + GuidText(*c.clsid); }

// Links names and class in both directions: each ProgID leads to the CLSID, and the class key
// names both ProgIDs. CurVer leads from "PressmarkAuto.PressmarkX" to
// "PressmarkAuto.PressmarkX.1".
void RegisterClass(RegistryBatch& batch, const ClassInfo& c, const std::string& server) {
  const std::string library = GuidText(LIBID_PRESSMARKAUTOLib);
  const std::string clsid = GuidText(*c.clsid);
  const std::string key = ClassKey(c);
  batch.SetValue(kRoot + c.progId, c.description);
  batch.SetValue(kRoot + c.progId + "\\CLSID", clsid);
  batch.SetValue(kRoot + c.versionIndependentProgId, c.description);
  batch.SetValue(kRoot + c.versionIndependentProgId + "\\CLSID", clsid);
  batch.SetValue(kRoot + c.versionIndependentProgId + "\\CurVer", c.progId);
  // This has to be queued ahead of the values below: it clears subkeys left by an earlier
  // registration, and placed later it would remove the new ones.
  batch.DeleteTree(key); // removed and re-created
  batch.SetValue(key, c.description);
  batch.SetValue(key + "\\ProgID", c.progId);
  batch.SetValue(key + "\\VersionIndependentProgID", c.versionIndependentProgId);
  batch.CreateKey(key + "\\Programmable");
  batch.SetValue(key + "\\InprocServer32", server);
  // A named value on the same key whose unnamed value is the server path.
  batch.SetValue(key + "\\InprocServer32", "Free", "ThreadingModel");
  batch.SetValue(key + "\\TypeLib", library);
}

// Files the library under its identifier and version, "1.0" from the constants 1 and 0, then
// points both interfaces back to that same pair.
void RegisterTypeLibrary(RegistryBatch& batch, const std::string& server) {
  const std::string library = GuidText(LIBID_PRESSMARKAUTOLib);
  const std::string version = std::to_string(pressmarkauto::kTypeLibraryMajorVersion) + "." +
                              std::to_string(pressmarkauto::kTypeLibraryMinorVersion);
  const std::string key = kRoot + "TypeLib\\" + library + "\\" + version;
  batch.SetValue(key, pressmarkauto::kTypeLibraryHelp);
  // The type library is carried by the server itself.
  batch.SetValue(key + "\\0\\linux64", server);
  batch.SetValue(key + "\\FLAGS", "0");
  // The path is absolute, so a slash is found: "/opt/x/server.so" gives "/opt/x".
  batch.SetValue(key + "\\HELPDIR", server.substr(0, server.rfind('/')));
  for (const auto& c : pressmarkauto::kClasses) {
    const std::string interfaceKey = kRoot + "Interface\\" + GuidText(*c.iid);
    batch.SetValue(interfaceKey, c.interfaceName);
    batch.SetValue(interfaceKey + "\\TypeLib", library);
    batch.SetValue(interfaceKey + "\\TypeLib", version, "Version");
  }
}

} // namespace

// The path is settled before anything is queued, so a failure there leaves the registry untouched.
QY_EXPORT HRESULT DllRegisterServer(void) {
  std::string server = ServerPath();
  if (server.empty()) return E_UNEXPECTED;
  RegistryBatch batch;
  for (const auto& c : pressmarkauto::kClasses) RegisterClass(batch, c, server);
  RegisterTypeLibrary(batch, server);
  return batch.Apply();
}

// The type library stays registered. Entries that are already gone are no
// failure; a registry that cannot be written is.
QY_EXPORT HRESULT DllUnregisterServer(void) {
  // The Interface keys written by RegisterTypeLibrary stay too, as they refer to the type library
  // that is kept. The server path is not needed here, so removal does not depend on finding the
  // file.
  RegistryBatch batch;
  for (const auto& c : pressmarkauto::kClasses) {
    batch.DeleteTree(kRoot + c.progId);
    batch.DeleteTree(kRoot + c.versionIndependentProgId);
    batch.DeleteTree(ClassKey(c));
  }
  return batch.Apply();
}
