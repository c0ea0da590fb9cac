#pragma once
// The commands the program loads as a plug-in ("quillory-commands"): those
// that talk to a conversion server, register the automation server, set up
// CUPS or read mail. The plug-in's one entry, kMoreCommandsEntry, runs one of them by name
// with the arguments after its name; it returns the command's exit status,
// or -1 for a name it does not have.
extern "C" {
typedef int (*QyRunMoreCommandFunction)(const char* name, int argc, char** argv);
}

namespace quillory::cli {
inline constexpr const char* kMoreCommandsLibrary = "quillory-commands";
inline constexpr const char* kMoreCommandsEntry = "QyRunMoreCommand";
} // namespace quillory::cli
