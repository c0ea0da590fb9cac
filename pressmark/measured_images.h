#pragma once
// The sizes of the pictures this process has measured (PrnPrintImage with
// PRN_IMAGE_MEASURE_ONLY), by the files' content, so that a picture a job
// measures again (a report is checked, laid out, then printed) is not
// decoded again. Only small files are kept, and only a few.
#include <string>
#include <string_view>

namespace quillory::pressmark {

// The file's bytes when it is small enough to be remembered; false when it
// cannot be read or is larger.
bool ReadMeasurableFile(const char* path, std::string* bytes);

// The size measured earlier for a file with exactly these bytes.
bool FindMeasuredSize(std::string_view bytes, int* width, int* height);
void RememberMeasuredSize(std::string bytes, int width, int height);

} // namespace quillory::pressmark
