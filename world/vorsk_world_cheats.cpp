// Cheats, carried out by the world on every machine when the game allows them, and the
// end-of-game score report the world hands once per game to the lobby.
#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "app/core/field_bytes.h"
#include "app/vorsk_game.h"
#include "comm/kvo_comm_handler.h"
#include "comm/kvo_command.h"
#include "comm/kvo_lobby_link.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "objects/vorsk_notices.h"
#include "scenario/kvo_scenario.h"
#include "world/kvo_victory_conditions.h"
#include "world/vorsk_player.h"
#include "world/vorsk_player_history.h"
#include "world/vorsk_world.h"

namespace {
// Turns a cheat number from 100 to 123 into its effect on the world, and packs the results of a
// game into one fixed-size block for the lobby. send_cheat only passes the local player's request
// to the command object; run_cheat is the part that changes the game. The report goes out at most
// once while score_sent stays 1. Its block is filled by byte offset from the settings, the comm
// handler and the players' score records, with one record per slot.
constexpr int32_t FIRST_CHEAT = 100, LAST_CHEAT = 123;

// Every living object of the player that is not of class 21 or 28 loses its hit points.
void clear_living_objects(KVO_Player& p) {
  if (!p.objects) return;
  std::vector<KVO_Static_Object*> doomed;
  for (KVO_Static_Object* o : p.objects->listed())
    if (o->state < 3 && o->master && o->master->unit_class != 21 && o->master->unit_class != 28) doomed.push_back(o);
  // The victims are gathered first, so the walk over the player's object list has ended before any
  // of them loses its hit points.
  for (KVO_Static_Object* o : doomed) o->clear_hit_points();
}

// One object of the prototype near the player's view: the view tile first, then 24 offsets.
void place_near_view(VORSK_World& w, KVO_Player& p, int16_t id, int16_t second_radius_id) {
  KVO_Master_Static_Object* m = p.get_master(id);
  if (!m) return;
  const KVO_Master_Static_Object* second = second_radius_id >= 0 ? p.get_master(second_radius_id) : m;
  if (!second) second = m;
  auto free_at = [&](float x, float y) {
    Placement_Query q;
    q.player = &p;
    q.x = x;
    q.y = y;
    return m->check_placement(q) == PLACE_FREE;
  };
  const float x = p.view_x, y = p.view_y;
  if (free_at(x, y)) {
    p.make_object(id, x, y, 0);
    return;
  }
  // Nearer spots come first: the four sides, the four corners, then the sixteen tiles two steps
  // out. The first free one is used, and when none is free nothing is made.
  static constexpr int8_t offsets[24][2] = {{-1, 0},  {0, -1}, {1, 0},  {0, 1},   {-1, -1}, {1, -1}, {-1, 1}, {1, 1},
                                            {-2, -1}, {2, -1}, {-2, 0}, {2, 0},   {-2, 1},  {2, 1},  {0, -2}, {-1, -2},
                                            {1, -2},  {-2, -2}, {2, -2}, {0, 2},  {-1, 2},  {1, 2},  {-2, 2}, {2, 2}};
  // The half-tile shift drops out when the placed prototype has radius 1 or the second one has
  // radius 2. With view x 10 and offset -1, a radius of 0.5 for both tries 9.5, and a radius of 1
  // tries 9.
  const float half_x = m->x_radius != 1.0f && second->x_radius != 2.0f ? 0.5f : 0.0f;
  const float half_y = m->y_radius != 1.0f && second->y_radius != 2.0f ? 0.5f : 0.0f;
  for (const auto& d : offsets) {
    const float cx = x + float(d[0]) + half_x, cy = y + float(d[1]) + half_y;
    if (free_at(cx, cy)) {
      p.make_object(id, cx, cy, 0);
      return;
    }
  }
  (void)w;
}
}  // namespace

void VORSK_World::send_cheat(int32_t cheat) {
  if (auto* c = dynamic_cast<VORSK_Command*>(command)) c->send_cheat(local_player, cheat);
}

void VORSK_World::run_cheat(int32_t player, int32_t cheat) {
  basegame* g = game_object;
  // Numbers outside the range and games with cheats off end here, before any effect. The player
  // looked up next may be null, so each case that uses it tests it.
  if (!g || !g->get_cheats_enabled() || cheat < FIRST_CHEAT || cheat > LAST_CHEAT) return;
  KVO_Player* p = get_player(player);
  const bool single = !g->is_multiplayer();
  const int32_t n = int32_t(players.size());
  switch (cheat) {
    case 100:
      if (!single) return;
      if (KVO_Player* local = get_player(local_player)) local->clear_selection();
      if (g->interface_mode == 6 && g->interface_sub_value == 1) g->set_interface_mode(0, 0);
      g->set_player(0);
      return;
    case 101: case 102: case 103: case 104: {
      // Cheats 101 to 104 give 1000 of resources 1, 0, 3 and 2 in that order, so 102 raises
      // resource 0.
      static constexpr int16_t resource[4] = {1, 0, 3, 2};
      if (p) p->add_attribute(resource[cheat - 101], 1000.0f, 0);
      return;
    }
    case 105:
      // The loop starts at 1, so player 0 keeps its objects, as does the player who cheats.
      for (int32_t i = 1; i < n; ++i)
        if (i != player && players[size_t(i)]) clear_living_objects(*players[size_t(i)]);
      return;
    case 114:
      if (!p) return;
      p->declare_winner();
      game_over_reason = 104;
      return;
    case 117:
      if (!single) return;
      set_map_visible(get_map_visible() ? 0 : 1);
      vorsk_redraw_views(1);
      return;
    case 118:
      if (!single) return;
      set_map_fog(get_map_fog() ? 0 : 1);
      vorsk_redraw_views(0);
      return;
    case 119:
      if (auto* c = dynamic_cast<VORSK_Command*>(command)) c->send_game_value(g->get_game_value() == 0.0f ? 1 : 0);
      return;
    case 122:
      if (p) place_near_view(*this, *p, 1314, -1);
      return;
    case 123:
      if (p) place_near_view(*this, *p, 1204, 1420);
      return;
    default:
      if (cheat >= 106 && cheat <= 113) {
        // 106 to 113 name players 1 to 8: 108 strikes player 3. Naming oneself or a number past
        // the player list does nothing.
        const int32_t target = cheat - 105;
        if (target != player && target < n && players[size_t(target)]) clear_living_objects(*players[size_t(target)]);
      }
      return;   // 115, 116, 120 and 121 do nothing
  }
}

// ---- the lobby score report ------------------------------------------------------------------

namespace {
uint8_t result_code(uint8_t reason) {
  switch (reason) {
    case 0: return 0;
    case 1: return 1;
    case 2: return 6;
    case 100: return 2;
    case 101: return 3;
    case 102: return 4;
    case 103: return 5;
    case 104: return 7;
    default: return 8;
  }
}

void put_text(uint8_t* at, const std::string& text, size_t field) {
  // field counts the closing zero and must be at least 1. A 40-character name in a field of 33
  // keeps 32 characters.
  const size_t n = std::min(text.size(), field - 1);
  std::memcpy(at, text.data(), n);
  at[n] = 0;
}
}  // namespace

std::array<uint8_t, VORSK_World::SCORE_BLOCK_SIZE> VORSK_World::build_lobby_score_block() {
  // Zeroed first, so the gaps between fields and the records of slots without a player go out as
  // zeros.
  std::array<uint8_t, SCORE_BLOCK_SIZE> b{};
  auto* g = dynamic_cast<VORSK_Game*>(game_object);
  const VORSK_Game_Settings* gs = g ? &g->game_settings : nullptr;
  KVO_Comm_Handler* handler = command ? command->comm_handler() : nullptr;
  if (scenario_info) put_text(&b[0], scenario_info->get_file_name(), 33);
  uint8_t computers = 0;
  for (size_t i = 1; i < players.size(); ++i)
    if (players[i] && players[i]->is_computer_player()) ++computers;
  b[33] = computers;
  store_le32(&b[34], time / 1000);
  b[38] = uint8_t(g ? g->get_cheats_enabled() : 0);
  b[39] = result_code(game_over_reason);
  store_le32(&b[48], std::bit_cast<uint32_t>(g ? g->get_game_value() : 0.0f));
  if (gs) {
    b[52] = uint8_t(gs->get_map_size());
    b[53] = uint8_t(gs->get_map_type());
    store_le16(&b[54], uint16_t(gs->get_population_cap()));
    b[56] = uint8_t(gs->get_victory_type());
    b[57] = uint8_t(gs->get_starting_tech_level());
    b[58] = uint8_t(gs->get_starting_resources());
    b[59] = uint8_t(gs->get_no_civ_bonuses());
    b[60] = uint8_t(gs->get_separate_allies());
    b[61] = uint8_t(gs->get_reveal_map());
    b[62] = uint8_t(gs->is_death_match());
    b[63] = uint8_t(gs->is_terminate_the_commander());
    b[64] = gs->option_byte_f;
  }
  if (g) {
    b[65] = uint8_t(g->get_teams_locked());
    b[66] = uint8_t(g->get_speed_locked());
  }
  // Goes from slot to player number to player. Without a game it gives null for every slot, so no
  // slot record is written then.
  auto controlled = [&](int slot) -> VORSK_Player* {
    if (!g) return nullptr;
    const int n = g->get_slot_player(slot);
    return n >= 1 ? dynamic_cast<VORSK_Player*>(get_player(n)) : nullptr;
  };
  auto score_of = [](const KVO_Player* p) { return p && p->victory ? p->victory->score_total : 0; };
  for (int slot = 1; slot <= 8; ++slot) {
    VORSK_Player* p = controlled(slot);
    if (!p) continue;
    // Records start at byte 67 and are 228 long: slot 8 begins at 67 + 7 * 228 = 1663 and ends at
    // 1890, which leaves byte 1891 for the local player's number.
    uint8_t* r = &b[67 + size_t(slot - 1) * SCORE_SLOT_SIZE];
    const KVO_Victory_Conditions* v = p->victory.get();
    auto entry = [&](int id) { return v ? v->get_score_value_by_id(id) : 0; };
    auto total = [&](int c) { return v ? v->get_score_by_category(c) : 0; };
    const bool won = p->game_status == STATUS_WON;
    if (handler && slot < KVO_Comm_Handler::SLOTS) {
      // A status of 5 is replaced in the handler itself, by 1 for a win and 0 otherwise. This must
      // come before the status is stored at r + 41, and it means that building the block changes
      // the handler.
      if (handler->vote_status[size_t(slot)] == 5) handler->vote_status[size_t(slot)] = won ? 1 : 0;
    }
    // A game without a session names its players only in the world.
    const std::string comm_name = handler && slot < KVO_Comm_Handler::SLOTS ? handler->name[size_t(slot)] : "";
    put_text(r, comm_name.empty() ? p->name : comm_name, 16);
    store_le16(r + 16, uint16_t(score_of(p)));
    for (int other = 1; other <= 8; ++other) store_le16(r + 18 + size_t(other - 1) * 2, uint16_t(score_of(controlled(other))));
    r[34] = won ? 1 : 0;
    r[35] = uint8_t(gs ? gs->get_slot_civilization(slot) : p->civilization());
    r[36] = uint8_t(gs ? gs->get_slot_color(slot) : 0);
    const uint8_t team = teams[size_t(slot - 1)];
    r[37] = team;
    uint8_t same = 0;
    for (int other = 1; other <= 8; ++other)
      if (other != slot && teams[size_t(other - 1)] == team) ++same;
    r[38] = same;
    r[39] = 255;
    r[40] = uint8_t(leads_team(p->player_number));
    store_le32(r + 41, uint32_t(handler && slot < KVO_Comm_Handler::SLOTS ? handler->vote_status[size_t(slot)] : 0));
    store_le16(r + 45, uint16_t(total(0)));
    static constexpr int first_entries[23] = {0, 31, 88, 1, 80, 89, 10, 49, 50, 51, 52, 53, 54, 55, 56, 64, 65, 66, 67, 68, 69, 70, 71};
    // The table's order is the layout: ids 0, 31 and 88 land at r + 47, r + 49 and r + 51. Moving
    // an id moves its field in the record.
    for (size_t i = 0; i < 23; ++i) store_le16(r + 47 + i * 2, uint16_t(entry(first_entries[i])));
    store_le16(r + 93, uint16_t(total(1)));
    for (size_t i = 0; i < 4; ++i) store_le32(r + 95 + i * 4, uint32_t(entry(84 + int(i))));
    static constexpr int third_entries[12] = {91, 32, 28, 27, 33, 34, 35, 36, 37, 38, 39, 40};
    for (size_t i = 0; i < 12; ++i) store_le16(r + 111 + i * 2, uint16_t(entry(third_entries[i])));
    store_le16(r + 135, uint16_t(total(3)));
    for (uint8_t kind = 0; kind < 3; ++kind) {
      const VORSK_History_Event* e = p->history ? p->history->find_event(kind) : nullptr;
      // An event the history does not hold is sent as all ones, which keeps it apart from one in
      // the first second, sent as 0.
      store_le32(r + 137 + size_t(kind) * 4, e ? e->world_time / 1000 : uint32_t(-1));
    }
    r[149] = uint8_t(entry(7));
    r[150] = uint8_t(entry(17));
    const int techs = p->tech_tree.count_technologies();
    // A whole percentage, rounded down: 30 of 120 gives 25. A count of 0 is caught first, as it
    // would divide by zero.
    r[151] = uint8_t(techs > 0 ? entry(17) * 100 / techs : 0);
    store_le16(r + 152, uint16_t(total(5)));
    r[154] = uint8_t(entry(83));
    r[155] = uint8_t(entry(81));
    r[156] = uint8_t(entry(13));
    store_le16(r + 157, uint16_t(entry(5)));
  }
  const int local = handler ? handler->get_my_player_number() : 1;
  // Numbers go out from 0, so a game without a comm handler, taken as player 1, sends 0.
  b[1891] = uint8_t(local - 1);
  return b;
}

void VORSK_World::send_lobby_score_info() {
  if (score_sent == 1 || !lobby_link || lobby_link->protocol_version < 7) return;
  // Set only once a link of protocol 7 or later is there, so a call made before that leaves the
  // report still to be sent.
  score_sent = 1;
  const std::array<uint8_t, SCORE_BLOCK_SIZE> block = build_lobby_score_block();
  lobby_link->SendGameOptions(block.data(), block.size());
}
