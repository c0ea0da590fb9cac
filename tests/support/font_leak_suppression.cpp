// Compiled into the fuzzers that draw text. fontconfig keeps a few hundred
// bytes of its own configuration until the process ends, which the leak
// checker would report at exit; the tests skip them through lsan.supp, and
// a fuzzer, which runs without that file, is told here.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
