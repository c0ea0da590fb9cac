/*
 * Loads the automation server into this process, calls its exported registration or unregistration
 * function, and reports the outcome as text and exit status. A load failure is explained from the
 * loader's last error, a failed call from its HRESULT. The library is released before anything is
 * printed about the call, so the failure text is collected first.
 */
#include "tools/quillory/register_command.h"

#include "platform/com/com_error.h"
#include "platform/com/com_interfaces.h"
#include "platform/com/registry.h"
#include "platform/loader.h"
#include "platform/text.h"
#include "tools/command_line/command_line.h"

#include <cstdio>
#include <string>

namespace quillory::cli {

namespace {

// Given without a suffix to qyLoadLibrary; the messages add ".so" themselves.
constexpr const char* kServer = "PressmarkAuto";

constexpr std::string_view kUsage =
    "usage: quillory register [--unregister]\n"
    "\n"
    "Registers the automation server PressmarkAuto.so, so that scripts create its\n"
    "classes PressmarkAuto.PressmarkX and PressmarkAuto.PageMgrX by name, in the\n"
    "registry file of the device root. The server is the one installed beside the\n"
    "Quillory libraries.\n"
    "\n"
    "  --unregister   remove the classes' registration (the type library stays)\n";

const OptionSpec kOptions[] = {{"--unregister"}};

// Gives "reason (name)" when an error text is available and just "(name)" otherwise, so the result
// is never empty.
std::string Text(HRESULT hr) {
  char text[512];
  std::string reason = qyGetComErrorText(text, sizeof text) > 0 ? std::string(text) + " " : std::string();
  char name[256];
  qyDescribeHResult(hr, name, sizeof name);
  return reason + "(" + name + ")";
}

// Reads the last error, so it must run straight after the failed load, before another call can
// replace that value.
std::string LoadFailure() {
  WCHAR text[1024];
  int n = qyFormatErrorMessage(qyGetLastError(), text, 1024);
  return n > 0 ? ToUtf8(std::u16string_view(text, static_cast<size_t>(n))) : std::string("unknown reason");
}

} // namespace

int RunRegister(int argc, char** argv) {
  // No arguments object means the command ends here with the status the parser chose.
  auto parsed = ParseArguments("register", std::span<char* const>(argv, static_cast<size_t>(argc)), kOptions, kUsage);
  if (!parsed.arguments) return parsed.exitStatus;
  if (!parsed.arguments->Positional().empty())
    return UsageError("register", "unexpected argument \"" + parsed.arguments->Positional().front() + "\"");
  const bool unregister = parsed.arguments->Has("--unregister");

  QyLibrary server = qyLoadLibrary(kServer);
  if (!server) {
    std::fprintf(stderr, "quillory register: cannot load the automation server %s.so: %s\n", kServer,
                 LoadFailure().c_str());
    return 1;
  }
  const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
  // Both entry points take no arguments and return an HRESULT, so one function type serves for
  // either.
  auto call = reinterpret_cast<PFN_DllRegisterServer>(qyGetProcAddress(server, entry));
  // A server without the wanted export is given a failure code here, so it shares the reporting
  // path of a call that failed.
  HRESULT hr = call ? call() : CO_E_ERRORINDLL;
  // Built while the server is still loaded, and left empty on success, where it is not used.
  std::string reason = FAILED(hr) ? Text(hr) : std::string();
  qyFreeLibrary(server);

  char registry[4096];
  // The path serves only the success messages. If it cannot be found, the buffer becomes an empty
  // string and the exit status still follows hr alone.
  if (qyRegistryPath(registry, sizeof registry) < 0) registry[0] = 0;
  if (FAILED(hr)) {
    std::fprintf(stderr, "quillory register: %s %s.so failed: %s\n", unregister ? "unregistering" : "registering",
                 kServer, reason.c_str());
    return 1;
  }
  if (unregister)
    std::printf("Removed PressmarkAuto.PressmarkX and PressmarkAuto.PageMgrX from %s\n", registry);
  else
    std::printf("Registered PressmarkAuto.PressmarkX and PressmarkAuto.PageMgrX in %s\n", registry);
  return 0;
}

} // namespace quillory::cli
