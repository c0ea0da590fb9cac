/*
 * Turns a class name or class identifier into a live COM object by looking up its server library
 * in the registry, loading it and asking it for the class. qyCLSIDFromProgID maps the name to an
 * identifier; qyCoCreateInstance goes through qyCoGetClassObject for a factory and lets that build
 * the object. Loaded servers are kept in one process-wide list guarded by ServersLock, so later
 * requests for the same path reuse the library until qyCoFreeUnusedLibraries drops it.
 */
#include "platform/com/object_creation.h"

#include "platform/com/error_text.h"
#include "platform/com/guid.h"
#include "platform/com/registry.h"
#include "platform/com/registry_document.h"
#include "platform/com/server_location.h"
#include "platform/loader.h"
#include "platform/text.h"

#include <mutex>
#include <vector>

namespace {

using quillory::com::Fail;

// getClassObject is set in every listed entry, while canUnloadNow may be null, in which case the
// server stays loaded.
struct LoadedServer {
  std::string path;
  QyLibrary library = nullptr;
  PFN_DllGetClassObject getClassObject = nullptr;
  PFN_DllCanUnloadNow canUnloadNow = nullptr;
};

// Servers stay loaded until qyCoFreeUnusedLibraries finds them unused. The
// lock is held while a server is asked for a class, so it cannot be
// unloaded meanwhile; it is recursive because a server may create objects
// of other servers while it answers.
std::recursive_mutex& ServersLock() {
  static std::recursive_mutex lock;
  return lock;
}

std::vector<LoadedServer>& Servers() {
  static std::vector<LoadedServer> servers;
  return servers;
}

std::string LoaderReason() {
  WCHAR text[512];
  int n = qyFormatErrorMessage(qyGetLastError(), text, 512);
  return n > 0 ? quillory::ToUtf8(std::u16string_view(text, static_cast<size_t>(n))) : std::string("unknown reason");
}

// The caller must hold ServersLock. The returned pointer refers into the list, so it is good only
// until an entry is added or removed.
HRESULT LoadServer(const std::string& path, LoadedServer** server) {
  for (auto& s : Servers()) {
    if (s.path == path) {
      *server = &s;
      return S_OK;
    }
  }
  QyLibrary library = qyLoadLibrary(path.c_str());
  if (!library) return Fail(CO_E_DLLNOTFOUND, "cannot load the server " + path + ": " + LoaderReason());
  LoadedServer loaded{path, library,
                      reinterpret_cast<PFN_DllGetClassObject>(qyGetProcAddress(library, "DllGetClassObject")),
                      reinterpret_cast<PFN_DllCanUnloadNow>(qyGetProcAddress(library, "DllCanUnloadNow"))};
  if (!loaded.getClassObject) {
    // The library is not yet in the list, so nothing else would free it.
    qyFreeLibrary(library);
    return Fail(CO_E_ERRORINDLL, "the server " + path + " does not export DllGetClassObject");
  }
  Servers().push_back(loaded);
  *server = &Servers().back();
  return S_OK;
}

std::string ClassKey(REFCLSID clsid) {
  char text[QY_GUID_STRING_LENGTH + 1];
  qyStringFromGUID(clsid, text, sizeof text);
  return std::string(QY_HKCR "\\CLSID\\") + text;
}

// Reads a registry value of any length.
HRESULT ReadValue(const std::string& key, const char* name, std::string* value) {
  int length = 0;
  HRESULT hr = qyRegGetValue(key.c_str(), name, nullptr, 0, &length);
  // With no buffer even an empty value answers QY_E_MORE_DATA, so another result means there is no
  // value to fetch.
  if (hr != QY_E_MORE_DATA) return hr;
  std::string text(static_cast<size_t>(length) + 1, '\0');
  hr = qyRegGetValue(key.c_str(), name, text.data(), length + 1, &length);
  // A value that grew between the two calls no longer fits and fails here; one that shrank is cut
  // to the new length below.
  if (FAILED(hr)) return hr;
  text.resize(static_cast<size_t>(length));
  *value = std::move(text);
  return S_OK;
}

// A class name as a message quotes it, cut short when it is longer than a
// name can sensibly be.
std::string Quoted(const std::string& name) {
  constexpr size_t kLongest = 120;
  return "\"" + (name.size() <= kLongest ? name : name.substr(0, kLongest) + "...") + "\"";
}

std::string RegistryFileName() {
  char path[4096];
  return qyRegistryPath(path, sizeof path) < 0 ? std::string(QY_REGISTRY_FILE) : std::string(path);
}

} // namespace

HRESULT qyCLSIDFromProgID(const OLECHAR* progId, CLSID* clsid) {
  quillory::com::ClearErrorText();
  if (!progId || !clsid) return E_INVALIDARG;
  std::string name = quillory::ToUtf8(quillory::WideView(progId));
  // A backslash would make the name a path to some deeper key, which IsValidKeyPath alone would
  // accept.
  if (name.empty() || name.find('\\') != std::string::npos || !quillory::com::IsValidKeyPath(name))
    return Fail(CO_E_CLASSSTRING, Quoted(name) + " is not a class name");
  std::string text;
  HRESULT hr = ReadValue(std::string(QY_HKCR "\\") + name + "\\CLSID", nullptr, &text);
  if (hr == REGDB_E_KEYMISSING)
    return Fail(CO_E_CLASSSTRING, "no class is registered as " + Quoted(name) + " in " + RegistryFileName() +
                                      " (run `quillory register`)");
  // An unreadable registry is reported as such; other failures count as an unusable name.
  if (FAILED(hr)) return hr == REGDB_E_READREGDB ? hr : CO_E_CLASSSTRING;
  if (FAILED(qyGUIDFromString(text.c_str(), clsid)))
    return Fail(CO_E_CLASSSTRING, "the class " + Quoted(name) + " is registered with the bad identifier " + Quoted(text));
  return S_OK;
}

HRESULT qyCoGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
  quillory::com::ClearErrorText();
  if (!object) return E_POINTER;
  *object = nullptr;
  std::string key = ClassKey(clsid);
  std::string registered;
  HRESULT hr = ReadValue(key + "\\InprocServer32", nullptr, &registered);
  if (hr == REGDB_E_KEYMISSING)
    return Fail(REGDB_E_CLASSNOTREG, "the class " + key.substr(key.rfind('\\') + 1) + " has no server in " +
                                         RegistryFileName() + " (run `quillory register`)");
  if (FAILED(hr)) return hr;
  std::string path;
  hr = quillory::com::CheckServerLocation(registered, &path);
  if (FAILED(hr)) return hr;

  std::lock_guard lock(ServersLock());
  LoadedServer* server = nullptr;
  hr = LoadServer(path, &server);
  if (FAILED(hr)) return hr;
  // The entry is not used after this call: the server may create objects of other servers, which
  // can grow the list and move its entries.
  hr = server->getClassObject(clsid, riid, object);
  if (FAILED(hr))
    quillory::com::SetErrorText("the server " + path + " does not offer the class " + key.substr(key.rfind('\\') + 1));
  return hr;
}

HRESULT qyCoCreateInstance(REFCLSID clsid, IUnknown* outer, REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  IClassFactory* factory = nullptr;
  HRESULT hr = qyCoGetClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory));
  if (FAILED(hr)) return hr;
  hr = factory->CreateInstance(outer, riid, object);
  // The factory was needed for this one call, so its reference is given back even when creation
  // failed.
  factory->Release();
  return hr;
}

void qyCoFreeUnusedLibraries(void) {
  std::lock_guard lock(ServersLock());
  std::erase_if(Servers(), [](const LoadedServer& s) {
    // A server without DllCanUnloadNow cannot say it is idle, so it is kept. The question comes
    // before qyFreeLibrary because the function lives in that library.
    if (!s.canUnloadNow || s.canUnloadNow() != S_OK) return false;
    qyFreeLibrary(s.library);
    return true;
  });
}
