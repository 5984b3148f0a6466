// Our reader of setup files in the Windows profile form: "[section]" lines and "key=value"
// lines; sections and keys match without regard to case, the first of a name wins, blanks
// around keys and values and one pair of quotes around a value are stripped, ';' starts a
// comment line. A value holds at most 259 bytes; an empty value counts as missing.
#pragma once

#include "launcher/clt_string.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

constexpr std::size_t CLT_PROFILE_VALUE_LIMIT = 259;

// The value in a file's text; nullopt when the entry is missing or empty.
std::optional<std::string> clt_ProfileValue(std::string_view text, std::string_view section, std::string_view key);
// The number at the start of the value (an optional sign, then digits as far as they go; 0
// without digits), in 32 bits; default_value when the entry is missing or empty.
std::uint32_t clt_ProfileNumber(std::string_view text, std::string_view section, std::string_view key,
                                std::uint32_t default_value);

// The same on a file (Windows-style or native path), read anew for each call. A file that
// cannot be read holds no entries.
std::optional<std::string> clt_ReadProfileString(const char* path, const char* section, const char* key);
std::uint32_t clt_ReadProfileInt(const char* path, const char* section, const char* key, std::uint32_t default_value);
