#pragma once
// Numbers shown the way a spreadsheet program shows them through a number
// format code ("#,##0.00", "0%", "yyyy-mm-dd", "[$€-407] #,##0.00;[Red]-#,##0.00"):
// sections for positive, negative and zero values, digit placeholders,
// thousands separators, percent, scientific notation, quoted and escaped
// literals, and day, month, year, hour, minute and second codes on date
// serial numbers. "General" (or an empty code) gives at most eleven
// characters, as spreadsheets show an unformatted number.
#include <string>
#include <string_view>

namespace quillory::vellum {

// The day a date serial number counts from: 1899-12-30 (the 1900 date
// system as spreadsheets use it) unless the file says otherwise.
struct DateOrigin {
  int year = 1899;
  int month = 12;
  int day = 30;
  bool operator==(const DateOrigin&) const = default;
};

// The value shown through the format code (UTF-8).
std::string FormatNumber(double value, std::string_view code, const DateOrigin& origin = {});

// True when the code shows dates or times.
bool IsDateFormat(std::string_view code);

// The code of an Office Open XML built-in number format (0..49); empty for
// a number with no built-in code.
std::string_view BuiltInFormatCode(size_t id);

// A serial number as an ISO date ("2024-01-31"), with the time of day
// ("2024-01-31 08:30:00") when it has one.
std::string IsoDateTime(double serial, const DateOrigin& origin = {});

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
long DaysFromCivil(int year, int month, int day);

} // namespace quillory::vellum
