// The Game Screen's seams: the application and the world as they are today.
#include "screens/game_screen_seams.h"

#include "app/core/text_table.h"
#include "app/vorsk_game.h"
#include "objects/kvo_static_object.h"
#include "ui/render_area.h"
#include "world/kvo_game_world.h"
#include "world/kvo_player.h"

namespace game_seam {

// Answers questions about the running application, its world and a player's selection, and sets up
// placeholder panels. The queries fetch the application object anew on each call and fall back to
// a fixed value when there is none, so callers need no check of their own. The two loaders are
// replaceable function objects that start out with the normal loading functions.
std::function<KVO_Shape*(const char* name, int id)> load_shape = ui::shape_load;
std::function<text_table*(const char* name, uint32_t id)> load_table = load_text_table;

int game_mode() { return the_vorsk_game() ? the_vorsk_game()->game_mode : 0; }
bool single_player() { return the_vorsk_game() && the_vorsk_game()->is_single_player(); }
bool multiplayer() { return the_vorsk_game() && the_vorsk_game()->is_multiplayer(); }
bool scenario_game() { return the_vorsk_game() && the_vorsk_game()->is_scenario_game(); }
int rollover_text_setting() { return the_vorsk_game() ? (the_vorsk_game()->rollover_text ? 1 : 0) : 1; }

uint32_t average_update_ms() {
  VORSK_Game* g = the_vorsk_game();
  if (!g) return 0;
  const uint32_t count = g->get_previous_update_count();
  // Whole milliseconds only: a total of 250 over 100 updates gives 2.
  return g->get_timing_period_total(1) / (count ? count : 1);
}

KVO_Player* local_player() { return the_vorsk_game() ? the_vorsk_game()->get_player() : nullptr; }
KVO_Game_World* world() { return the_vorsk_game() ? the_vorsk_game()->world : nullptr; }

int world_update(KVO_Game_World* w, uint32_t* step) {
  // Cleared first so that a call without a world reports no time advanced.
  if (step) *step = 0;
  if (!w) return 0;
  const uint32_t before = w->world_time();
  const int result = w->update();
  if (step) *step = w->world_time() - before;
  return result;
}

KVO_Static_Object* primary_selection(KVO_Player* p) {
  // The count is tested first, so a last_selected left set while nothing is selected is not
  // returned.
  if (!p || p->selection_count < 1) return nullptr;
  return p->last_selected ? p->last_selected : p->selection[0];
}

int selection_count(KVO_Player* p) { return p ? p->selection_count : 0; }

int View_Stand_In::setup_view(KVO_Draw_Area* area, panel* par, uint8_t c) {
  return panel::setup(area, par, 0, 0, 0, 0, c);
}

void View_Stand_In::draw() {
  if (!render_area || !clip_non_empty || !active) {
    redraw_level = 0;
    return;
  }
  begin_draw(1);
  end_draw();
}

int Hidden_Stand_In::setup_hidden(KVO_Draw_Area* area, panel* par) {
  // A failed setup is passed on as 0, and the panel is deactivated only once setup has succeeded.
  if (!panel::setup(area, par, 0, 0, 0, 0, 0)) return 0;
  set_active(0);
  return 1;
}

}  // namespace game_seam
