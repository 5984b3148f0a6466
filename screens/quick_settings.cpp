// Settings shared by the Main Menu and the Config Dialog.
#include "screens/quick_settings.h"

#include "app/core/chat_log.h"
#include "app/core/program_info.h"
#include "app/core/registry_key.h"
#include "app/vorsk_game.h"
#include "media/vorsk_taunt_player.h"

// Switches music only when the slider crosses position 99, so moves on one side change nothing;
// coming back on at 40 stores a volume of 4000 before setup_music runs.
void music_on_off_at(VORSK_Game* g, int p) {
  if (!g || !g->prog_info) return;
  program_info* pi = g->prog_info;
  if (p < 99 && !pi->music) {
    pi->music = 1;
    if (g->registry) g->registry->write_int(1, "Music Volume", p * 100);
    g->setup_music();
  } else if (p >= 99 && pi->music) {
    pi->music = 0;
    g->close_music();
  }
}

// Also null when the log's player is of another type.
VORSK_Taunt_Player* taunt_player() {
  return the_chat_log ? dynamic_cast<VORSK_Taunt_Player*>(the_chat_log->get_taunt_player()) : nullptr;
}
