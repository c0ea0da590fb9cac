/*
 * Checks how a value and a format code become the text a cell shows, using tables of value, code
 * and expected text. Dates are day counts with the time as a fraction, so numbers and dates go
 * through the same FormatNumber call. The later tests tell date codes from number codes, look up
 * codes by number, and try malformed codes and extreme values. The tests share no state, so their
 * order does not matter.
 */
#include "vellum/sheet/number_format.h"

#include <gtest/gtest.h>

namespace quillory::vellum {
namespace {

struct Case {
  double value;
  const char* code;
  const char* shown;
};

TEST(NumberFormat, ShowsNumbersAsSpreadsheetsDo) {
  // Halves round away from zero: 0.25 is exact in binary, yet ".0" gives .3 where rounding to even
  // would give .2. Rounding has to carry into the grouping, as 999.995 becomes 1,000.00. A comma
  // after the last digit place divides by a thousand. A second section gets the magnitude, so -5
  // through "0;[Red]-0" shows one minus sign.
  const Case cases[] = {
      {0, "General", "0"},
      {1415, "General", "1415"},
      {-2.5, "", "-2.5"},
      {1.0 / 3, "General", "0.333333333"},
      {123456789012.0, "General", "1.23457E+11"},
      {0.00000000012, "General", "1.2E-10"},
      {1234.5, "0", "1235"},
      {1234.5, "0.00", "1234.50"},
      {1234567.891, "#,##0.00", "1,234,567.89"},
      {999.995, "#,##0.00", "1,000.00"},
      {-1234.5, "#,##0.00", "-1,234.50"},
      {0.5, "#.00", ".50"},
      {0.125, "0%", "13%"},
      {0.125, "0.00%", "12.50%"},
      {12345, "0.00E+00", "1.23E+04"},
      {0.000123, "0.00E+00", "1.23E-04"},
      {1500000, "#,##0,", "1,500"},
      {-1234.5, "#,##0.00;(#,##0.00)", "(1,234.50)"},
      {0, "#,##0.00;(#,##0.00);\"-\"", "-"},
      {1234.5, "\"$\"#,##0.00_);(\"$\"#,##0.00)", "$1,234.50 "},
      {1234.5, "[$€-407] #,##0.00", "€ 1,234.50"},
      {-5, "0;[Red]-0", "-5"},
      {5551234, "000-0000", "555-1234"},
      {42, "00000", "00042"},
      {3.5, "# ?/?", "3 1/2"},
      {0.75, "?/?", "3/4"},
      {2.5, "0.0#", "2.5"},
      {2.567, "0.0#", "2.57"},
      {7, "\"Qty: \"0", "Qty: 7"},
      {-0.001, "0.00", "0.00"},
      {12.5, ".00", "12.50"},
      {0.25, ".0", ".3"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatNumber(c.value, c.code), c.shown) << c.value << " through " << c.code;
}

TEST(NumberFormat, ShowsDatesAndTimes) {
  const double day = static_cast<double>(DaysFromCivil(2024, 2, 29) - DaysFromCivil(1899, 12, 30)); // 45351
  // The time is the elapsed part of a day: 30615 / 86400 is about 0.354, and adding 0.5 below
  // makes it 20:30:15.
  const double halfPastEight = day + (8 * 3600 + 30 * 60 + 15) / 86400.0;
  const Case cases[] = {
      {day, "yyyy-mm-dd", "2024-02-29"},
      {day, "mm-dd-yy", "02-29-24"},
      {day, "d-mmm-yy", "29-Feb-24"},
      {day, "dddd, mmmm d, yyyy", "Thursday, February 29, 2024"},
      {day, "mmmmm", "F"},
      {halfPastEight, "h:mm AM/PM", "8:30 AM"},
      {halfPastEight + 0.5, "h:mm:ss A/P", "8:30:15 P"},
      {halfPastEight, "hh:mm:ss", "08:30:15"},
      {halfPastEight, "m/d/yy h:mm", "2/29/24 8:30"},
      {1.25, "[h]:mm:ss", "30:00:00"},
      {90.3 / 86400.0, "mm:ss.0", "01:30.3"},
      {-1, "yyyy-mm-dd", "-1"}, // before the first day: shown as a number
  };
  for (const Case& c : cases) EXPECT_EQ(FormatNumber(c.value, c.code), c.shown) << c.value << " through " << c.code;
  EXPECT_EQ(IsoDateTime(day), "2024-02-29");
  EXPECT_EQ(IsoDateTime(halfPastEight), "2024-02-29 08:30:15");
  EXPECT_EQ(FormatNumber(0, "yyyy-mm-dd", DateOrigin{1904, 1, 1}), "1904-01-01");
}

TEST(NumberFormat, TellsDateFormatsAndKnowsTheBuiltInCodes) {
  EXPECT_TRUE(IsDateFormat("yyyy-mm-dd"));
  EXPECT_TRUE(IsDateFormat("[h]:mm"));
  EXPECT_FALSE(IsDateFormat("#,##0.00"));
  // The d in a quoted literal or a colour name must not count as a day.
  EXPECT_FALSE(IsDateFormat("\"days\" 0"));
  EXPECT_FALSE(IsDateFormat("[Red]0"));
  EXPECT_EQ(BuiltInFormatCode(4), "#,##0.00");
  EXPECT_EQ(BuiltInFormatCode(14), "mm-dd-yy");
  EXPECT_EQ(BuiltInFormatCode(23), "");
  EXPECT_EQ(BuiltInFormatCode(50), "");
  EXPECT_EQ(BuiltInFormatCode(164), "");
}

TEST(NumberFormat, OddCodesNeverBreakTheValue) {
  // Unclosed quotes and brackets, a lone escape, only literals, huge values.
  EXPECT_EQ(FormatNumber(5, "\"abc"), "abc");
  EXPECT_EQ(FormatNumber(5, "[Red"), "");
  EXPECT_EQ(FormatNumber(5, "0\\"), "5");
  // A 1 and 300 zeros make 100 groups of three. The double nearest 1e300 is not exactly that
  // number, so the zeros hold only if the digits come from its short decimal form.
  EXPECT_EQ(FormatNumber(1e300, "#,##0"), std::string(1, '1') + [] {
    std::string rest;
    for (int i = 0; i < 100; ++i) rest += ",000";
    return rest;
  }());
  EXPECT_EQ(FormatNumber(1.0 / 0.0, "0.00"), "#NUM!");
  EXPECT_EQ(FormatNumber(1e300, "yyyy"), "1E+300");
}

} // namespace
} // namespace quillory::vellum
