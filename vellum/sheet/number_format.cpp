/*
 * Shows a number as text under a spreadsheet format code. FormatNumber picks a section of the code
 * by the value's sign, cuts it into tokens, and hands them to FormatDate when one is a date code,
 * otherwise to FormatPlainNumber with the sign taken off. There Digits does the decimal rounding,
 * and IntegerPart and FractionPart lay the digits into the placeholders. General is the plain
 * form, also used for serials outside the calendar. Dates pass through day counts from 1970-01-01,
 * which DaysFromCivil and CivilFromDays convert in opposite directions. No state is kept between
 * calls.
 */
#include "vellum/sheet/number_format.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace quillory::vellum {

namespace {

// Spreadsheets show at most 30 decimals.
constexpr int kMaxDecimals = 30;

// One piece of a format section.
struct Token {
  // Tokenize first marks every unquoted comma as kGroup and settles its real kind in a second
  // pass, once the tokens on both sides are known.
  enum class Kind {
    kLiteral,  // text shown as it stands
    kDigit,    // 0, # or ?
    kPoint,    // the decimal point
    kGroup,    // a thousands separator between digit placeholders
    kScale,    // a comma after the digits: the value in thousands
    kPercent,
    kExponent, // E+ or E-
    kSlash,    // the bar of a fraction
    kDate,     // y, m, d, h, s runs, [h], [m], [s]
    kAmPm,     // AM/PM or A/P
    kGeneral,
  };
  Kind kind;
  std::string text; // literal text, the date code ("yyyy", "mm", "[h]"), "+" or "-" for an exponent
  char digit = 0;   // the placeholder character
};

// `lower` has to be a lower-case ASCII letter; the upper-case form is computed from it.
bool IsLetter(char c, char lower) { return c == lower || c == lower - 'a' + 'A'; }

// `at` must not lie past the end of the text, or the unsigned subtraction wraps round. Only ASCII
// letters are folded, so the result does not depend on the locale.
bool StartsWithNoCase(std::string_view text, size_t at, std::string_view word) {
  if (text.size() - at < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    char a = text[at + i], b = word[i];
    if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 'a' + 'A');
    if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 'a' + 'A');
    if (a != b) return false;
  }
  return true;
}

// The length of the UTF-8 sequence that starts with this byte.
size_t SequenceLength(unsigned char lead) {
  // A stray continuation byte counts as one byte, so a caller that steps by this length always
  // moves on.
  if (lead < 0xC0) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return 4;
}

// The sections of a code, split at the semicolons that are not quoted,
// escaped or in brackets.
std::vector<std::string_view> Sections(std::string_view code) {
  // The views point into `code`, which must outlive them. There is at least one section even for
  // an empty code, so sections[0] can be read without a check.
  std::vector<std::string_view> sections;
  size_t start = 0;
  bool quoted = false, bracket = false;
  for (size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (quoted) {
      quoted = c != '"';
    } else if (bracket) {
      bracket = c != ']';
    } else if (c == '"') {
      quoted = true;
    } else if (c == '[') {
      bracket = true;
    } else if (c == '\\' || c == '_' || c == '*') {
      // Skips one byte, which is enough for a longer UTF-8 character too: its remaining bytes are
      // 0x80 or above and match none of the characters tested here.
      ++i;
    } else if (c == ';') {
      sections.push_back(code.substr(start, i - start));
      start = i + 1;
    }
  }
  sections.push_back(code.substr(start));
  return sections;
}

// Joins neighbouring literals, so text read character by character, such as " kg", ends up in one
// token.
void AddLiteral(std::vector<Token>& tokens, std::string_view text) {
  if (!tokens.empty() && tokens.back().kind == Token::Kind::kLiteral) {
    tokens.back().text += text;
  } else {
    tokens.push_back({Token::Kind::kLiteral, std::string(text)});
  }
}

// Reads left to right, and the order of the tests decides: quoted, escaped and bracketed text is
// taken out before a character can count as a placeholder or date letter. What no test claims
// becomes literal text, one whole UTF-8 character at a time.
std::vector<Token> Tokenize(std::string_view s) {
  std::vector<Token> tokens;
  for (size_t i = 0; i < s.size();) {
    const char c = s[i];
    if (c == '"') {
      const size_t end = s.find('"', i + 1);
      // A quote that is never closed takes the rest of the section as literal text.
      AddLiteral(tokens, s.substr(i + 1, (end == std::string_view::npos ? s.size() : end) - i - 1));
      i = end == std::string_view::npos ? s.size() : end + 1;
    } else if (c == '\\' || c == '_' || c == '*') {
      // An escape, '_' or '*' as the last character has nothing to act on and shows nothing.
      if (i + 1 >= s.size()) {
        ++i;
        continue;
      }
      const size_t n = SequenceLength(static_cast<unsigned char>(s[i + 1]));
      if (c == '\\') AddLiteral(tokens, s.substr(i + 1, n));
      if (c == '_') AddLiteral(tokens, " "); // room as wide as the character
      i += 1 + n;                            // '*' repeats its character to fill the cell: shown once as nothing
    } else if (c == '[') {
      const size_t end = s.find(']', i);
      const std::string_view inner = s.substr(i + 1, (end == std::string_view::npos ? s.size() : end) - i - 1);
      i = end == std::string_view::npos ? s.size() : end + 1;
      // A currency bracket shows what stands between '$' and '-': "[$€-407]" gives "€", and
      // "[$-409]" gives an empty literal.
      if (!inner.empty() && inner[0] == '$') {
        AddLiteral(tokens, inner.substr(1, inner.find('-') == std::string_view::npos ? inner.size() - 1
                                                                                       : inner.find('-') - 1));
      } else if (!inner.empty() && (IsLetter(inner[0], 'h') || IsLetter(inner[0], 'm') || IsLetter(inner[0], 's')) &&
                 inner.find_first_not_of(inner[0]) == std::string_view::npos) {
        // The inside is one letter repeated, so "[hh]" becomes "[h]" while "[Magenta]", which also
        // starts with an m, is left out. The brackets stay in the token's text, which is how
        // FormatDate tells elapsed time from the time of day.
        std::string code = "[";
        code += static_cast<char>(inner[0] | 0x20);
        tokens.push_back({Token::Kind::kDate, code + "]"});
      } // colours, conditions and locale codes show nothing
    } else if (c == '0' || c == '#' || c == '?') {
      tokens.push_back({Token::Kind::kDigit, {}, c});
      ++i;
    } else if (c == '.') {
      tokens.push_back({Token::Kind::kPoint, "."});
      ++i;
    } else if (c == ',') {
      tokens.push_back({Token::Kind::kGroup, ","}); // told apart from scaling below
      ++i;
    } else if (c == '%') {
      tokens.push_back({Token::Kind::kPercent, "%"});
      ++i;
    } else if (c == '/') {
      tokens.push_back({Token::Kind::kSlash, "/"});
      ++i;
    } else if ((c == 'E' || c == 'e') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) {
      // An E counts as an exponent only with a sign right behind it; otherwise it falls through to
      // the literals.
      tokens.push_back({Token::Kind::kExponent, std::string(1, s[i + 1])});
      i += 2;
    } else if (StartsWithNoCase(s, i, "AM/PM")) {
      // Taken as a whole, so that its M is not read as a month or minute code, nor its slash as a
      // fraction bar.
      tokens.push_back({Token::Kind::kAmPm, "AM/PM"});
      i += 5;
    } else if (StartsWithNoCase(s, i, "A/P")) {
      tokens.push_back({Token::Kind::kAmPm, "A/P"});
      i += 3;
    } else if (StartsWithNoCase(s, i, "GENERAL")) {
      tokens.push_back({Token::Kind::kGeneral, {}});
      i += 7;
    } else if (IsLetter(c, 'y') || IsLetter(c, 'm') || IsLetter(c, 'd') || IsLetter(c, 'h') || IsLetter(c, 's')) {
      size_t j = i;
      while (j < s.size() && (s[j] | 0x20) == (c | 0x20)) ++j;
      // Setting bit 0x20 lowers an ASCII letter, so "MM" and "mm" give the same token. The run
      // stays whole because its length chooses the form: "mm" is a two-digit number, "mmm" a short
      // name.
      tokens.push_back({Token::Kind::kDate, std::string(j - i, static_cast<char>(c | 0x20))});
      i = j;
    } else if (c == '@') {
      ++i; // the text of a text cell: numbers never show it
    } else {
      const size_t n = SequenceLength(static_cast<unsigned char>(c));
      AddLiteral(tokens, s.substr(i, n));
      i += n;
    }
  }
  // A comma is a thousands separator only between digit placeholders; after
  // the last one it scales the value.
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].kind != Token::Kind::kGroup) continue;
    bool before = false, after = false;
    for (size_t j = i; j-- > 0;)
      if (tokens[j].kind == Token::Kind::kDigit) {
        before = true;
        break;
      } else if (tokens[j].kind != Token::Kind::kGroup) {
        break;
      }
    for (size_t j = i + 1; j < tokens.size(); ++j)
      if (tokens[j].kind == Token::Kind::kDigit) {
        after = true;
        break;
      } else if (tokens[j].kind != Token::Kind::kGroup) {
        break;
      }
    if (before && after) continue;
    tokens[i].kind = before ? Token::Kind::kScale : Token::Kind::kLiteral;
  }
  return tokens;
}

bool HasKind(const std::vector<Token>& tokens, Token::Kind kind) {
  for (const Token& t : tokens)
    if (t.kind == kind) return true;
  return false;
}

// The shortest text of at most eleven characters, as an unformatted cell.
std::string General(double value) {
  if (value == 0) return "0";
  if (!std::isfinite(value)) return "#NUM!";
  char text[64];
  const double magnitude = std::fabs(value);
  if (magnitude >= 1e11 || magnitude < 1e-9) {
    // Outside this range fixed notation would run too long or lose its digits, so six significant
    // digits and an exponent are used.
    std::snprintf(text, sizeof text, "%.5E", value);
    // 1.23450E+11 -> 1.2345E+11
    std::string out = text;
    const size_t e = out.find('E');
    std::string mantissa = out.substr(0, e), exponent = out.substr(e + 1);
    while (mantissa.back() == '0') mantissa.pop_back();
    if (mantissa.back() == '.') mantissa.pop_back();
    const char sign = exponent[0];
    // Drops leading zeros of the exponent but keeps two digits: "011" becomes "11", "05" and "100"
    // stay.
    std::string digits = exponent.substr(1);
    while (digits.size() > 2 && digits[0] == '0') digits.erase(0, 1);
    return mantissa + "E" + sign + digits;
  }
  // Gives up one significant digit at a time until the text fits. For 3.14159265358979, precision
  // 11 means 10 decimals and "3.1415926536", which has twelve characters; precision 10 gives
  // "3.141592654", which has eleven and is returned. The sign and the point count towards the
  // eleven.
  for (int precision = 11; precision > 0; --precision) {
    std::snprintf(text, sizeof text, "%.*f", std::max(0, precision - 1 - static_cast<int>(std::floor(std::log10(magnitude)))), value);
    std::string out = text;
    if (out.find('.') != std::string::npos) {
      while (out.back() == '0') out.pop_back();
      if (out.back() == '.') out.pop_back();
    }
    if (out.size() <= 11) return out;
  }
  std::snprintf(text, sizeof text, "%.0f", value);
  return text;
}

// Digits of a non-negative value rounded to `decimals` places: the whole
// part (no leading zeros, "" for zero) and the fraction. Rounding works on
// the value's 15 significant decimal digits, as spreadsheets round, so
// 999.995 shows as 1000.00 although its binary value lies just below.
void Digits(double value, int decimals, std::string* whole, std::string* fraction) {
  // Both results are set to zero first, so the early returns below show zero: an empty whole part
  // and `decimals` zeros.
  whole->clear();
  fraction->assign(static_cast<size_t>(decimals), '0');
  if (value <= 0 || !std::isfinite(value)) return;
  char text[64];
  std::snprintf(text, sizeof text, "%.14e", value); // d.dddddddddddddde+XX
  std::string digits;
  digits += text[0];
  digits.append(text + 2, 14);
  // The exponent plus one is the number of whole digits: 999.995 prints as 9.99995...e+02, so
  // point is 3. For 0.00123 it is -2, meaning two zeros between the decimal point and the first
  // digit.
  int point = std::atoi(std::strchr(text, 'e') + 1) + 1; // digits before the decimal point
  // How many of the 15 digits survive the rounding. Below zero, the value is less than a tenth of
  // the last place and cannot round up: 0.0004 at two decimals has point -3 and keep -1, and stays
  // zero.
  const int keep = point + decimals;
  if (keep < 0) return;
  if (keep < static_cast<int>(digits.size())) {
    const bool up = digits[static_cast<size_t>(keep)] >= '5';
    digits.resize(static_cast<size_t>(keep));
    // Carries the one leftwards through any nines. 999.995 at two decimals keeps "99999" with a 5
    // next; all five turn to '0', a '1' goes in front and point grows to 4, so "100000" splits
    // into "1000" and "00". With keep at 0 the digits are empty and the same branch makes 0.006
    // into 0.01: digits "1", point -1.
    if (up) {
      int i = keep - 1;
      for (; i >= 0 && digits[static_cast<size_t>(i)] == '9'; --i) digits[static_cast<size_t>(i)] = '0';
      if (i >= 0) {
        ++digits[static_cast<size_t>(i)];
      } else {
        digits.insert(digits.begin(), '1');
        ++point;
      }
    }
  }
  // Digits of the number from its first whole digit (or the first decimal
  // when it has none) to its last decimal.
  std::string all;
  if (point < 0) all.assign(static_cast<size_t>(-point), '0');
  all += digits;
  const size_t wholeCount = static_cast<size_t>(std::max(0, point));
  const size_t length = wholeCount + static_cast<size_t>(decimals);
  // Decimals past the 15 significant digits are filled with zeros, not with digits of the binary
  // value.
  if (all.size() < length) all.append(length - all.size(), '0');
  *whole = all.substr(0, wholeCount);
  *fraction = all.substr(wholeCount, static_cast<size_t>(decimals));
  // Leaves "" for a zero whole part, so the placeholders decide whether a zero shows: "0" prints
  // one, "#" does not.
  const size_t first = whole->find_first_not_of('0');
  *whole = first == std::string::npos ? std::string() : whole->substr(first);
}

// Places the whole digits into the integer placeholders (tokens [begin, end)),
// right to left; the leftmost placeholder takes every digit left over.
std::string IntegerPart(const std::vector<Token>& tokens, size_t begin, size_t end, const std::string& digits,
                        bool group) {
  begin = std::min(begin, end);
  // Each placeholder's text, then the literals between them.
  std::vector<std::string> parts(end - begin);
  size_t next = digits.size(); // digits[0, next) not yet placed
  size_t leftmost = end;
  // Literals are stepped over, so they stay in place between the digits: 5551234 under "000-0000"
  // gives "555-1234". When the digits run out, '0' shows a zero, '?' a space and '#' nothing.
  for (size_t i = end; i-- > begin;) {
    const Token& t = tokens[i];
    if (t.kind != Token::Kind::kDigit) continue;
    leftmost = i;
    if (next > 0) {
      parts[i - begin] = digits[--next];
    } else if (t.digit == '0') {
      parts[i - begin] = "0";
    } else if (t.digit == '?') {
      parts[i - begin] = " ";
    }
  }
  // The digits are "" for a value below one, so 0.5 under ".00" shows ".50" and 12.5 shows
  // "12.50".
  if (leftmost == end) { // no placeholder before the point (".00"): the digits stand alone
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
      if (group && i > 0 && (digits.size() - i) % 3 == 0) out += ',';
      out += digits[i];
    }
    return out;
  }
  // 1234 under "000" has placed 4, 3 and 2; the 1 left over joins the leftmost place, so no digit
  // is lost.
  if (next > 0) parts[leftmost - begin] = digits.substr(0, next) + parts[leftmost - begin];
  // Count the digits shown, to put a separator before every third from the right.
  size_t shown = 0;
  // Padding zeros count as digits and get separators as well: 12 under "0,000" shows four digits,
  // "0,012". Spaces from '?' do not count.
  for (size_t i = begin; i < end; ++i)
    if (tokens[i].kind == Token::Kind::kDigit)
      for (char c : parts[i - begin]) shown += c >= '0' && c <= '9';
  std::string out;
  size_t placed = 0;
  for (size_t i = begin; i < end; ++i) {
    const Token& t = tokens[i];
    if (t.kind == Token::Kind::kDigit) {
      for (char c : parts[i - begin]) {
        if (c >= '0' && c <= '9') {
          if (group && placed > 0 && (shown - placed) % 3 == 0) out += ',';
          ++placed;
        }
        out += c;
      }
    } else if (t.kind == Token::Kind::kLiteral) {
      out += t.text;
    }
  }
  return out;
}

// The fraction digits in the decimal placeholders: zeros at the end vanish
// under '#' and become spaces under '?'.
std::string FractionPart(const std::vector<Token>& tokens, size_t begin, size_t end, const std::string& digits) {
  std::vector<size_t> places;
  for (size_t i = begin; i < end; ++i)
    if (tokens[i].kind == Token::Kind::kDigit) places.push_back(i);
  std::vector<std::string> shown(places.size());
  // Placeholders beyond the digits given, which happens past kMaxDecimals, show zeros.
  for (size_t k = 0; k < places.size(); ++k) shown[k] = k < digits.size() ? digits[k] : '0';
  // Walks in from the right and stops at the first digit that is not zero or at a '0' placeholder.
  // With "0.0##", 1.5 shows "1.5" and 1 shows "1.0".
  for (size_t k = places.size(); k-- > 0;) {
    if (shown[k] != "0") break;
    const char digit = tokens[places[k]].digit;
    if (digit == '0') break;
    shown[k] = digit == '?' ? " " : "";
  }
  std::string out;
  size_t k = 0;
  for (size_t i = begin; i < end; ++i) {
    if (tokens[i].kind == Token::Kind::kDigit) {
      out += shown[k++];
    } else if (tokens[i].kind == Token::Kind::kLiteral) {
      out += tokens[i].text;
    }
  }
  return out;
}

// The tokens must hold a kSlash, or the search for it runs off the end; FormatPlainNumber checks
// this before the call.
std::string FormatFraction(const std::vector<Token>& tokens, double value) {
  size_t slash = 0;
  while (tokens[slash].kind != Token::Kind::kSlash) ++slash;
  int denominatorDigits = 0;
  for (size_t i = slash + 1; i < tokens.size(); ++i) denominatorDigits += tokens[i].kind == Token::Kind::kDigit;
  const int maxDenominator = denominatorDigits >= 3 ? 999 : denominatorDigits == 2 ? 99 : 9;
  // "# ?/?": a whole part when the numerator's placeholders follow a space.
  bool hasWhole = false;
  for (size_t i = 0; i < slash; ++i)
    if (tokens[i].kind == Token::Kind::kLiteral && tokens[i].text.find(' ') != std::string::npos) hasWhole = true;
  double whole = hasWhole ? std::floor(value) : 0;
  const double rest = value - whole;
  int bestN = 0, bestD = 1;
  double bestError = rest;
  // Tries the denominators from 1 upwards and keeps the nearest fraction. 2.75 under "# ?/?"
  // leaves a rest of 0.75, which 3/4 meets exactly, giving "2 3/4". The small margin in the
  // comparison makes an equal fraction with a larger denominator lose, so 1/2 is not replaced by
  // 2/4.
  for (int d = 1; d <= maxDenominator; ++d) {
    const int n = static_cast<int>(std::lround(rest * d));
    const double error = std::fabs(rest - static_cast<double>(n) / d);
    if (error < bestError - 1e-12) {
      bestError = error;
      bestN = n;
      bestD = d;
    }
  }
  // The rest rounded up to a full one: 2.97 with one denominator digit finds 1/1 nearest and shows
  // "3".
  if (bestN == bestD) {
    whole += 1;
    bestN = 0;
  }
  char text[128];
  if (bestN == 0) {
    std::snprintf(text, sizeof text, "%.0f", whole);
  } else if (whole > 0 || !hasWhole) {
    if (hasWhole) {
      std::snprintf(text, sizeof text, "%.0f %d/%d", whole, bestN, bestD);
    } else {
      std::snprintf(text, sizeof text, "%d/%d", bestN, bestD);
    }
  } else {
    std::snprintf(text, sizeof text, "%d/%d", bestN, bestD);
  }
  return text;
}

// Expects a finite value that is not negative: Digits shows a negative one as zero, and the
// logarithm below needs a positive number. FormatNumber passes the absolute value and puts the
// sign back.
std::string FormatPlainNumber(const std::vector<Token>& tokens, double value) {
  if (HasKind(tokens, Token::Kind::kSlash)) return FormatFraction(tokens, value);
  for (const Token& t : tokens) {
    // Done before any rounding, so the rounding falls on the digits shown: 0.1256 under "0.0%"
    // becomes 12.56 and then "12.6%".
    if (t.kind == Token::Kind::kPercent) value *= 100;
    if (t.kind == Token::Kind::kScale) value /= 1000;
  }
  // Where the integer placeholders, the decimals and the exponent are.
  size_t point = tokens.size(), exponent = tokens.size();
  // Only a point ahead of the exponent splits the number, and only the first one. Both indexes
  // stay at tokens.size() when there is none.
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].kind == Token::Kind::kPoint && point == tokens.size() && exponent == tokens.size()) point = i;
    if (tokens[i].kind == Token::Kind::kExponent && exponent == tokens.size()) exponent = i;
  }
  const size_t mantissaEnd = exponent;
  size_t firstDigit = tokens.size(), lastDigit = 0;
  for (size_t i = 0; i < mantissaEnd; ++i)
    if (tokens[i].kind == Token::Kind::kDigit) {
      firstDigit = std::min(firstDigit, i);
      lastDigit = i;
    }
  if (firstDigit == tokens.size()) { // no placeholders: only literals (and General)
    std::string out;
    for (const Token& t : tokens) {
      if (t.kind == Token::Kind::kLiteral || t.kind == Token::Kind::kPercent) out += t.text;
      if (t.kind == Token::Kind::kGeneral) out += General(value);
    }
    return out;
  }
  // The integer placeholders end at the decimal point, or with the last one.
  const size_t intEnd = point < mantissaEnd ? point : lastDigit + 1;
  int intPlaces = 0, decimals = 0;
  bool group = false;
  for (size_t i = 0; i < mantissaEnd; ++i) {
    if (tokens[i].kind == Token::Kind::kDigit) (i < intEnd ? intPlaces : decimals)++;
    // One separator anywhere among the integer placeholders turns grouping on for the whole
    // number; IntegerPart counts the threes itself.
    if (tokens[i].kind == Token::Kind::kGroup && i < intEnd) group = true;
  }
  decimals = std::min(decimals, kMaxDecimals);

  int exponentValue = 0;
  // Zero has no logarithm and keeps exponent 0, so "0.00E+00" shows "0.00E+00" for it.
  if (exponent < tokens.size() && value != 0) {
    const int shift = std::max(1, intPlaces) - 1;
    exponentValue = static_cast<int>(std::floor(std::log10(value))) - shift;
    double mantissa = value / std::pow(10.0, exponentValue);
    // Rounding may carry the mantissa over to one more digit.
    char check[64];
    // 9999 under "0.00E+00" starts as 9.999 with exponent 3, but prints as "10.00" at two
    // decimals. That reaches 10, so the exponent becomes 4 and the mantissa 0.9999, which Digits
    // rounds to 1.00: "1.00E+04".
    std::snprintf(check, sizeof check, "%.*f", decimals, mantissa);
    if (std::strtod(check, nullptr) >= std::pow(10.0, shift + 1)) {
      ++exponentValue;
      mantissa /= 10;
    }
    value = mantissa;
  }
  std::string whole, fraction;
  Digits(value, decimals, &whole, &fraction);

  std::string out;
  // Literals before the number, the number, literals after it.
  const size_t intBegin = std::min(firstDigit, point);
  for (size_t i = 0; i < intBegin; ++i) {
    const Token& t = tokens[i];
    if (t.kind == Token::Kind::kLiteral || t.kind == Token::Kind::kPercent) out += t.text;
  }
  out += IntegerPart(tokens, intBegin, intEnd, whole, group);
  size_t tail = lastDigit + 1; // what follows the number
  if (point < mantissaEnd) {
    // The point shows even when FractionPart returns nothing: 2 under "0.##" gives "2.".
    out += '.';
    out += FractionPart(tokens, point + 1, std::max(point + 1, lastDigit + 1), fraction);
    tail = std::max(point + 1, lastDigit + 1);
  }
  auto literals = [&](size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
      const Token& t = tokens[i];
      if (t.kind == Token::Kind::kLiteral || t.kind == Token::Kind::kPercent) out += t.text;
    }
  };
  literals(tail, mantissaEnd);
  if (exponent < tokens.size()) {
    int exponentPlaces = 0;
    size_t i = exponent + 1;
    for (; i < tokens.size() && tokens[i].kind == Token::Kind::kDigit; ++i) ++exponentPlaces;
    // Padded to the number of placeholders behind the E and never cut: 4 under "E+00" shows "04",
    // and 100 shows in full.
    std::string digits = std::to_string(std::abs(exponentValue));
    if (static_cast<int>(digits.size()) < exponentPlaces)
      digits.insert(0, static_cast<size_t>(exponentPlaces) - digits.size(), '0');
    out += 'E';
    // "E-" shows a sign for negative exponents only, "E+" for both.
    if (exponentValue < 0) {
      out += '-';
    } else if (tokens[exponent].text == "+") {
      out += '+';
    }
    out += digits;
    literals(i, tokens.size());
  }
  return out;
}

constexpr std::array<const char*, 12> kMonths = {"January", "February", "March",     "April",   "May",      "June",
                                                 "July",    "August",   "September", "October", "November", "December"};
constexpr std::array<const char*, 7> kWeekdays = {"Thursday", "Friday",  "Saturday", "Sunday",
                                                  "Monday",   "Tuesday", "Wednesday"}; // 1970-01-01 was a Thursday

// A date in the Gregorian calendar, carried back before its introduction; month and day count from
// 1.
struct CivilDate {
  int year, month, day;
};

// Turns days since 1970-01-01 into a date. The shift moves day 0 to 1 March of year 0, and the
// count is then split into spans of 400 years, 146097 days each. Day 0 becomes 719468: era 4, day
// 135080 of it, year 369, day 306 of that year, which is 1 January 1970. Starting years in March
// puts the leap day last, where it moves no other month.
CivilDate CivilFromDays(long days) {
  days += 719468;
  // Division rounds towards zero, so negative counts are shifted first to land in the era below.
  const long era = (days >= 0 ? days : days - 146096) / 146097;
  const long dayOfEra = days - era * 146097;
  const long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // Months counted from March as 0; January and February are 10 and 11 and belong to the next
  // calendar year, hence the one added to the year below.
  const long mp = (5 * dayOfYear + 2) / 153;
  const int day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {static_cast<int>(yearOfEra + era * 400 + (month <= 2)), month, day};
}

// A serial number that names a day from the origin to the year 9999.
bool DateInRange(double serial, const DateOrigin& origin) {
  if (!std::isfinite(serial) || serial < 0) return false;
  // Compared as doubles before anything is cast, so a huge serial is turned away here and cannot
  // overflow an integer later.
  const double days = std::floor(serial) + static_cast<double>(DaysFromCivil(origin.year, origin.month, origin.day));
  return days >= static_cast<double>(DaysFromCivil(1, 1, 1)) && days <= static_cast<double>(DaysFromCivil(9999, 12, 31));
}

std::string FormatDate(const std::vector<Token>& tokens, double serial, const DateOrigin& origin) {
  if (!DateInRange(serial, origin)) return General(serial);
  // Fractions of a second: "ss.0" shows tenths.
  int secondDecimals = 0;
  for (size_t i = 0; i + 1 < tokens.size(); ++i)
    if (tokens[i].kind == Token::Kind::kDate && tokens[i].text[0] == 's' && tokens[i + 1].kind == Token::Kind::kPoint)
      for (size_t j = i + 2; j < tokens.size() && tokens[j].kind == Token::Kind::kDigit && tokens[j].digit == '0'; ++j)
        secondDecimals = std::min(secondDecimals + 1, 3); // milliseconds at most
  // The serial is rounded once, to the smallest unit shown, and then split, so a carry runs
  // through minutes and hours into the day. 0.999999 is 86399.9 seconds, rounds to 86400 and
  // becomes day 1 at 0:00:00, not second 60.
  const double unitsPerDay = 86400.0 * std::pow(10.0, secondDecimals);
  long long units = std::llround(serial * unitsPerDay);
  const long long perDay = static_cast<long long>(unitsPerDay);
  long long dayNumber = units / perDay;
  long long inDay = units % perDay;
  if (inDay < 0) {
    inDay += perDay;
    --dayNumber;
  }
  // Units in one second: 1 without decimals, 10 for "ss.0", 1000 for "ss.000".
  const long long perSecond = perDay / 86400;
  const long long seconds = inDay / perSecond;
  const long long subSecond = inDay % perSecond;
  const long days = static_cast<long>(dayNumber) + DaysFromCivil(origin.year, origin.month, origin.day);
  const CivilDate date = CivilFromDays(days);
  const int hour = static_cast<int>(seconds / 3600), minute = static_cast<int>(seconds / 60 % 60),
            second = static_cast<int>(seconds % 60);
  const bool twelveHour = HasKind(tokens, Token::Kind::kAmPm);

  // An "m" or "mm" is minutes right after hours or right before seconds.
  std::vector<bool> minutes(tokens.size(), false);
  int lastDate = -1;
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].kind != Token::Kind::kDate) continue;
    const std::string& code = tokens[i].text;
    // Only the nearest date code on each side counts, whatever literals stand between. In "h:mm"
    // the code follows hours and in "mm:ss" it precedes seconds, so both are minutes; in
    // "mm-dd-yy" it is the month. Three or more letters always mean a month.
    if (code[0] == 'm' && code.size() <= 2) {
      bool afterHour = lastDate >= 0 && (tokens[lastDate].text[0] == 'h' || tokens[lastDate].text == "[h]");
      bool beforeSecond = false;
      for (size_t j = i + 1; j < tokens.size(); ++j)
        if (tokens[j].kind == Token::Kind::kDate) {
          beforeSecond = tokens[j].text[0] == 's' || tokens[j].text == "[s]";
          break;
        }
      minutes[i] = afterHour || beforeSecond;
    }
    lastDate = static_cast<int>(i);
  }

  std::string out;
  char text[64];
  for (size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    switch (t.kind) {
    case Token::Kind::kLiteral: out += t.text; break;
    case Token::Kind::kPercent:
    case Token::Kind::kSlash: out += t.text; break;
    case Token::Kind::kAmPm:
      out += t.text == "A/P" ? (hour < 12 ? "A" : "P") : (hour < 12 ? "AM" : "PM");
      break;
    case Token::Kind::kPoint:
      if (secondDecimals > 0 && i > 0 && tokens[i - 1].kind == Token::Kind::kDate && tokens[i - 1].text[0] == 's') {
        std::string digits = std::to_string(subSecond);
        // Leading zeros are put back: 5 thousandths under "ss.000" show ".005". A point elsewhere,
        // as in "dd.mm.yyyy", is printed as it stands.
        digits.insert(0, static_cast<size_t>(secondDecimals) - std::min(digits.size(), static_cast<size_t>(secondDecimals)), '0');
        out += '.' + digits;
        while (i + 1 < tokens.size() && tokens[i + 1].kind == Token::Kind::kDigit) ++i;
      } else {
        out += '.';
      }
      break;
    case Token::Kind::kDate: {
      const std::string& code = t.text;
      const size_t n = code.size();
      // Bracketed codes count from serial 0 and do not wrap: 1.5 gives 36 for "[h]", 2160 for
      // "[m]" and 129600 for "[s]".
      if (code == "[h]") {
        std::snprintf(text, sizeof text, "%lld", dayNumber * 24 + hour);
      } else if (code == "[m]") {
        std::snprintf(text, sizeof text, "%lld", (dayNumber * 24 + hour) * 60 + minute);
      } else if (code == "[s]") {
        std::snprintf(text, sizeof text, "%lld", ((dayNumber * 24 + hour) * 60 + minute) * 60LL + second);
      } else if (code[0] == 'y') {
        if (n <= 2) {
          std::snprintf(text, sizeof text, "%02d", date.year % 100);
        } else {
          std::snprintf(text, sizeof text, "%04d", date.year);
        }
      } else if (code[0] == 'm' && minutes[i]) {
        std::snprintf(text, sizeof text, n == 1 ? "%d" : "%02d", minute);
      } else if (code[0] == 'm') {
        const char* name = kMonths[static_cast<size_t>(date.month - 1)];
        if (n == 1) std::snprintf(text, sizeof text, "%d", date.month);
        if (n == 2) std::snprintf(text, sizeof text, "%02d", date.month);
        if (n == 3) std::snprintf(text, sizeof text, "%.3s", name);
        if (n == 4) std::snprintf(text, sizeof text, "%s", name);
        if (n >= 5) std::snprintf(text, sizeof text, "%.1s", name);
      } else if (code[0] == 'd') {
        // Day 0 is a Thursday, the first entry. The second remainder keeps days before 1970 in
        // range: -1 gives 6, Wednesday.
        const char* name = kWeekdays[static_cast<size_t>(((days % 7) + 7) % 7)];
        if (n == 1) std::snprintf(text, sizeof text, "%d", date.day);
        if (n == 2) std::snprintf(text, sizeof text, "%02d", date.day);
        if (n == 3) std::snprintf(text, sizeof text, "%.3s", name);
        if (n >= 4) std::snprintf(text, sizeof text, "%s", name);
      } else if (code[0] == 'h') {
        int h = hour;
        // Hours 0 and 12 both show 12, and 13 shows 1. An AM/PM code anywhere in the section
        // switches this on.
        if (twelveHour) h = hour % 12 == 0 ? 12 : hour % 12;
        std::snprintf(text, sizeof text, n == 1 ? "%d" : "%02d", h);
      } else { // seconds
        std::snprintf(text, sizeof text, n == 1 ? "%d" : "%02d", second);
      }
      out += text;
      break;
    }
    case Token::Kind::kGeneral: out += General(serial); break;
    default: break; // digit placeholders outside "ss.0" show nothing in a date
    }
  }
  return out;
}

// Tokenize drops '@', so without this test a number in a cell formatted as text would show
// nothing.
bool IsGeneral(std::string_view code) {
  return code.empty() || code == "@" || (code.size() == 7 && StartsWithNoCase(code, 0, "GENERAL"));
}

} // namespace

// Counts days from 1970-01-01, negative before it; the inverse of CivilFromDays. January and
// February count as months 10 and 11 of the year before. For 1899-12-30 the era is 4, the year in
// it 299 and the day of the year 304, which gives -25569. Month and day are not checked.
long DaysFromCivil(int year, int month, int day) {
  year -= month <= 2;
  const long era = (year >= 0 ? year : year - 399) / 400;
  const long yearOfEra = year - era * 400;
  // The whole-number division gives the days before each month counted from March: 0 for March, 31
  // for April, 61 for May.
  const long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

// One section with a date code is enough, although FormatNumber looks only at the section it
// picks. Quoted letters do not count: `0" days"` is a number format.
bool IsDateFormat(std::string_view code) {
  for (std::string_view section : Sections(code))
    if (HasKind(Tokenize(section), Token::Kind::kDate)) return true;
  return false;
}

std::string FormatNumber(double value, std::string_view code, const DateOrigin& origin) {
  if (!std::isfinite(value)) return "#NUM!";
  if (IsGeneral(code)) return General(value);
  const std::vector<std::string_view> sections = Sections(code);
  std::string_view section = sections[0];
  bool sign = value < 0;
  // With two sections or more, a negative value takes the second and loses its sign: -1234 under
  // "#,##0 ;(#,##0)" shows "(1,234)". Zero takes the third section when there is one, otherwise
  // the first.
  if (value < 0 && sections.size() >= 2) {
    section = sections[1];
    sign = false; // the negative section shows its own sign, if any
  } else if (value == 0 && sections.size() >= 3) {
    section = sections[2];
  }
  const std::vector<Token> tokens = Tokenize(section);
  // Tested before plain numbers, so the slashes of "m/d/yy" are printed and not taken for a
  // fraction. The value keeps its sign here; FormatDate shows a negative serial through General.
  if (HasKind(tokens, Token::Kind::kDate)) return FormatDate(tokens, value, origin);
  bool anything = false;
  for (const Token& t : tokens) anything = anything || t.kind != Token::Kind::kLiteral;
  if (!anything) return tokens.empty() ? std::string() : tokens[0].text;
  std::string shown = FormatPlainNumber(tokens, std::fabs(value));
  if (sign) {
    // A value that rounds to zero shows no sign.
    if (shown.find_first_of("123456789") != std::string::npos) shown.insert(0, "-");
  }
  return shown;
}

std::string_view BuiltInFormatCode(size_t id) {
  static const char* const kCodes[50] = {
      "General", "0", "0.00", "#,##0", "#,##0.00",
      "\"$\"#,##0_);(\"$\"#,##0)", "\"$\"#,##0_);[Red](\"$\"#,##0)", "\"$\"#,##0.00_);(\"$\"#,##0.00)",
      "\"$\"#,##0.00_);[Red](\"$\"#,##0.00)", "0%", "0.00%", "0.00E+00", "# ?/?", "# ?\?/?\?", "mm-dd-yy",
      "d-mmm-yy", "d-mmm", "mmm-yy", "h:mm AM/PM", "h:mm:ss AM/PM", "h:mm", "h:mm:ss", "m/d/yy h:mm",
      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
      nullptr, nullptr, "#,##0 ;(#,##0)", "#,##0 ;[Red](#,##0)", "#,##0.00;(#,##0.00)", "#,##0.00;[Red](#,##0.00)",
      nullptr, nullptr, nullptr, nullptr, "mm:ss", "[h]:mm:ss", "mmss.0", "##0.0E+0", "@"};
  if (id >= 50 || !kCodes[id]) return {};
  return kCodes[id];
}

std::string IsoDateTime(double serial, const DateOrigin& origin) {
  if (!DateInRange(serial, origin)) return General(serial);
  const double fraction = serial - std::floor(serial);
  // Rounds to whole seconds as FormatDate does. A fraction of 0.999999 rounds to 86400, leaves
  // remainder 0 and counts as no time, and FormatDate then shows the next day, so no "00:00:00" is
  // added.
  const bool hasTime = std::llround(fraction * 86400) % 86400 != 0;
  return FormatNumber(serial, hasTime ? "yyyy-mm-dd hh:mm:ss" : "yyyy-mm-dd", origin);
}

} // namespace quillory::vellum
