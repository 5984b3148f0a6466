// Case-insensitive comparison of names, as file, registry, record and tag names compare:
// only the ASCII letters fold, so the result never depends on the locale.
#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

inline char fold_case(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

inline bool equal_no_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (fold_case(a[i]) != fold_case(b[i])) return false;
  return true;
}

inline bool starts_with_no_case(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && equal_no_case(s.substr(0, prefix.size()), prefix);
}

// Below zero, zero or above zero as a sorts before, with or after b; a shorter name that is
// the start of a longer one sorts first.
inline int compare_no_case(std::string_view a, std::string_view b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char x = static_cast<unsigned char>(fold_case(a[i]));
    const unsigned char y = static_cast<unsigned char>(fold_case(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace platform
