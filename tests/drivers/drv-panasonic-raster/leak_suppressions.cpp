// fontconfig loses a few hundred bytes once while it parses its own
// configuration files; that is the library's, not ours, so the leak checker
// of the sanitizer build is told to ignore it.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
