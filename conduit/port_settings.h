#pragma once
// Reading the platform settings the transports depend on.
#include <string>

namespace quillory::conduit {

// The value of [section] key, or fallback when it is missing or too long.
std::string PortSetting(const char* section, const char* key, const char* fallback);

// A time-out in milliseconds from [section] key: a positive number of at most
// an hour, otherwise fallbackMs.
int PortTimeoutSetting(const char* section, const char* key, int fallbackMs);

// Where the platform settings live (for messages that point the user there).
std::string SettingsFilePath();

} // namespace quillory::conduit
