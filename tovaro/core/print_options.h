#pragma once
// The print options the application keeps in its profile, section
// "Corvale Software Tovaro", and the print preferences the renderer takes.
#include "interfaces/vellum.h"

namespace quillory::tovaro {

struct SpreadsheetOptions {
  bool pageHeader = true; // "SS Print Page Header"
  bool gridlines = true;  // "SS Print Gridlines"
  bool landscape = false; // "SS Print Landscape"
};

struct DocumentOptions {
  bool fileName = true;    // "Doc Print File Name"
  bool pageNumbers = true; // "Doc Print Page Numbers"
};

// Read from the profile; a missing or unreadable key takes its default.
SpreadsheetOptions LoadSpreadsheetOptions();
DocumentOptions LoadDocumentOptions();
// false when the profile cannot be written.
bool SaveSpreadsheetOptions(const SpreadsheetOptions& options);
bool SaveDocumentOptions(const DocumentOptions& options);

// Byte 0 page header, 2 gridlines, 3 landscape; every other byte 0.
PrintPrefsType SpreadsheetPrefs(const SpreadsheetOptions& options);
// Byte 0 file name, 1 page numbers; every other byte 0.
PrintPrefsType DocumentPrefs(const DocumentOptions& options);

// One integer of the application's profile (a registry key below
// "Local AppWizard-Generated Applications").
int GetProfileInt(const char* section, const char* key, int fallback);
bool WriteProfileInt(const char* section, const char* key, int value);

} // namespace quillory::tovaro
