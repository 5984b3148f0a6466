// The chat lines of a game session: the last 51 lines typed by players or added by the
// program as notices, in a ring; lines from special sources get a prefix text, lines from
// a player slot start with the marker "@#<slot>" so the chat display can colour them by
// sender; each line is offered to the taunt player and announced to the owner window with
// a WM_USER message (wParam CHAT_RECEIVED or KVO_WM_CHAT_NOTICE, lParam the line's slot).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/window.h"

constexpr platform::Wparam CHAT_RECEIVED = 6101;
constexpr platform::Wparam KVO_WM_CHAT_NOTICE = 6102;

class KVO_Sound_Driver;

// What the chat log needs of the taunt player: it is handed each line's text and answers
// the taunt number it played (0 or less for none).
class chat_log_taunts {
 public:
  virtual ~chat_log_taunts() = default;
  virtual int handle_taunt_text(const char* text, bool typed_by_local_player) = 0;
  // The program's sound shut-down and reopening.
  virtual void release_sounds() {}
  virtual int attach_sounds(KVO_Sound_Driver*) { return 1; }
};

// What the chat log asks of the rest of the program. Each may be left empty.
struct chat_log_services {
  std::function<std::string(int id)> get_string;   // prefix texts by id
  std::function<int()> local_player_number;        // the communications handler's; -1 none
  std::function<bool(int slot)> slot_is_computer;  // slot controls a computer player
};

class chat_log {
 public:
  static constexpr int LINES = 51;
  static constexpr int MAX_BODY = 2047;
  // Prefix texts for lines starting with ';', '#' and '*'.
  static constexpr int PREFIX_SEMICOLON = 12108, PREFIX_HASH = 12122, PREFIX_STAR = 12123;

  chat_log(platform::Window owner, chat_log_services services = {},
           std::unique_ptr<chat_log_taunts> taunts = nullptr);

  // Stores a line: name may be null, sender is a slot or -1, kind 0 a player's chat line,
  // 1 (or any other) a notice, 2 a silent notice (no message, no taunt). 1 when stored.
  int add_message(const char* name, const char* text, int sender, int kind, bool no_prefix);
  // Line n (0..50); null outside or when the slot is empty.
  const char* get_line(int n) const;
  void clear();
  void set_window(platform::Window w) { owner_ = w; }
  platform::Window get_window() const { return owner_; }

  void set_recipient(int player, int flag);  // players 1..9
  int get_recipient(int player) const;       // players 0..9; 0 outside
  void set_taunt_block(int player, int flag);
  int get_taunt_block(int player) const;

  chat_log_taunts* get_taunt_player() { return taunts_.get(); }
  void release_taunt_sounds();
  int attach_taunt_sounds(KVO_Sound_Driver* driver);

  int get_max_lines() const { return LINES - 1; }
  int has_wrapped() const { return wrapped_; }
  int get_position() const { return position_; }

 private:
  std::string text(int id) const;

  platform::Window owner_;
  chat_log_services services_;
  std::array<std::int32_t, 10> recipients_{};
  std::array<std::int32_t, 10> taunt_blocks_{};
  std::array<std::optional<std::string>, LINES> lines_;
  int wrapped_ = 0;
  int position_ = 0;
  std::unique_ptr<chat_log_taunts> taunts_;
};

// The program's one chat log, made at set-up for the main window; null before.
extern chat_log* the_chat_log;
