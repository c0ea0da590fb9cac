#pragma once
// `quillory register`: registers the automation server's classes so that
// scripts create them by ProgID; `--unregister` removes them.
namespace quillory::cli {
int RunRegister(int argc, char** argv);
}
