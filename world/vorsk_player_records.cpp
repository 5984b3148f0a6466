// The game-layer player's saved addition, written after the engine record. M is a marker
// byte 11. Layout: M, type byte; reserved block A (int, reserved int B, int, int, byte, int,
// int, int, byte, int, int); M, start value, second accumulator (float), research state; M,
// reserved int C, history; M, the two countdowns (floats); M, per player 0..8 the diplomacy
// setting and offer settings 2 and 3 (bytes), then its offer record without the real time:
// sequence, sender (bytes), world time (int32), reply, the six pair bytes, value (bytes),
// second value (int32), text length L (byte) and L bytes, state (byte); heir (int16), M; the
// expedition flags (2 x 20 bytes), M; block F (11 x 4 bytes); player flag, AI options 1 and 2
// (bytes), gate openings, pre-paid rebuilds, restricted building (int32); reserved block D
// in the order 0, 2, 3, 4, 5, 7, 1, 6, block E (9 x int32); the technology tree, M; for a
// computer player an int32 (1 when the AI's state follows) and the state; M.
#include <cstring>

#include "ai/vorsk_main_decision_ai.h"
#include "app/core/compressed_stream.h"
#include "app/core/record_io.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "world/vorsk_master_combat_object.h"
#include "world/vorsk_player.h"
#include "world/vorsk_player_history.h"
#include "world/vorsk_world.h"

using cs = compressed_stream;

namespace {
constexpr std::array<size_t, 8> BLOCK_D_ORDER{{0, 2, 3, 4, 5, 7, 1, 6}};
}

void VORSK_Player::write(int h) const {
  KVO_Player::write(h);
  write_addition(h);
}

void VORSK_Player::write_addition(int h) const {
  cs::write_u8(h, 11);
  cs::write_u8(h, player_type);
  cs::write_i32(h, reserved_a[0]);
  cs::write_i32(h, reserved_b);
  cs::write_i32(h, reserved_a[1]);
  cs::write_i32(h, reserved_a[2]);
  cs::write_u8(h, uint8_t(reserved_a[3]));
  cs::write_i32(h, reserved_a[4]);
  cs::write_i32(h, reserved_a[5]);
  cs::write_i32(h, reserved_a[6]);
  cs::write_u8(h, uint8_t(reserved_a[7]));
  cs::write_i32(h, reserved_a[8]);
  cs::write_i32(h, reserved_a[9]);
  cs::write_u8(h, 11);
  cs::write_i32(h, start_value);
  cs::write_f32(h, second_accumulator);
  research_state->write(h);
  cs::write_u8(h, 11);
  cs::write_i32(h, reserved_c);
  history->write(h);
  cs::write_u8(h, 11);
  cs::write_f32(h, monument_countdown);
  cs::write_f32(h, lumicore_countdown);
  cs::write_u8(h, 11);
  for (size_t i = 0; i < 9; ++i) {
    cs::write_u8(h, diplomacy_setting[i]);
    cs::write_u8(h, offer_setting_2[i]);
    cs::write_u8(h, offer_setting_3[i]);
    const VORSK_Offer& o = offers[i];
    cs::write_u8(h, o.sequence);
    cs::write_u8(h, o.sender);
    cs::write_u32(h, o.world_time);
    cs::write_u8(h, o.reply);
    for (uint8_t b : o.pairs) cs::write_u8(h, b);
    cs::write_u8(h, o.value);
    cs::write_i32(h, o.second_value);
    const size_t n = std::min(o.text.size(), VORSK_Offer::TEXT_SIZE - 1);
    cs::write_u8(h, uint8_t(n));
    cs::write(h, o.text.data(), uint32_t(n));
    cs::write_u8(h, o.state);
  }
  cs::write_i16(h, heir);
  cs::write_u8(h, 11);
  cs::write(h, expedition_returned.data(), 20);
  cs::write(h, expedition_taken.data(), 20);
  cs::write_u8(h, 11);
  for (int32_t v : block_f_ints) cs::write_i32(h, v);
  cs::write_i32(h, market_batch);
  cs::write_f32(h, block_f_float);
  for (int32_t v : block_f_tail) cs::write_i32(h, v);
  cs::write_u8(h, player_flag);
  cs::write_u8(h, ai_option_1);
  cs::write_u8(h, ai_option_2);
  cs::write_i32(h, gate_openings);
  cs::write_i32(h, prepaid_rebuilds);
  cs::write_i32(h, restricted_building);
  for (size_t i : BLOCK_D_ORDER) cs::write_i32(h, reserved_d[i]);
  for (int32_t v : reserved_e) cs::write_i32(h, v);
  tech_tree.write(h);
  cs::write_u8(h, 11);
  if (computer_player == 1) {
    const bool with_ai = ai && vorsk_hosts_game(world);
    cs::write_i32(h, with_ai ? 1 : 0);
    if (with_ai) ai->save(h);
  }
  cs::write_u8(h, 11);
}

void VORSK_Player::read_addition(int h) {
  (void)cs::read_u8(h);
  player_type = cs::read_u8(h);
  reserved_a[0] = cs::read_i32(h);
  reserved_b = cs::read_i32(h);
  reserved_a[1] = cs::read_i32(h);
  reserved_a[2] = cs::read_i32(h);
  reserved_a[3] = cs::read_u8(h);
  reserved_a[4] = cs::read_i32(h);
  reserved_a[5] = cs::read_i32(h);
  reserved_a[6] = cs::read_i32(h);
  reserved_a[7] = cs::read_u8(h);
  reserved_a[8] = cs::read_i32(h);
  reserved_a[9] = cs::read_i32(h);
  (void)cs::read_u8(h);
  start_value = cs::read_i32(h);
  second_accumulator = cs::read_f32(h);
  VORSK_World* w = vorsk_world();
  static const VORSK_Research_List no_research;
  research_state = std::make_unique<VORSK_Player_Research>(h, w && w->research ? *w->research : no_research, *this);
  (void)cs::read_u8(h);
  reserved_c = cs::read_i32(h);
  history = std::make_unique<VORSK_Player_History>(this, h);
  (void)cs::read_u8(h);
  monument_countdown = cs::read_f32(h);
  lumicore_countdown = cs::read_f32(h);
  (void)cs::read_u8(h);
  for (size_t i = 0; i < 9; ++i) {
    diplomacy_setting[i] = cs::read_u8(h);
    offer_setting_2[i] = cs::read_u8(h);
    offer_setting_3[i] = cs::read_u8(h);
    VORSK_Offer& o = offers[i];
    o.sequence = cs::read_u8(h);
    o.sender = cs::read_u8(h);
    o.world_time = cs::read_u32(h);
    o.reply = cs::read_u8(h);
    for (uint8_t& b : o.pairs) b = cs::read_u8(h);
    o.value = cs::read_u8(h);
    o.second_value = cs::read_i32(h);
    // The text field holds 99 characters: a longer stored text is read whole and cut there.
    const uint8_t n = cs::read_u8(h);
    char text[256] = {};
    cs::read(h, text, n);
    o.text.assign(text, std::min<size_t>(std::strlen(text), VORSK_Offer::TEXT_SIZE - 1));
    o.state = cs::read_u8(h);
  }
  heir = cs::read_i16(h);
  (void)cs::read_u8(h);
  cs::read(h, expedition_returned.data(), 20);
  cs::read(h, expedition_taken.data(), 20);
  (void)cs::read_u8(h);
  for (int32_t& v : block_f_ints) v = cs::read_i32(h);
  market_batch = cs::read_i32(h);
  block_f_float = cs::read_f32(h);
  for (int32_t& v : block_f_tail) v = cs::read_i32(h);
  player_flag = cs::read_u8(h);
  ai_option_1 = cs::read_u8(h);
  ai_option_2 = cs::read_u8(h);
  gate_openings = cs::read_i32(h);
  prepaid_rebuilds = cs::read_i32(h);
  restricted_building = cs::read_i32(h);
  for (size_t i : BLOCK_D_ORDER) reserved_d[i] = cs::read_i32(h);
  for (int32_t& v : reserved_e) v = cs::read_i32(h);
  tech_tree = VORSK_Tech_Tree(h);
  (void)cs::read_u8(h);
  if (player_type == PLAYER_COMPUTER) {
    if (cs::read_i32(h) == 1) ai = std::make_unique<VORSK_Main_Decision_AI>(player_number, name, this, h);
    computer_player = 1;
  }
  (void)cs::read_u8(h);
}

bool VORSK_Player::read_masters(int h) {
  if (player_number == 0) KVO_Player::civilization = 0;
  if (!KVO_Player::read_masters(h)) return false;
  gates.clear();
  for (KVO_Static_Object* o : objects->listed())
    if (is_gate(o)) gates.push_back(o);
  return true;
}

KVO_Master_Static_Object* VORSK_Player::read_master(KVO_Byte_Reader& in, uint8_t type_code,
                                                    const std::vector<std::unique_ptr<KVO_Master_Static_Object>>& civ) {
  const Task_List_Table* tasks = world ? &world->task_lists : nullptr;
  switch (type_code) {
    case 15: return new VORSK_Master_Static_Object(in, civ, 0, 0);
    case 70: return new VORSK_Master_Combat_Object(in, civ, 0, 0, tasks);
    case 80: return new VORSK_Master_Building_Object(in, civ, 0, 0, tasks);
    default: return KVO_Player::read_master(in, type_code, civ);
  }
}
