// Gaia: its construction, update, saved record and start hook.
#include "world/vorsk_gaia.h"

#include "app/core/compressed_stream.h"
#include "app/core/random.h"
#include "world/kvo_game_world.h"
#include "world/vorsk_world.h"

using cs = compressed_stream;

// Builds, saves and loads the nature player and moves its clock on. A new one draws a random value
// for itself; a loaded one lets the base class read its part first and then takes its own block
// field by field. The loading constructor and write must keep the same fields in the same order
// and width, or everything read after the first difference is wrong.
VORSK_Gaia::VORSK_Gaia(VORSK_World* w, KVO_Civilization* civ, int16_t number, const char* gaia_name, uint8_t civ_id)
    : VORSK_Player(w, civ, number, gaia_name, civ_id, false, true) {
  player_type = PLAYER_GAIA;
  // Whole-number arithmetic: the division drops its fraction before the scaling, so the value
  // moves in steps of 1000. A draw of 16384 gives 180, hence 1500000.
  value_d = skarn_rand() * 360 / 32767 * 1000 + 1320000;
  table_f.fill(-1.0f);
  table_g.fill(-1.0f);
}

VORSK_Gaia::VORSK_Gaia(int h, VORSK_World* w, int16_t number) : VORSK_Player(h, w, number) {
  player_type = PLAYER_GAIA;
  // Not in the record, like the groups' object lists, so a load resets it.
  flag = 0;
  timer = cs::read_f32(h);
  value_a = cs::read_i32(h);
  for (Group& g : groups) {
    g.objects.clear();
    g.value = cs::read_f32(h);
    g.first = cs::read_i32(h);
    g.second = cs::read_i32(h);
  }
  value_b = cs::read_i32(h);
  value_c = cs::read_i32(h);
  value_d = cs::read_i32(h);
  value_e = cs::read_f32(h);
  for (float& v : table_f) v = cs::read_f32(h);
  for (float& v : table_g) v = cs::read_f32(h);
  value_h = cs::read_i32(h);
  for (int32_t& v : table_i) v = cs::read_i32(h);
  value_j = cs::read_i32(h);
  value_k = cs::read_i32(h);
  cs::read(h, table_l.data(), uint32_t(table_l.size()));
  value_m = cs::read_i32(h);
  cs::read(h, table_n.data(), uint32_t(table_n.size()));
}

void VORSK_Gaia::update() {
  timer += world ? world->get_step_seconds() : 0.0f;
  // Calls KVO_Player directly, so any update of the game layer in between is passed over.
  KVO_Player::update();
}

void VORSK_Gaia::write(int h) const {
  VORSK_Player::write(h);
  cs::write_f32(h, timer);
  cs::write_i32(h, value_a);
  for (const Group& g : groups) {
    cs::write_f32(h, g.value);
    cs::write_i32(h, g.first);
    cs::write_i32(h, g.second);
  }
  cs::write_i32(h, value_b);
  cs::write_i32(h, value_c);
  cs::write_i32(h, value_d);
  cs::write_f32(h, value_e);
  for (float v : table_f) cs::write_f32(h, v);
  for (float v : table_g) cs::write_f32(h, v);
  cs::write_i32(h, value_h);
  for (int32_t v : table_i) cs::write_i32(h, v);
  cs::write_i32(h, value_j);
  cs::write_i32(h, value_k);
  cs::write(h, table_l.data(), uint32_t(table_l.size()));
  cs::write_i32(h, value_m);
  cs::write(h, table_n.data(), uint32_t(table_n.size()));
}

void VORSK_Gaia::place_start_objects() {
  // Sets nothing down; first and the object lists keep what they hold.
  for (Group& g : groups) {
    g.value = 0;
    g.second = 0;
  }
}
