/*
 * Turns string-table formats and values into display texts. Each formatter first has format_fits
 * compare the format's conversions with the values it holds, and only a match goes on to snprintf.
 * On a mismatch the values are appended after spaces, so a wrong conversion cannot read an
 * argument of another type.
 */
#include "screens/text_format.h"

#include <cctype>
#include <cstdio>
#include <vector>

bool format_fits(const char* format, const char* kinds) {
  if (!format || !kinds) return false;
  const char* k = kinds;
  for (const char* p = format; *p; ++p) {
    if (*p != '%') continue;
    ++p;
    if (*p == '%') continue;
    while (*p == '-' || *p == '+' || *p == ' ' || *p == '#' || *p == '0') ++p;
    while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
    if (*p == '.') {
      ++p;
      while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
    }
    // "%i" counts as 'd'. A '*' width, a length letter as in "%ld" or a lone '%' at the end lands
    // here as a kind that is refused.
    const char kind = *p == 'i' ? 'd' : *p;
    if ((kind != 's' && kind != 'd') || *k != kind) return false;
    ++k;
  }
  // Leftover kinds mean too few conversions: "Total" does not fit "d".
  return *k == '\0';
}

namespace {

template <typename... Values>
std::string formatted(const std::string& format, Values... values) {
  // The first pass only measures, so no length limit applies; the extra byte holds the terminator.
  const int n = std::snprintf(nullptr, 0, format.c_str(), values...);
  if (n < 0) return format;
  std::vector<char> out(size_t(n) + 1);
  std::snprintf(out.data(), out.size(), format.c_str(), values...);
  return std::string(out.data(), size_t(n));
}

}  // namespace

std::string format_text(const std::string& format, const char* value) {
  if (!value) value = "";
  if (format_fits(format.c_str(), "s")) return formatted(format, value);
  return format + " " + value;
}

std::string format_number(const std::string& format, int value) {
  if (format_fits(format.c_str(), "d")) return formatted(format, value);
  return format + " " + std::to_string(value);
}

std::string format_text_number(const std::string& format, const char* text, int number) {
  if (!text) text = "";
  if (format_fits(format.c_str(), "sd")) return formatted(format, text, number);
  return format + " " + text + " " + std::to_string(number);
}
