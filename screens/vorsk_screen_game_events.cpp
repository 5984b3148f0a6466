// What the game's events and the application object ask of the Game Screen: a panel
// refresh, the event object, the flash of a player's colour in the status line, and the
// frame statistics lines.
#include <string>

#include "media/kvo_color_table.h"
#include "objects/kvo_static_object.h"
#include "screens/tpnl_inv.h"
#include "screens/tpnl_obj.h"
#include "screens/vorsk_screen_game.h"
#include "ui/panel_host.h"
#include "ui/pnl_msg.h"
#include "ui/pnl_txt.h"
#include "world/kvo_game_world.h"
#include "world/kvo_player.h"

void VORSK_Screen_Game::refresh_panel(int index) {
  switch (index) {
    case 0:
      if (resources) resources->set_redraw(1);
      break;
    case 1:
      if (object_panel) object_panel->set_redraw(1);
      break;
    case 2:
      refresh_command_buttons();
      break;
    default: break;
  }
}

void VORSK_Screen_Game::set_event_object(KVO_Static_Object* object, int flag) {
  event_object_id = object ? object->id : -1;
  event_object_flag = flag;
}

KVO_Static_Object* VORSK_Screen_Game::get_event_object() const {
  return event_object_id >= 0 && world ? world->get_object(event_object_id) : nullptr;
}

// ---- the flash of a player's colour ------------------------------------------------------------

namespace {

constexpr uint8_t STATUS_COLOUR = 255;

uint8_t player_colour(KVO_Game_World* world, int player) {
  KVO_Player* p = world ? world->get_player(player) : nullptr;
  return p && p->own_color ? uint8_t(p->own_color->colors[4]) : STATUS_COLOUR;
}

}  // namespace

bool VORSK_Screen_Game::player_flash_on(uint32_t elapsed) {
  return elapsed < PLAYER_FLASH_MS && (elapsed / PLAYER_FLASH_PHASE_MS) % 2 == 0;
}

void VORSK_Screen_Game::flash_player_colour(int player) {
  if (!notifications[0] || !world || !world->get_player(player)) return;
  flash_player = player;
  flash_start = ui::host::now_ms();
  flash_phase_on = -1;
  flash_text = notifications[0]->get_text();
  update_player_flash();
}

void VORSK_Screen_Game::update_player_flash() {
  pnl_msg* line = notifications[0];
  if (flash_player < 0 || !line) return;
  const uint32_t elapsed = ui::host::now_ms() - flash_start;
  // A newer text in the line ends the flash: it belongs to the text it came with.
  if (!line->get_shown() || line->get_text() != flash_text) {
    flash_player = -1;
    return;
  }
  if (elapsed >= PLAYER_FLASH_MS) {
    line->set_colour(STATUS_COLOUR);
    flash_player = -1;
    return;
  }
  const int on = player_flash_on(elapsed) ? 1 : 0;
  if (on == flash_phase_on) return;
  flash_phase_on = on;
  line->set_colour(on ? player_colour(world, flash_player) : STATUS_COLOUR);
}

// ---- frame statistics ------------------------------------------------------------------------

void VORSK_Screen_Game::show_frame_stats(const char* timing, const char* view_time) {
  if (!statistics_text) return;
  std::string text = timing ? timing : "";
  if (view_time && *view_time) text += text.empty() ? view_time : std::string("  ") + view_time;
  statistics_text->set_text(text.c_str());
}
