#pragma once
// `quillory convert FILE --server HOST:PORT ...`: converts a .doc or .pdf
// document on a conversion server and writes the files that come back.
namespace quillory::cli {
int RunConvert(int argc, char** argv);
}
