// Command-line option search with launch-word arguments kept out of it.
#include "app/core/command_line.h"

#include <cstdlib>

namespace command_line {
namespace {

// Finds options in the command line by plain substring search, after cutting it to length and
// blanking the launch words' arguments. has_option and option_value both look in what search_text
// returns, and option_number converts what option_value finds. Upper-casing and blanking keep the
// length, so a position found in the upper-case text is also right in the text with its case kept.
std::string cut(std::string_view text) {
  return std::string(text.substr(0, text.size() < MAX_LENGTH ? text.size() : MAX_LENGTH));
}

std::string upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return text;
}

// Gives the text's size rather than npos when no stop is found, so callers can use the result
// directly as an end; a start past the end is accepted too.
std::size_t find_any(const std::string& text, std::size_t from, std::string_view stops) {
  if (from >= text.size()) return text.size();
  std::size_t p = text.find_first_of(stops, from);
  return p == std::string::npos ? text.size() : p;
}

// Fills the argument span of the launch word found at position w of text.
Launch_Arguments read_arguments(const std::string& text, std::size_t w, std::string_view word) {
  Launch_Arguments a;
  a.found = true;
  a.word = w;
  a.begin = w + word.size();
  const bool client = word == "CLIENT_IP_LAUNCH";
  // The words are 16 and 14 characters long, so both offsets skip two separators, such as a blank
  // and a quote.
  std::size_t name_start = w + (client ? 18 : 16);
  // A client's name may contain blanks, while a host's ends at the first one. If the text stops
  // right after HOST_IP_LAUNCH, the start is 16 and the end 14, so the name stays empty.
  std::size_t name_end = find_any(text, name_start, client ? "\"" : "\" ");
  if (name_start < name_end) a.name = text.substr(name_start, name_end - name_start);
  a.end = name_end;
  if (client) {
    std::size_t addr_start = name_end + 9;
    std::size_t addr_end = find_any(text, addr_start, "\"");
    if (addr_start < addr_end) a.address = text.substr(addr_start, addr_end - addr_start);
    a.end = addr_start < text.size() ? addr_end : text.size();
  }
  if (a.end > text.size()) a.end = text.size();
  if (a.begin > a.end) a.begin = a.end;
  return a;
}

constexpr std::string_view LAUNCH_WORDS[] = {"HOST_IP_LAUNCH", "CLIENT_IP_LAUNCH"};

}  // namespace

Launch_Arguments find_launch_arguments(std::string_view command_line, std::string_view word) {
  std::string kept = cut(command_line);
  std::size_t w = upper(kept).find(word);
  if (w == std::string::npos || word.empty()) return {};
  return read_arguments(kept, w, word);
}

std::string search_text(std::string_view command_line, bool keep_case) {
  std::string kept = cut(command_line);
  std::string up = upper(kept);
  // Blank out each launch word's arguments, left to right, so that a launch word inside
  // another one's arguments is not taken as a word of its own.
  std::size_t from = 0;
  while (from < up.size()) {
    std::size_t best = std::string::npos;
    std::string_view best_word;
    for (std::string_view word : LAUNCH_WORDS) {
      std::size_t p = up.find(word, from);
      // npos is the largest value, so a word that is absent never wins over one that was found.
      if (p < best) best = p, best_word = word;
    }
    if (best == std::string::npos) break;
    Launch_Arguments a = read_arguments(kept, best, best_word);
    for (std::size_t i = a.begin; i < a.end; ++i) up[i] = kept[i] = ' ';
    // The search resumes past the word even when it has no arguments, so the loop moves on and
    // ends.
    from = a.end > best + best_word.size() ? a.end : best + best_word.size();
  }
  return keep_case ? kept : up;
}

bool has_option(std::string_view command_line, std::string_view word) {
  // Searching for an empty word succeeds at position 0, which would report it as present.
  if (word.empty()) return false;
  return search_text(command_line).find(word) != std::string::npos;
}

std::string option_value(std::string_view command_line, std::string_view option) {
  if (option.empty()) return {};
  std::string up = search_text(command_line);
  std::size_t p = up.find(option);
  if (p == std::string::npos) return {};
  // The option is found in the upper-case text and its value cut from the cased one: for
  // "logdir:Temp x" and "LOGDIR:", p is 0, start 7 and end 11, giving "Temp".
  std::string kept = search_text(command_line, true);
  std::size_t start = p + option.size();
  std::size_t end = kept.find(' ', start);
  if (end == std::string::npos) end = kept.size();
  return kept.substr(start, end - start);
}

// Reading stops at the first non-digit after the number, so "20x" gives 20. An absent option also
// gives 0; use has_option to tell it from a written 0.
long option_number(std::string_view command_line, std::string_view option) {
  std::string value = option_value(command_line, option);
  return std::atol(value.c_str());
}

}  // namespace command_line
