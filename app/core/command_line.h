// Searching the program's command line for options. The record keeps at most 255
// characters; options are upper-case words found as plain substrings of the upper-cased
// text, so "nosound" inside a longer word still counts. The arguments of a launch word
// (the player name and host address after "HOST_IP_LAUNCH" or "CLIENT_IP_LAUNCH") are
// blanked out of the searched text first: a player named "loaddb" or "NOSOUND" must not
// trigger those options.
#pragma once

#include <string>
#include <string_view>

namespace command_line {

constexpr std::size_t MAX_LENGTH = 255;

// Where a launch word's arguments sit in the text: [begin, end) covers the separators and
// the arguments after the word (not the word itself). name and address are cut from the
// text with its case kept; address is empty for "HOST_IP_LAUNCH".
struct Launch_Arguments {
  bool found = false;
  std::size_t word = 0;  // where the launch word starts
  std::size_t begin = 0, end = 0;
  std::string name;
  std::string address;
};

// The first occurrence of the launch word ("HOST_IP_LAUNCH" or "CLIENT_IP_LAUNCH",
// upper case) in the first 255 characters, with its arguments read bounds-checked:
// - HOST_IP_LAUNCH: the name starts 16 characters after the word's start and ends at the
//   next double quote or blank;
// - CLIENT_IP_LAUNCH: the name starts 18 characters after the word's start and ends at the
//   next double quote; the address starts 9 characters after the name's end and ends at the
//   next double quote.
// Text that ends early gives shorter (possibly empty) arguments, never a read past the end.
Launch_Arguments find_launch_arguments(std::string_view command_line, std::string_view word);

// The text options are searched in: the first 255 characters, the launch words'
// arguments replaced by blanks, upper-cased unless keep_case is set.
std::string search_text(std::string_view command_line, bool keep_case = false);

// True when the upper-case word occurs in search_text(command_line).
bool has_option(std::string_view command_line, std::string_view word);

// The word after an option such as "LOGDIR:" up to the next blank, with its case kept;
// empty when the option is absent.
std::string option_value(std::string_view command_line, std::string_view option);

// The decimal number after an option such as "RESEND1=" (atol: no number gives 0).
long option_number(std::string_view command_line, std::string_view option);

}  // namespace command_line
