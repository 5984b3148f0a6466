/*
 * Writes text with its control characters as backslash escapes and reads such escapes back.
 * escape_text converts a whole string, while unescape_one reads a single escape, so its caller
 * walks the text and copies plain characters itself. Every form the first writes is one the second
 * accepts.
 */
#include "platform/text_escape.h"

namespace platform {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string escape_text(std::string_view s, bool escape_quote) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : s) {
    // Where char is signed, bytes from 0x80 up would be negative and pass the test for control
    // characters; unsigned, they are copied unchanged.
    unsigned char c = static_cast<unsigned char>(ch);
    switch (ch) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (ch == '"' && escape_quote) {
          out += "\\\"";
        } else if (c < 0x20 || c == 0x7f) {
          out += "\\x";
          out += hex[c >> 4];
          out += hex[c & 15];
        } else {
          out += ch;
        }
    }
  }
  return out;
}

// On entry pos must be just past the backslash; on success it is past the escape. On failure out
// is untouched and why holds the reason.
bool unescape_one(std::string_view s, std::size_t& pos, std::string& out, std::string& why) {
  if (pos >= s.size()) {
    why = "a backslash ends the line";
    return false;
  }
  char e = s[pos++];
  switch (e) {
    case '\\': out += '\\'; break;
    case '"': out += '"'; break;
    case 'n': out += '\n'; break;
    case 'r': out += '\r'; break;
    case 't': out += '\t'; break;
    case 'x': {
      int hi = pos < s.size() ? hex_digit(s[pos]) : -1;
      int lo = pos + 1 < s.size() ? hex_digit(s[pos + 1]) : -1;
      if (hi < 0 || lo < 0) {
        why = "\\x needs two hex digits";
        return false;
      }
      out += static_cast<char>(hi * 16 + lo);
      pos += 2;
      break;
    }
    default:
      why = std::string("unknown escape \\") + e;
      return false;
  }
  return true;
}

}  // namespace platform
