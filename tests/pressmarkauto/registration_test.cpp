// Self-registration and creation by name: what DllRegisterServer writes to
// the registry, what DllUnregisterServer removes, and objects created by
// ProgID from this process, from a process that knows nothing but the
// ProgID, and through `quillory register`.
#include "platform/com/com_error.h"
#include "platform/com/guid.h"
#include "platform/com/object_creation.h"
#include "platform/com/registry.h"
#include "platform/loader.h"
#include "platform/text.h"
#include "tests/pressmarkauto/automation_fixture.h"
#include "tests/support/program_run.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>

using namespace quillory;
using namespace quillory::test;

namespace {

// These are compared as text, so braces and upper-case digits must match what registration writes.
// kPressmarkX must also name the same class as CLSID_PressmarkX: one test edits the registry under
// this string and then creates the object through the constant.
const std::string kPressmarkX = "{95CE2B94-8A17-4BC2-B910-C1FB30E04AA7}";
const std::string kPageMgrX = "{45726379-C007-48C8-ADB6-32F05971AF6E}";
const std::string kLibrary = "{3580FD7A-D35A-47C2-840F-A122C1E67DF6}";
const std::string kIPressmarkX = "{20ADE92E-662D-49A3-820C-F64D74A68293}";
const std::string kIPageMgrX = "{B532FBDC-EE25-4E37-9E4F-95DEB0BE69C5}";

// A null name reads the key's default value. Any failure becomes "<missing>", so a comparison
// against an expected value fails with a readable message instead of stopping the test.
std::string Value(const std::string& key, const char* name = nullptr) {
  char buffer[4096];
  int length = 0;
  HRESULT hr = qyRegGetValue(key.c_str(), name, buffer, sizeof buffer, &length);
  return SUCCEEDED(hr) ? std::string(buffer) : "<missing>";
}

// Only S_OK counts as present; every other result, errors included, reads as absent.
bool KeyExists(const std::string& key) { return qyRegKeyExists(key.c_str()) == S_OK; }

// The server built beside the platform libraries, as an absolute path.
std::string ServerPath() {
  // The search path is a colon-separated list and its first folder is used. Without a colon, find
  // gives npos and substr keeps the whole string.
  char folders[8192];
  EXPECT_GT(qyLibrarySearchPath(folders, sizeof folders), 0);
  std::string first(folders);
  first = first.substr(0, first.find(':'));
  char resolved[PATH_MAX];
  // realpath removes links and ".." parts, which matters because the result is compared as text
  // with the registered path. It fails for a missing file, and the empty string then lets the
  // caller stop early.
  return realpath((first + "/PressmarkAuto.so").c_str(), resolved) ? resolved : "";
}

std::string ErrorText() {
  // The text belongs to the latest COM failure, so read it right after the call under test, before
  // another call can replace it.
  char text[2048];
  return qyGetComErrorText(text, sizeof text) >= 0 ? text : "";
}

using Registration = AutomationTest;

TEST_F(Registration, RegisteringWritesBothClassesAndTheTypeLibrary) {
  // This test registers nothing itself; it reads the entries that the fixture's setup has left in
  // the registry.
  const std::string server = ServerPath();
  ASSERT_FALSE(server.empty());
  struct Entry {
    std::string key;
    const char* name;
    std::string value;
  };
  const std::string hkcr = "HKEY_CLASSES_ROOT\\";
  // Each class is reachable from both directions: either ProgID leads to the CLSID, and the CLSID
  // key names both ProgIDs. CurVer leads from the version-independent name to the ".1" name. A
  // null name stands for the default value; ThreadingModel is the only named value.
  const Entry entries[] = {
      {hkcr + "PressmarkAuto.PressmarkX.1", nullptr, "PressmarkX Class"},
      {hkcr + "PressmarkAuto.PressmarkX.1\\CLSID", nullptr, kPressmarkX},
      {hkcr + "PressmarkAuto.PressmarkX", nullptr, "PressmarkX Class"},
      {hkcr + "PressmarkAuto.PressmarkX\\CLSID", nullptr, kPressmarkX},
      {hkcr + "PressmarkAuto.PressmarkX\\CurVer", nullptr, "PressmarkAuto.PressmarkX.1"},
      {hkcr + "CLSID\\" + kPressmarkX, nullptr, "PressmarkX Class"},
      {hkcr + "CLSID\\" + kPressmarkX + "\\ProgID", nullptr, "PressmarkAuto.PressmarkX.1"},
      {hkcr + "CLSID\\" + kPressmarkX + "\\VersionIndependentProgID", nullptr, "PressmarkAuto.PressmarkX"},
      {hkcr + "CLSID\\" + kPressmarkX + "\\InprocServer32", nullptr, server},
      {hkcr + "CLSID\\" + kPressmarkX + "\\InprocServer32", "ThreadingModel", "Free"},
      {hkcr + "CLSID\\" + kPressmarkX + "\\TypeLib", nullptr, kLibrary},
      {hkcr + "PressmarkAuto.PageMgrX.1", nullptr, "PageMgrX Class"},
      {hkcr + "PressmarkAuto.PageMgrX.1\\CLSID", nullptr, kPageMgrX},
      {hkcr + "PressmarkAuto.PageMgrX", nullptr, "PageMgrX Class"},
      {hkcr + "PressmarkAuto.PageMgrX\\CLSID", nullptr, kPageMgrX},
      {hkcr + "PressmarkAuto.PageMgrX\\CurVer", nullptr, "PressmarkAuto.PageMgrX.1"},
      {hkcr + "CLSID\\" + kPageMgrX, nullptr, "PageMgrX Class"},
      {hkcr + "CLSID\\" + kPageMgrX + "\\ProgID", nullptr, "PressmarkAuto.PageMgrX.1"},
      {hkcr + "CLSID\\" + kPageMgrX + "\\VersionIndependentProgID", nullptr, "PressmarkAuto.PageMgrX"},
      {hkcr + "CLSID\\" + kPageMgrX + "\\InprocServer32", nullptr, server},
      {hkcr + "CLSID\\" + kPageMgrX + "\\InprocServer32", "ThreadingModel", "Free"},
      {hkcr + "CLSID\\" + kPageMgrX + "\\TypeLib", nullptr, kLibrary},
      {hkcr + "TypeLib\\" + kLibrary + "\\1.0", nullptr, "PressmarkAuto 1.0 Type Library"},
      {hkcr + "Interface\\" + kIPressmarkX, nullptr, "IPressmarkX"},
      {hkcr + "Interface\\" + kIPressmarkX + "\\TypeLib", nullptr, kLibrary},
      {hkcr + "Interface\\" + kIPageMgrX, nullptr, "IPageMgrX"},
  };
  // EXPECT instead of ASSERT lets one run list every wrong entry, each with its key and value
  // name.
  for (const auto& e : entries) EXPECT_EQ(Value(e.key, e.name), e.value) << e.key << " " << (e.name ? e.name : "@");
  // Programmable is a marker key whose presence is the whole message, so there is no value to
  // compare.
  EXPECT_TRUE(KeyExists(hkcr + "CLSID\\" + kPressmarkX + "\\Programmable"));
  EXPECT_TRUE(KeyExists(hkcr + "CLSID\\" + kPageMgrX + "\\Programmable"));
}

TEST_F(Registration, RegisteringAgainReplacesTheClassKeysAsAWhole) {
  // LocalServer32 is a subkey that registration never writes. It can vanish only if the class key
  // is removed with everything below it before being written anew; merging new values into the old
  // key would leave it behind.
  const std::string stale = "HKEY_CLASSES_ROOT\\CLSID\\" + kPressmarkX + "\\LocalServer32";
  QyRegOp add{QY_REG_SET_VALUE, stale.c_str(), nullptr, "/elsewhere"};
  ASSERT_EQ(qyRegApply(&add, 1), S_OK);
  DriverLibrary server("PressmarkAuto");
  ASSERT_EQ(server.Entry<PFN_DllRegisterServer>("DllRegisterServer")(), S_OK);
  EXPECT_FALSE(KeyExists(stale));
  EXPECT_EQ(Value("HKEY_CLASSES_ROOT\\CLSID\\" + kPressmarkX), "PressmarkX Class");
}

TEST_F(Registration, UnregisteringRemovesTheClassesAndKeepsTheTypeLibrary) {
  DriverLibrary server("PressmarkAuto");
  ASSERT_EQ(server.Entry<PFN_DllUnregisterServer>("DllUnregisterServer")(), S_OK);
  for (const std::string& key : std::vector<std::string>{"PressmarkAuto.PressmarkX", "PressmarkAuto.PressmarkX.1",
                                                        "PressmarkAuto.PageMgrX", "PressmarkAuto.PageMgrX.1",
                                                        "CLSID\\" + kPressmarkX, "CLSID\\" + kPageMgrX})
    EXPECT_FALSE(KeyExists("HKEY_CLASSES_ROOT\\" + key)) << key;
  // The type library and interface entries must survive, so unregistering may not simply undo
  // everything that registering wrote.
  EXPECT_TRUE(KeyExists("HKEY_CLASSES_ROOT\\TypeLib\\" + kLibrary + "\\1.0"));
  EXPECT_TRUE(KeyExists("HKEY_CLASSES_ROOT\\Interface\\" + kIPressmarkX));

  CLSID clsid{};
  EXPECT_EQ(qyCLSIDFromProgID(u"PressmarkAuto.PressmarkX", &clsid), CO_E_CLASSSTRING);
  // The lookup error has to tell the user which command puts the classes back.
  EXPECT_NE(ErrorText().find("quillory register"), std::string::npos) << ErrorText();
  // Unregistering what is not there is no failure.
  EXPECT_EQ(server.Entry<PFN_DllUnregisterServer>("DllUnregisterServer")(), S_OK);
}

TEST_F(Registration, ADamagedRegistryIsReportedAndLeftAsItWas) {
  const std::string damaged = "[HKEY_CLASSES_ROOT\\X]\n@=\"unterminated\n";
  root_.WriteFile("registry.ini", damaged);
  DriverLibrary server("PressmarkAuto");
  EXPECT_EQ(server.Entry<PFN_DllRegisterServer>("DllRegisterServer")(), REGDB_E_READREGDB);
  EXPECT_NE(ErrorText().find("line 2"), std::string::npos) << ErrorText();
  EXPECT_EQ(server.Entry<PFN_DllUnregisterServer>("DllUnregisterServer")(), REGDB_E_READREGDB);
  // A byte-for-byte comparison after both a register and an unregister attempt: neither may
  // rewrite a file it could not read in full.
  EXPECT_EQ(root_.ReadFile("registry.ini"), damaged);
  CLSID clsid{};
  // Damage is reported as a read error and not as CO_E_CLASSSTRING, so it cannot be mistaken for a
  // class that is merely not registered.
  EXPECT_EQ(qyCLSIDFromProgID(u"PressmarkAuto.PressmarkX", &clsid), REGDB_E_READREGDB);
}

TEST_F(Registration, ObjectsAreCreatedByEitherProgIdWithoutRegardToCase) {
  struct Case {
    std::u16string progId;
    const IID* iid;
  };
  const Case cases[] = {{u"PressmarkAuto.PressmarkX", &IID_IPressmarkX},
                        {u"PressmarkAuto.PressmarkX.1", &IID_IPressmarkX},
                        {u"pressmarkauto.pagemgrx", &IID_IPageMgrX},
                        {u"PressmarkAuto.PageMgrX.1", &IID_IPageMgrX}};
  for (const auto& c : cases) {
    CLSID clsid{};
    ASSERT_EQ(qyCLSIDFromProgID(c.progId.c_str(), &clsid), S_OK) << ToUtf8(c.progId);
    ComPtr<IDispatch> object;
    // The object is created as IDispatch and only then asked for its own interface. Since one
    // class does not answer for the other's interface, a ProgID leading to the wrong CLSID would
    // show up in that query.
    ASSERT_EQ(qyCoCreateInstance(clsid, nullptr, IID_IDispatch, object.put_void()), S_OK);
    ComPtr<IUnknown> typed;
    EXPECT_EQ(object.As(*c.iid, &typed), S_OK) << ToUtf8(c.progId);
  }
}

TEST_F(Registration, CreationFailuresSayWhatIsMissing) {
  CLSID clsid{};
  EXPECT_EQ(qyCLSIDFromProgID(u"PressmarkAuto.Nothing", &clsid), CO_E_CLASSSTRING);
  // A backslash separates registry keys, so this name would be a path and not a single key. It
  // gets the same answer as an unknown name, as does the empty string; only a null pointer is an
  // invalid argument.
  EXPECT_EQ(qyCLSIDFromProgID(u"HKEY\\PressmarkAuto.PressmarkX", &clsid), CO_E_CLASSSTRING);
  EXPECT_EQ(qyCLSIDFromProgID(u"", &clsid), CO_E_CLASSSTRING);
  EXPECT_EQ(qyCLSIDFromProgID(nullptr, &clsid), E_INVALIDARG);

  ComPtr<IUnknown> object;
  // In text form the first two of the eight trailing bytes make the fourth group and the other six
  // the last one, which gives 0102-030405060708 in the message expected below.
  const GUID unknown = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
  EXPECT_EQ(qyCoCreateInstance(unknown, nullptr, IID_IUnknown, object.put_void()), REGDB_E_CLASSNOTREG);
  EXPECT_NE(ErrorText().find("{12345678-1234-1234-0102-030405060708}"), std::string::npos) << ErrorText();

  // A real object serves as the outer one, so the refusal can only be about aggregation and not
  // about a bad pointer.
  ComPtr<IUnknown> outer;
  ASSERT_EQ(qyCoCreateInstance(CLSID_PressmarkX, nullptr, IID_IUnknown, outer.put_void()), S_OK);
  EXPECT_EQ(qyCoCreateInstance(CLSID_PressmarkX, outer.get(), IID_IUnknown, object.put_void()), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(qyCoCreateInstance(CLSID_PressmarkX, nullptr, IID_IClassFactory, object.put_void()), E_NOINTERFACE);

  DriverLibrary server("PressmarkAuto");
  auto getClassObject = server.Entry<PFN_DllGetClassObject>("DllGetClassObject");
  // The pointer starts as a nonnull dummy, so the check below can see that a failing
  // DllGetClassObject clears it. A variable that began as null would prove nothing.
  void* factory = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(getClassObject(unknown, IID_IClassFactory, &factory), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(factory, nullptr);
}

// A registry entry decides which library is loaded only when that library
// lies in the platform's library folders.
TEST_F(Registration, OnlyServersInTheLibraryFoldersAreLoaded) {
  const std::string server = ServerPath();
  const std::string folder = server.substr(0, server.rfind('/'));
  // The copy has the same contents as the installed server, so its location is the only possible
  // ground for refusing it.
  const std::string copy = root_.File("PressmarkAuto.so").string();
  root_.WriteFile("PressmarkAuto.so", [&] {
    std::ifstream in(server, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }());
  const std::string link = root_.File("linked.so").string();
  ASSERT_EQ(symlink(server.c_str(), link.c_str()), 0);

  struct Case {
    std::string registered;
    HRESULT expected;
  };
  // The decision rests on where the path really leads, not on its spelling. With a folder
  // "/a/lib", the entry "/a/lib/../lib/PressmarkAuto.so" is accepted, and so is a link outside
  // that points inside. Relative names are refused. A missing file is reported as missing even
  // though it lies outside, and a library in the right folder that is no class server gives
  // CO_E_ERRORINDLL.
  const Case cases[] = {
      {copy, E_ACCESSDENIED},
      {"PressmarkAuto.so", E_ACCESSDENIED},
      {"../lib/PressmarkAuto.so", E_ACCESSDENIED},
      {root_.File("missing.so").string(), CO_E_DLLNOTFOUND},
      {folder + "/libquillory-platform.so", CO_E_ERRORINDLL},
      {folder + "/../" + folder.substr(folder.rfind('/') + 1) + "/PressmarkAuto.so", S_OK},
      {link, S_OK}, // the library it names is the installed one
  };
  const std::string key = "HKEY_CLASSES_ROOT\\CLSID\\" + kPressmarkX + "\\InprocServer32";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.registered);
    // Each pass overwrites the same default value, so the cases do not build on one another.
    QyRegOp set{QY_REG_SET_VALUE, key.c_str(), nullptr, c.registered.c_str()};
    ASSERT_EQ(qyRegApply(&set, 1), S_OK);
    ComPtr<IUnknown> object;
    EXPECT_EQ(qyCoCreateInstance(CLSID_PressmarkX, nullptr, IID_IUnknown, object.put_void()), c.expected);
    if (c.expected != S_OK) {
      // The message must quote the path as it was registered, so that the bad entry can be found
      // in the registry.
      EXPECT_NE(ErrorText().find(c.registered), std::string::npos) << ErrorText();
    }
  }
  // RTLD_NOLOAD returns a handle only for a library that is already in the process. Null therefore
  // shows that the refused copy was not left loaded.
  EXPECT_EQ(dlopen(copy.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr) << "the copy outside was loaded";
}

// A process that knows the ProgID and nothing else prints through the
// late-bound interface.
TEST_F(Registration, AProcessThatKnowsOnlyTheProgIdPrints) {
  // The capture plays the network printer and has to exist first, because its port number goes
  // into the configuration the client process will use.
  TcpCapture capture;
  WriteLoopbackConfig(u"drv-lineprinter", capture.port(), u"8.5 x 11");
  ProgramRun run = RunProgram(BuiltProgram("automation_progid_client"),
                              {"PressmarkAuto.PageMgrX", "Hello from a script"});
  EXPECT_EQ(run.status, 0) << run.output << run.errors;
  // The comparison is exact: the text and one CR LF, with no further bytes before or after them.
  EXPECT_EQ(capture.WaitForBytes(), "Hello from a script\r\n");
}

TEST_F(Registration, TheCommandLineRegistersAndUnregisters) {
  const std::string quillory = BuiltProgram("quillory");
  DriverLibrary server("PressmarkAuto");
  // The classes are taken out first, so that finding them afterwards proves the command wrote
  // them.
  ASSERT_EQ(server.Entry<PFN_DllUnregisterServer>("DllUnregisterServer")(), S_OK);

  ProgramRun registered = RunProgram(quillory, {"register"});
  EXPECT_EQ(registered.status, 0) << registered.output << registered.errors;
  EXPECT_NE(registered.output.find("Registered PressmarkAuto.PressmarkX and PressmarkAuto.PageMgrX in " +
                                   root_.File("registry.ini").string()),
            std::string::npos)
      << registered.output;
  // The change was made by another process, so this read also shows that the registry is seen in
  // its present state and not as this process last knew it.
  EXPECT_EQ(Value("HKEY_CLASSES_ROOT\\PressmarkAuto.PageMgrX\\CLSID"), kPageMgrX);

  ProgramRun removed = RunProgram(quillory, {"register", "--unregister"});
  EXPECT_EQ(removed.status, 0) << removed.output << removed.errors;
  EXPECT_FALSE(KeyExists("HKEY_CLASSES_ROOT\\PressmarkAuto.PageMgrX"));

  ProgramRun help = RunProgram(quillory, {"register", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("usage: quillory register [--unregister]"), std::string::npos);
  // Usage errors exit with 2, while a command that was understood but failed exits with 1, as the
  // damaged registry shows below.
  EXPECT_EQ(RunProgram(quillory, {"register", "--everything"}).status, 2);
  EXPECT_EQ(RunProgram(quillory, {"register", "extra"}).status, 2);

  root_.WriteFile("registry.ini", "not a registry\n");
  ProgramRun damaged = RunProgram(quillory, {"register"});
  EXPECT_EQ(damaged.status, 1);
  // A failure must leave standard output empty and name the file and line on the error stream.
  EXPECT_EQ(damaged.output, "");
  EXPECT_NE(damaged.errors.find(root_.File("registry.ini").string() + " is damaged at line 1"), std::string::npos)
      << damaged.errors;
}

} // namespace
