// The chat line ring, its prefixes and markers, the taunt hand-off and the new-line
// messages.
#include "app/core/chat_log.h"

#include <algorithm>
#include <cstring>

// Keeps the recent lines in a ring of slots and tells the owner window about new ones by slot
// number. add_message strips a leading mark, takes the next slot, offers the text to the taunt
// player, formats the line and then posts. The message carries no text, so the receiver has to
// fetch it with get_line before the ring comes round to that slot again.
chat_log* the_chat_log = nullptr;

chat_log::chat_log(platform::Window owner, chat_log_services services,
                   std::unique_ptr<chat_log_taunts> taunts)
    : owner_(owner), services_(std::move(services)), taunts_(std::move(taunts)) {}

std::string chat_log::text(int id) const {
  return services_.get_string ? services_.get_string(id) : std::string();
}

int chat_log::add_message(const char* name, const char* raw, int sender, int kind, bool no_prefix) {
  if (!raw) raw = "";
  std::string prefix;
  const char* body_start = raw;
  if (!no_prefix) {
    int id = raw[0] == ';' ? PREFIX_SEMICOLON : raw[0] == '#' ? PREFIX_HASH : raw[0] == '*' ? PREFIX_STAR : 0;
    if (id) {
      prefix = text(id);
      body_start = raw + 1;
    }
  }
  // The limit applies after the leading mark is removed and does not count the prefix, name or
  // marker.
  std::string body(body_start, strnlen(body_start, MAX_BODY));

  // The position moves before the store, so the first line goes to slot 1; slot 0 is first filled
  // by the 51st line, which also sets wrapped_.
  if (++position_ > LINES - 1) {
    position_ = 0;
    wrapped_ = 1;
  }
  std::optional<std::string>& line = lines_[position_];
  line.reset();
  line.emplace();  // the slot holds an empty line until it is formatted

  if (kind != 2 && taunts_) {
    // The range test guards the array; a sender above 9 counts as not blocked.
    bool blocked = sender >= 0 && sender < 10 && taunt_blocks_[sender];
    if (sender == -1 || !blocked) {
      int local = services_.local_player_number ? services_.local_player_number() : -1;
      int n = taunts_->handle_taunt_text(body.c_str(), sender == local);
      // A computer player's taunt number is for the sound only.
      if (sender >= 0 && n > 0 && services_.slot_is_computer && services_.slot_is_computer(sender)) {
        // Taunt 12 has two digits, so "12 hello" is shown as " hello".
        std::size_t digits = n <= 9 ? 1 : n <= 99 ? 2 : n <= 999 ? 3 : 4;
        body.erase(0, std::min(digits, body.size()));
        // With nothing left to show, the slot already taken stays an empty line and no message is
        // posted.
        if (body.empty()) return 0;
      }
    }
  }

  // Sender 3 named Red typing "hi" is stored as "@#3Red: hi".
  std::string marker = sender >= 0 ? "@#" + std::to_string(sender) : std::string();
  if (name) {
    *line = marker + prefix + name + ": " + body;
  } else if (sender < 0) {
    if (kind == 2) {
      *line = body;
      return 1;
    }
    *line = prefix + body;
  } else {
    *line = marker + prefix + body;
  }

  if (kind != 2)
    platform::post_message(owner_, platform::WM_USER, kind == 0 ? CHAT_RECEIVED : KVO_WM_CHAT_NOTICE,
                           static_cast<platform::Lparam>(position_));
  return 1;
}

// The pointer lasts until the slot is reused or the log is cleared, so copy the text to keep it
// longer.
const char* chat_log::get_line(int n) const {
  if (n < 0 || n >= LINES || !lines_[n]) return nullptr;
  return lines_[n]->c_str();
}

// Recipients and taunt blocks are settings, not lines, and survive this.
void chat_log::clear() {
  for (auto& l : lines_) l.reset();
  position_ = 0;
  wrapped_ = 0;
}

// Player 0 is refused here though get_recipient accepts it, so its entry stays 0.
void chat_log::set_recipient(int player, int flag) {
  if (player >= 1 && player <= 9) recipients_[player] = flag;
}

int chat_log::get_recipient(int player) const {
  return (player >= 0 && player <= 9) ? recipients_[player] : 0;
}

void chat_log::set_taunt_block(int player, int flag) {
  if (player >= 1 && player <= 9) taunt_blocks_[player] = flag;
}

int chat_log::get_taunt_block(int player) const {
  return (player >= 0 && player <= 9) ? taunt_blocks_[player] : 0;
}

void chat_log::release_taunt_sounds() {
  if (taunts_) taunts_->release_sounds();
}

int chat_log::attach_taunt_sounds(KVO_Sound_Driver* driver) {
  return taunts_ ? taunts_->attach_sounds(driver) : 1;
}
