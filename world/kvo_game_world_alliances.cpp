// The world's alliance update (who shares whose sight and exploration) and its game-over
// check at the end of every step.
#include "app/basegame.h"
#include "scenario/kvo_scenario.h"
#include "view/kvo_diamond_map_view.h"
#include "view/kvo_main_view.h"
#include "world/kvo_game_world.h"
#include "world/kvo_player.h"

// Rebuilds each player's masks from nothing in three passes: the player's own bits, then mutual
// allies, then links that run through a third player. The last pass reads other players'
// shared_vision, so the second has to be finished for everyone first. Bit n of visible_mask and
// bit 16 + n of explored_mask stand for player n, so player 2 starts with 4 and 1 << 18.
void KVO_Game_World::update_alliances() {
  const int32_t count = int32_t(players.size());
  for (int32_t i = 0; i < count; ++i) {
    KVO_Player* p = get_player(i);
    if (!p) continue;
    p->explored_mask = p->visible_mask = p->third_mask = 0;
    p->third_values.fill(0);
    p->shared_vision.fill(0);
    if (i < 9) p->shared_vision[size_t(i)] = 1;
    p->visible_mask |= 1u << i;
    p->explored_mask |= 1u << (16 + i);
  }
  for (int32_t i = 1; i < count; ++i) {
    KVO_Player* p = get_player(i);
    if (!p) continue;
    if (p->allied_vision == 1)
      for (int32_t j = 1; j < count && j < 9; ++j) {
        KVO_Player* q = get_player(j);
        // Both stances have to be ally, but allied_vision is asked of p alone, so p can gain q's
        // sight while q gains nothing back.
        if (j == i || !q || p->get_diplomacy(j) != STANCE_ALLY || q->get_diplomacy(i) != STANCE_ALLY) continue;
        p->shared_vision[size_t(j)] = 1;
        p->visible_mask |= 1u << j;
        p->explored_mask |= 1u << (16 + j);
      }
    if (p->attribute(183) != 0)
      for (int32_t j = 1; j < count; ++j) {
        p->visible_mask |= 1u << j;
        p->explored_mask |= 1u << (16 + j);
      }
  }
  auto flag = [&](int32_t a, int32_t b) {
    const KVO_Player* p = get_player(a);
    return p && b >= 0 && b < 9 ? p->shared_vision[size_t(b)] : 0;
  };
  for (int32_t i = 0; i < count && i < 9; ++i) {
    KVO_Player* p = get_player(i);
    if (!p) continue;
    for (int32_t b = 1; b < count && b < 9; ++b) {
      if (b == i || flag(i, b)) continue;
      // Finds each l that holds both b and i in its shared_vision while i holds neither. With 2
      // allied to 1 and 3, and allied_vision set for 2 alone, player 1 gets bit 3 in third_mask
      // and 1 << 2 in third_values[3].
      for (int32_t l = 1; l < count && l < 9; ++l)
        if (!flag(i, l) && flag(l, b) == 1 && flag(l, i) == 1) {
          p->third_mask |= 1u << b;
          p->third_values[size_t(b)] |= 1 << l;
        }
    }
  }
  // What each player sees changed: the views draw everything again.
  if (game_object) {
    if (KVO_Main_View* v = game_object->get_main_view()) v->set_redraw(2);
    if (KVO_Diamond_Map_View* d = game_object->get_diamond_map()) d->set_redraw(2);
  }
}

int KVO_Game_World::check_game_over() {
  const int32_t count = int32_t(players.size());
  int32_t won = 0, lost = 0, playing = 0;
  // 0 while nobody is found playing, 1 while each further playing player has allied_victory and is
  // a mutual ally of the first, -1 for good once one is not.
  int32_t group = 0;
  KVO_Player* first = nullptr;
  for (int32_t i = 1; i < count; ++i) {
    KVO_Player* p = get_player(i);
    if (!p) continue;
    const uint8_t s = p->check_victory();
    if (s == STATUS_WON) ++won;
    else if (s == STATUS_LOST) ++lost;
    else {
      ++playing;
      if (!first) {
        first = p;
        group = 1;
      } else if (group == 1 && !(p->allied_victory && first->get_diplomacy(i) == STANCE_ALLY &&
                                 p->get_diplomacy(first->player_number) == STANCE_ALLY)) {
        group = -1;
      }
    }
  }
  // A game ends once only allies remain unless its scenario asks to play on; a new scenario
  // information asks to end.
  const bool end_on_allies = !scenario_info || scenario_info->get_allied_victory() != 0;
  if (won > 0) {
    world_state = STATE_GAME_OVER;
    for (int32_t i = 1; i < count; ++i)
      if (KVO_Player* p = get_player(i)) p->declare_lost();
  } else if (end_on_allies && ((lost > 0 && group == 1) || playing == 0)) {
    // The loss asked for beside group == 1 keeps a game that begins with allies only from ending
    // at its first check.
    world_state = STATE_GAME_OVER;
    for (int32_t i = 1; i < count; ++i)
      if (KVO_Player* p = get_player(i)) p->declare_won();
    game_over_reason = 1;
  }
  if (world_state == STATE_GAME_OVER && campaign_position[0] >= 0 && game_object) {
    if (!game_object->select_campaign_scenario(campaign_position[0], campaign_position[1], campaign_position[2])) {
      // A position below 0 fails the test above, so later calls skip this block.
      campaign_position[0] = -1;
    } else if (KVO_Player* local = get_player(local_player); local && local->game_status == STATUS_WON) {
      game_object->complete_scenario();
    }
  }
  return world_state;
}
