// Key names and cheat words (see the header), the application object's operations that use
// them, and the game layer's window procedure in front of the engine's.
#include "app/vorsk_game_keys.h"

#include <cctype>
#include <cstring>
#include <string>

#include "app/core/scramble.h"
#include "app/vorsk_game.h"
#include "app/vorsk_game_video.h"
#include "comm/kvo_command.h"
#include "platform/input.h"
#include "platform/window.h"
#include "world/kvo_game_world.h"

namespace game_keys {

namespace {

// Turns key codes into display text and chat lines into cheat ids by way of two tables, and
// decides by game mode whether a message or key reaches the engine layer. get_key_name hands
// key_name its string lookup as a callback, so the naming rules need no application object.
// check_cheat screens a line against the world and the cheat setting, lets find_cheat match it and
// passes the id on as a command. While game_mode is 1, mouse buttons and keys go to the video code
// instead of the base class.
constexpr int CTRL_TEXT = 19700, ALT_TEXT = 19701, SHIFT_TEXT = 19702;

// Both ends belong to the range, and the strings of a range need consecutive ids: VK_NUMPAD3 lies
// 3 after VK_NUMPAD0 and gives 19529 + 3 = 19532.
struct Key_Entry {
  int first, last, id;   // keys first..last give id + (key - first)
};

// The scan takes the first entry that fits, so ranges must not overlap. F1 to F9 give 19545 to
// 19553 and F11 starts at 19555, which leaves out F10 and id 19554. Digits and letters have no
// entry; key_name spells those itself.
const Key_Entry KEYS[] = {
    {platform::VK_BACK, platform::VK_BACK, 19500},         {platform::VK_TAB, platform::VK_TAB, 19501},
    {platform::VK_RETURN, platform::VK_RETURN, 19503},     {platform::VK_SPACE, platform::VK_SPACE, 19510},
    {platform::VK_PRIOR, platform::VK_PRIOR, 19511},       {platform::VK_NEXT, platform::VK_NEXT, 19512},
    {platform::VK_END, platform::VK_END, 19513},           {platform::VK_HOME, platform::VK_HOME, 19514},
    {platform::VK_LEFT, platform::VK_LEFT, 19515},         {platform::VK_UP, platform::VK_UP, 19516},
    {platform::VK_RIGHT, platform::VK_RIGHT, 19517},       {platform::VK_DOWN, platform::VK_DOWN, 19518},
    {platform::VK_INSERT, platform::VK_INSERT, 19523},     {platform::VK_DELETE, platform::VK_DELETE, 19524},
    {platform::VK_NUMPAD0, platform::VK_NUMPAD9, 19529},   {platform::VK_MULTIPLY, platform::VK_MULTIPLY, 19539},
    {platform::VK_ADD, platform::VK_ADD, 19540},           {platform::VK_SEPARATOR, platform::VK_SEPARATOR, 19541},
    {platform::VK_SUBTRACT, platform::VK_SUBTRACT, 19542}, {platform::VK_DECIMAL, platform::VK_DECIMAL, 19543},
    {platform::VK_DIVIDE, platform::VK_DIVIDE, 19544},     {platform::VK_F1, platform::VK_F9, 19545},
    {platform::VK_F11, platform::VK_F24, 19555},           {platform::VK_OEM_PLUS, platform::VK_OEM_PLUS, 19600},
    {platform::VK_OEM_MINUS, platform::VK_OEM_MINUS, 19601}, {platform::VK_OEM_PERIOD, platform::VK_OEM_PERIOD, 19602},
    {platform::VK_OEM_2, platform::VK_OEM_2, 19603},       {platform::VK_OEM_4, platform::VK_OEM_4, 19703},
    {platform::VK_OEM_6, platform::VK_OEM_6, 19704},       {platform::VK_OEM_5, platform::VK_OEM_5, 19705},
    {platform::VK_OEM_1, platform::VK_OEM_1, 19706},       {platform::VK_OEM_7, platform::VK_OEM_7, 19707},
    {platform::VK_OEM_COMMA, platform::VK_OEM_COMMA, 19708}, {255, 255, 19710},
    {platform::VK_OEM_CLEAR, platform::VK_OEM_CLEAR, 19711}, {platform::VK_PA1, platform::VK_PA1, 19712},
    {platform::VK_NONAME, platform::VK_NONAME, 19719},     {platform::VK_ZOOM, platform::VK_ZOOM, 19720},
    {platform::VK_OEM_3, platform::VK_OEM_3, 19721},
};

// The cheat words, scrambled, in the order they are tested, with their ids; the first
// ten and the last two are for a game alone. A word says what its id does: the resource
// words name the resource given (102 food, 103 nova, 101 carbon, 104 ore), and the words
// of 105 to 113 the players whose objects fall (all others, or player 1 to 8).
const struct {
  // Must hold what scramble makes of the upper-case word, since find_cheat compares scrambled text
  // with scrambled text.
  const char* scrambled;
  // Must not be 0, which find_cheat returns for no match.
  int id;
  bool single_player_only;
} CHEATS[] = {
    {"ye3ux5o4 fynctgx5fy", 114, true},     {"mdyeye8b jryep7 z6shsh", 105, true},
    {"mdyeye8b jryep7 yeo4x5", 106, true},  {"mdyeye8b jryep7 v3ciye", 107, true},
    {"mdyeye8b jryep7 v3l0p7x5x5", 108, true}, {"mdyeye8b jryep7 jryehop7", 109, true},
    {"mdyeye8b jryep7 jrtg4px5", 110, true}, {"mdyeye8b jryep7 fytgwn", 111, true},
    {"mdyeye8b jryep7 fyx54px5o4", 112, true}, {"mdyeye8b jryep7 x5tg9fl0v3", 113, true},
    {"jryeyemd jryep7 8bx5", 102, false},   {"o4ye4pz6 jryep7 8bx5", 103, false},
    {"1wz6p7kqyeo4 jryep7 8bx5", 101, false}, {"yep7x5 jryep7 8bx5", 104, false},
    {"9ftg4px5 ho3u", 119, false},          {"o4ye fyx51wp7x5v3fy", 117, false},
    {"o4tg9fl0v3 jrz6shshfy", 118, false},  {"fyncz6p7o4 citgo4fy", 122, true},
    {"fyncz6p7o4 shyefyx5fy", 123, true},
};

}  // namespace

int key_string_id(int key) {
  for (const Key_Entry& k : KEYS)
    if (key >= k.first && key <= k.last) return k.id + (key - k.first);
  return -1;
}

// When the key itself has no name the result is empty, modifiers included: Ctrl with F10 gives an
// empty string, not a lone Ctrl text.
std::string key_name(int key, bool ctrl, bool alt, bool shift, const Names& n) {
  // An empty std::function throws when called, so a missing callback yields an empty text here.
  auto text = [&](int id) { return n.text ? n.text(id) : std::string(); };
  auto modifier = [&](bool on, int platform_key, int id) -> std::string {
    if (!on) return {};
    // The dash is added to platform names only; a string from the table is joined as it stands and
    // has to bring its own separator.
    if (!n.from_strings && n.platform_name) {
      const std::string p = n.platform_name(platform_key);
      if (!p.empty()) return p + "-";
    }
    return text(id);
  };
  const std::string prefix = modifier(ctrl, platform::VK_CONTROL, CTRL_TEXT) + modifier(alt, platform::VK_MENU, ALT_TEXT) +
                             modifier(shift, platform::VK_SHIFT, SHIFT_TEXT);
  const int id = key_string_id(key);
  const bool function_key = key >= platform::VK_F1 && key <= platform::VK_F24;
  std::string key_text;
  // These keys take the string table even when platform names are wanted. What is left for the
  // else branch has both an id and a platform callback, so it uses them without another test.
  if (n.from_strings || id < 0 || (key >= 251 && key <= 255) || function_key || !n.platform_name) {
    // The virtual-key codes of digits and letters equal their ASCII characters, so key 65 becomes
    // the letter A.
    if (id >= 0) key_text = text(id);
    else if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) key_text = std::string(1, char(key));
    else return {};
  } else {
    key_text = n.platform_name(key);
    if (key_text.empty()) key_text = text(id);
  }
  return prefix + key_text;
}

int find_cheat(const char* line, bool multiplayer) {
  if (!line) return 0;
  char upper[512] = {};
  // Leaves the last byte zero, so the copy stays terminated; a cheat word beyond the first 511
  // characters is not found.
  std::strncpy(upper, line, sizeof upper - 1);
  // The cast keeps characters above 127 from reaching toupper as negative values, for which its
  // behaviour is undefined.
  for (char* p = upper; *p; ++p) *p = char(std::toupper(static_cast<unsigned char>(*p)));
  char scrambled[514] = {};
  scramble(upper, scrambled, 512);
  // Table order decides, not the order in the line: a line holding the words of both 101 and 102
  // gives 102, whose entry stands earlier.
  for (const auto& c : CHEATS) {
    if (multiplayer && c.single_player_only) continue;
    if (std::strstr(scrambled, c.scrambled)) return c.id;
  }
  return 0;
}

}  // namespace game_keys

// ---- the application object's side -------------------------------------------------------------

const char* VORSK_Game::get_key_name(int key, int ctrl, int alt, int shift) {
  // The returned pointer shows this name only until the next call overwrites it, so a caller that
  // needs two names at once must copy the first.
  static std::string result;
  game_keys::Names n;
  n.from_strings = !windows_key_names;
  n.text = [this](int id) { return std::string(get_string(id)); };
  // The platform layer gives no key names, so every name comes from the string table.
  result = game_keys::key_name(key, ctrl != 0, alt != 0, shift != 0, n);
  return result.c_str();
}

bg_lresult VORSK_Game::wnd_proc(bg_window window, unsigned message, bg_wparam wparam, bg_lparam lparam) {
  test_land_game_release(message);
  if (message == platform::WM_SETFOCUS) {
    if (wait_cursor_state) set_wait_cursor();
    else set_arrow_cursor();
  } else if (game_mode == 1 && message == platform::WM_MOUSEMOVE) {
    // Set again on each move, and the message still goes on to the base class; only a button press
    // is kept from it.
    platform::set_cursor(platform::Cursor::none);
  } else if (game_mode == 1 && (message == platform::WM_LBUTTONDOWN || message == platform::WM_RBUTTONDOWN)) {
    end_video(*this, 1);
    return 0;
  }
  return basegame::wnd_proc(window, message, wparam, lparam);
}

// During a video only the key code is passed on; the repeat count and modifiers are dropped.
int VORSK_Game::key_hook(int key, int repeat, int control, int alt, int shift) {
  if (game_mode == 1) return video_key(*this, key);
  return basegame::key_hook(key, repeat, control, alt, shift);
}

// Returns 1 when the text was a permitted cheat, and 0 also for a null text, no world, a player
// outside the world's list or cheats switched off. The player argument is only checked; the
// command goes out for the world's local player.
int VORSK_Game::check_cheat(int player, const char* text) {
  if (!text || !world || player < 0 || player >= int(world->players.size())) return 0;
  if (!get_cheats_enabled()) return 0;
  const int cheat = game_keys::find_cheat(text, !is_single_player());
  if (!cheat) return 0;
  if (auto* command = dynamic_cast<VORSK_Command*>(world->command)) command->send_cheat(world->local_player, cheat);
  return 1;
}
