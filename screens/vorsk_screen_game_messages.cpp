// The Game Screen's trigger messages: scenario texts in the three trigger panels, timed or
// kept until cleared, in the colour of their leading tag.
#include "view/vorsk_main_view.h"
#include "screens/game_messages.h"
#include "screens/vorsk_screen_game.h"
#include "ui/panel_host.h"
#include "ui/pnl_msg.h"

using namespace ui;

void VORSK_Screen_Game::show_trigger_message(const char* text, int, int seconds, int index, const char* sound) {
  if (index < 0 || index >= TRIGGER_LINES || !trigger_messages[size_t(index)]) return;
  pnl_msg* line = trigger_messages[size_t(index)];
  if (!text || !*text) {
    clear_trigger_message(index);
    return;
  }
  const game_messages::Tagged_Line tagged = game_messages::parse_trigger_tag(text);
  int w = 0, h = 0;
  Font_Ref f = host::get_font(11, &w, &h);
  if (seconds >= 1)
    line->show_message(3, tagged.text.c_str(), tagged.colour, 0, f, w, h, seconds * 1000, sound, 2);
  else
    line->show_message(0, tagged.text.c_str(), tagged.colour, 0, f, w, h, -1, sound, 2);
}

void VORSK_Screen_Game::clear_trigger_message(int index) {
  if (index < 0 || index >= TRIGGER_LINES || !trigger_messages[size_t(index)]) return;
  trigger_messages[size_t(index)]->show_message(0, "", 255, 0, nullptr, 0, 0, -1, nullptr, -1);
}
