// The C-style escapes shared by the registry files and the string table:
// \\ \" \n \r \t and \xHH for any other control byte.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The value of one hex digit of either case, or -1.
int hex_digit(char c);

// The escaped form of `s`; '"' is escaped only when `escape_quote` is set (a text that
// will stand between double quotes).
std::string escape_text(std::string_view s, bool escape_quote);

// Resolves the escape whose backslash stands just before s[pos] and appends its byte to
// `out`; pos ends after the escape. On failure says why and returns false.
bool unescape_one(std::string_view s, std::size_t& pos, std::string& out, std::string& why);

}  // namespace platform
