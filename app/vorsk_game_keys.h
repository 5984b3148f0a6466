// Key names for the hotkey screens and help texts, and the cheat words of the chat line
// (vorsk_game_keys.cpp). Both are plain rules over callbacks, tested as tables.
#pragma once

#include <functional>
#include <string>

namespace game_keys {

// The string id of a key's name, -1 when the table has none (F10 has none).
int key_string_id(int key);

// The name of a key with its modifiers: the Ctrl, Alt and Shift texts and the key text,
// joined. from_strings: the names come from the string table (text); otherwise from the
// platform (platform_name; an empty modifier name falls back to the string).
struct Names {
  bool from_strings = true;
  std::function<std::string(int id)> text;
  std::function<std::string(int key)> platform_name;   // may be empty
};
std::string key_name(int key, bool ctrl, bool alt, bool shift, const Names& names);

// The cheat of a typed line: its id, or 0 when the line holds no cheat word allowed here.
// The words are compared scrambled; the first word tested that the line holds wins.
int find_cheat(const char* line, bool multiplayer);

}  // namespace game_keys
