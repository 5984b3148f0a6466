// The game layer's executors: its dispatch, the player settings, tribute with a fee, trade,
// signals and toggles, production and building with lines of buildings, and the orders of
// the game's units and holders.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "app/basegame.h"
#include "app/vorsk_game.h"
#include "app/vorsk_game_video.h"
#include "app/vorsk_unit_pairs.h"
#include "app/core/chat_log.h"
#include "comm/kvo_comm_handler.h"
#include "comm/kvo_command.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "objects/vorsk_building_object.h"
#include "objects/vorsk_combat_object.h"
#include "objects/vorsk_notices.h"
#include "screens/vorsk_screen_status.h"
#include "ui/panel_ez.h"
#include "ui/panel_system.h"
#include "units/actions/kvo_action_list.h"
#include "units/actions/vorsk_action.h"
#include "units/groups/kvo_formation.h"
#include "units/movement/kvo_unloading.h"
#include "units/unit_ai/unit_ai_module.h"
#include "world/kvo_map.h"
#include "world/vorsk_master_combat_object.h"
#include "world/vorsk_player.h"
#include "world/vorsk_research.h"
#include "world/vorsk_world.h"

namespace {
// Null also for a player of another class, so each executor tests the result before it uses the
// game's own player methods.
VORSK_Player* vorsk(KVO_Game_World* w, int32_t n) { return w ? dynamic_cast<VORSK_Player*>(w->get_player(n)) : nullptr; }
bool alive(const KVO_Static_Object* o) { return o && o->state == KVO_Static_Object::STATE_ALIVE; }
// -1 for a missing object or master, so comparisons with a class number fail on null without a
// test of their own.
int32_t unit_class(const KVO_Static_Object* o) { return o && o->master ? o->master->unit_class : -1; }
// 0 for a missing object or master. A passed test for type 80 therefore proves that both the
// object and its master are there.
uint8_t master_type(const KVO_Static_Object* o) { return o && o->master ? o->master->type_code : 0; }
const VORSK_Master_Combat_Object* unit_master(const KVO_Master_Static_Object* m) {
  return dynamic_cast<const VORSK_Master_Combat_Object*>(m);
}
// Ids keep their places in the list even when their object is gone, so builders[0] is still the
// first one sent. Callers look each id up before use.
std::vector<int32_t> ids_at(const Command_Record_Reader& r, size_t at, int n) {
  std::vector<int32_t> ids;
  for (int i = 0; i < n; ++i) ids.push_back(r.id(at, i));
  return ids;
}
// A building that starts a unit or a research tells its unit AI what it does and for whom.
void note_producer_target(KVO_Static_Object* b, int32_t target) {
  if (UnitAIModule* ai = b->get_unit_ai()) {
    ai->set_current_action(620);
    ai->set_target(target, -1, -1.0f, -1.0f, -1.0f);
  }
}
// A null object gives null here too, as does an object that is no combat unit.
VORSK_Combat_Object* game_unit(KVO_Static_Object* o) { return dynamic_cast<VORSK_Combat_Object*>(o); }
// The building's current work blocks new production while it is of these types.
bool busy(KVO_Static_Object* o) {
  // A null object has action -1 and so is not busy.
  const int32_t t = o ? o->get_action_type() : -1;
  return t == 102 || t == 103 || t == 123 || t == 124 || t == 125;
}
// A game gone out of step ends on every machine: the local player has lost, and the player
// of the one slot that agreed at the turn (or nobody) is named in the notice.
void end_out_of_sync(KVO_Command& c, uint32_t turn) {
  auto* g = dynamic_cast<VORSK_Game*>(c.game);
  // The stop mark is set before any screen or notice is handled.
  if (g) g->out_of_sync_stop = 1;
  if (!the_panel_system.find_panel("Temp Screen")) {
    auto* s = new VORSK_Screen_Status("Temp Screen", "", "scr2", 50052, 1, 0);
    // A screen that failed to build is deleted at once, which is why the panel is looked up again
    // before it is made current.
    if (s->error) delete s;
  }
  if (the_panel_system.find_panel("Temp Screen")) the_panel_system.set_current_panel("Temp Screen", 0);
  if (g) g->destroy_dialogs(1);
  // last means something when counted is 1; it then holds the one slot that agreed at this turn.
  int counted = 0, last = -1;
  if (c.handler && c.handler->sync)
    for (int slot = 1; slot <= 8; ++slot)
      if (c.handler->count_sync_agreement(slot, turn) != 0) ++counted, last = slot;
  // Every machine keeps the game it had when the game went out of step (a replay saves nothing).
  if (c.handler && !c.handler->is_replaying()) c.handler->save_after_desync();
  // The save above comes first, so it holds the game as it stood before the local player was
  // marked as having lost.
  if (KVO_Player* p = c.world->get_player(c.world->local_player)) p->declare_lost();
  if (g) handle_game_over(*g);
  // These panels go before the current one is fetched, so the notice is not attached to a screen
  // about to be destroyed.
  for (const char* name : {"Temp Screen", "Multiplayer Wait Screen", "Status Screen"}) ui::destroy_panel(name);
  auto* current = dynamic_cast<panel_ez*>(the_panel_system.get_current_panel());
  if (!current || !c.game) return;
  // Exactly one agreeing slot can be named. With none, or with two or more, the general text is
  // shown instead.
  if (counted == 1 && c.handler) {
    char text[512] = {};
    const char* format = c.game->get_string(2413);
    const std::string& who = c.handler->name[size_t(last)];
    // The text is a format with one string; anything else is shown as it is.
    const std::string f = format ? format : "";
    // The string is used as a format just when its first percent sign is the one in %s and no
    // other follows. "%s is out" passes; "100% %s" is shown as it stands. Any other conversion
    // would make snprintf read an argument that was not passed.
    if (f.find("%s") != std::string::npos && f.find('%') == f.find("%s") && f.find('%', f.find("%s") + 2) == std::string::npos)
      std::snprintf(text, sizeof text, f.c_str(), who.c_str());
    else
      std::snprintf(text, sizeof text, "%s", f.c_str());
    current->popup_ok_dialog(text, nullptr, 450, 100, 1);
  } else {
    current->popup_ok_dialog_by_id(9800, nullptr, 450, 100, 1);
  }
}
}  // namespace

// Runs one record: the code picks the executor, and codes without a case here go to the base
// class. rec must point at length readable bytes. The executors look objects up by id again, since
// anything may have died or changed owner since the record was sent.
void VORSK_Command::execute_command(const uint8_t* rec, int32_t length) {
  const Command_Record_Reader r(std::span<const uint8_t>(rec, size_t(length)));
  switch (r.code()) {
    case KVO_CMD_PLACE_OBJECT: do_place_object(r); break;
    case VORSK_CMD_TRAIN: do_train(r); break;
    case VORSK_CMD_RESEARCH: do_research(r); break;
    case VORSK_CMD_BUILD: do_build(r); break;
    case VORSK_CMD_PLAYER_SETTING: do_player_setting(r); break;
    case VORSK_CMD_MOVE_OBJECTS:
      if (world->get_player(r.u8(2)) && r.u8(1) > 0)
        for (int32_t id : ids_at(r, 12, r.u8(1)))
          if (KVO_Static_Object* o = get_object(id)) {
            // The old group ids are dropped before the new order, so the object no longer counts
            // as part of an earlier group command.
            o->clear_command_group_ids();
            // Fractions are cut off, 12.7 becoming 12, in the same way for the request and for the
            // order itself.
            request("object.command_explore", id, -1, std::trunc(r.f32(4)), std::trunc(r.f32(8)));
            o->command_explore(std::trunc(r.f32(4)), std::trunc(r.f32(8)), 1);
          }
      break;
    case VORSK_CMD_BUILD_LINE: do_build_line(r); break;
    case VORSK_CMD_DELETE: do_delete(r); break;
    case VORSK_CMD_SET_OBJECT_POINT: do_set_object_point(r); break;
    case VORSK_CMD_TRIBUTE: do_tribute(r); break;
    case VORSK_CMD_SET_OBJECT_VALUE:
      for (int32_t id : ids_at(r, 8, r.u8(1)))
        if (KVO_Static_Object* o = get_object(id)) o->resource_type = r.i16(4);
      break;
    // The task number tells do_unit_order which of its two orders to give: 106 here, 104 for order
    // B.
    case VORSK_CMD_UNIT_ORDER_A: do_unit_order(r, 106); break;
    case VORSK_CMD_UNGARRISON: do_ungarrison(r); break;
    case VORSK_CMD_UNIT_ORDER_B: do_unit_order(r, 104); break;
    case VORSK_CMD_TOGGLE_OBJECT: do_toggle_object(r); break;
    case VORSK_CMD_SIGNAL: do_signal(r); break;
    case VORSK_CMD_UNIT_ORDER_C:
      // Runs just when the target exists, units are listed and byte 8 is 2; any other value there
      // makes the record do nothing.
      if (get_object(r.i32(4)) && r.u8(1) > 0 && r.u8(8) == 2)
        for (int32_t id : ids_at(r, 12, r.u8(1)))
          if (KVO_Static_Object* o = get_object(id)) {
            request("object.command_task", id, r.i32(4), 0, 0, 0, 135, 2);
            if (VORSK_Combat_Object* u = game_unit(o)) u->order_task_135(r.i32(4), r.u8(8));
          }
      break;
    case VORSK_CMD_GROUP_ORDER: do_group_order(r); break;
    case VORSK_CMD_PLAYER_OFFER: do_player_offer(r); break;
    case VORSK_CMD_CHANGE_QUEUE: do_change_queue(r); break;
    case VORSK_CMD_SET_PRODUCER_VALUE: do_set_producer_value(r); break;
    case VORSK_CMD_MOVE_PLAYER_MARKER: do_move_player_marker(r); break;
    case VORSK_CMD_SELL:
    case VORSK_CMD_BUY: {
      VORSK_Player* p = vorsk(world, r.u8(1));
      if (!p) break;
      // The object id serves the replay view here. The trade goes to the player named in byte 1,
      // whether or not the object still exists.
      follow_replay_view(r.i32(4), -1, -1, -1);
      if (r.code() == VORSK_CMD_SELL) p->sell_resource(r.u8(2), r.u8(3));
      else p->buy_resource(r.u8(2), r.u8(3));
      break;
    }
    case VORSK_CMD_STOP_ACTION:
      // The player is the object's present owner; the record names none.
      if (KVO_Static_Object* o = get_object(r.i32(4)); o && o->owner)
        if (VORSK_Player* p = vorsk(world, o->owner->player_number)) p->set_object_action_value(r.i32(8), o);
      break;
    case VORSK_CMD_ACTION_134: do_action_134(r); break;
    case VORSK_CMD_TRANSFORM_OBJECT: do_transform_object(r); break;
    case VORSK_CMD_GARRISON_ALL: do_garrison_all(r); break;
    case VORSK_CMD_EJECT_ALL:
      if (KVO_Static_Object* o = get_object(r.i32(4)))
        if (VORSK_Player* p = o->owner ? vorsk(world, o->owner->player_number) : nullptr) p->eject_all(o);
      break;
    // Whatever the game layer does not handle gets the raw bytes, as the base class builds its own
    // reader or checks from them.
    default: KVO_Command::execute(rec, length); break;
  }
}

// ---- players ------------------------------------------------------------------------------------------

// ---- the Game Screen ---------------------------------------------------------------------------------

void VORSK_Command::deliver_selected_object_refresh() { vorsk_refresh_selection(); }

void VORSK_Command::show_marker_status(int32_t player) {
  vorsk_marker_status(player);
  // At once: the player sees the mark while the game runs on.
  if (game) game->update_window();
}

void VORSK_Command::do_place_object(const Command_Record_Reader& r) {
  // An unknown player makes the record a no-op. No call to pay_cost stands on this path.
  if (KVO_Player* p = world->get_player(r.u8(4))) p->make_object(r.i16(2), r.f32(8), r.f32(12), r.f32(16), 1);
}

void VORSK_Command::do_tribute(const Command_Record_Reader& r) {
  KVO_Player* giver = world->get_player(r.u8(1));
  KVO_Player* receiver = world->get_player(r.u8(2));
  if (!giver || !receiver) return;
  const int16_t res = r.u8(3);
  const float requested = r.f32(4), f = r.f32(8);
  // NaN needs its own test because every comparison with it is false. It and negative requests
  // become 0, so a tribute cannot run backwards.
  float a = requested < 0 || std::isnan(requested) ? 0.0f : requested;
  float fee = a > 0 ? a * f : 0.0f;
  const float available = giver->attribute(res);
  // When the stock cannot cover amount and fee, the whole stock is used and the fee is taken from
  // it first. With 100 in stock, a rate of 0.25 and a request for 100, 125 would be needed; the
  // fee becomes 25 and the receiver gets 75.
  if (a + fee > available) {
    fee = f * available;
    a = available - fee;
  }
  // A giver in debt gives nothing rather than taking from the receiver.
  if (a < 0) a = 0, fee = 0;
  receiver->add_attribute(res, a, 0);
  // The giver loses amount and fee, the receiver gains the amount, so the fee leaves the game.
  giver->add_attribute(res, -(a + fee), 0);
  const int32_t g = r.u8(1), h = r.u8(2);
  // Running totals follow the transfer: 53 counts what was given without the fee, 175 with it, and
  // 171 what the receiver got.
  giver->add_attribute(53, a, 0);
  giver->add_attribute(175, a + fee, 0);
  // Totals per partner are attributes too. A tribute from player 2 to player 3 adds to the giver's
  // 104 and to the receiver's 157. The range tests keep the indexes within 102 to 109 and 156 to
  // 163, away from other attributes.
  if (h >= 1 && h <= 8) giver->add_attribute(int16_t(101 + h), a, 0);
  receiver->add_attribute(171, a, 0);
  if (g >= 1 && g <= 8) receiver->add_attribute(int16_t(155 + g), a, 0);
  if (game) game->notify(7, g, h, res, command_whole(a));
  // The receiver's notice carries the amount asked for, while the game's notice above carries the
  // amount really given.
  receiver->notify(g, h, 522, res, command_whole(requested), 0);
}

void VORSK_Command::do_player_setting(const Command_Record_Reader& r) {
  const int32_t n = r.i16(2);
  // May be null, and for some sub-codes byte 2 is no player number at all, so each case that needs
  // the player tests it.
  VORSK_Player* p = vorsk(world, n);
  const bool over = world->world_state == KVO_Game_World::STATE_GAME_OVER;
  switch (r.u8(1)) {
    case VORSK_SET_DIPLOMACY: {
      if (over || !p) return;
      const int32_t other = r.i16(4);
      const int stance = command_whole(r.f32(8));
      // The record's stance is mapped to the stored setting: 0 to 4, 1 to 3 and 3 to 2. Any other
      // stance yields 0, which the next line rejects together with player numbers outside 0 to 8.
      const uint8_t value = stance == 0 ? 4 : stance == 1 ? 3 : stance == 3 ? 2 : 0;
      if (!value || other < 0 || other >= 9) return;
      // Repeating the present setting gives no notice and no new alliances, though the request to
      // update the teams still goes out.
      if (p->diplomacy_setting[size_t(other)] != value) {
        p->set_diplomacy_setting(other, value);
        if (game) game->notify(8, n, other, r.i32(12), 0);
        world->update_alliances();
      }
      request("world.update_teams", -1);
      return;
    }
    case VORSK_SET_GAME_SPEED:
      // The speed is kept in the world and also handed to the game object; the world's copy is set
      // even when there is no game object.
      world->game_speed = r.f32(8);
      if (game) game->set_game_speed(r.f32(8));
      return;
    case VORSK_SET_RESOURCE:
      if (p) p->add_attribute(r.i16(4), r.f32(8), 0);
      return;
    case VORSK_SET_GAME_VALUE:
      if (game && game->get_cheats_enabled()) game->game_value_setting = r.i16(2);
      return;
    case VORSK_SET_ALLIED_VICTORY:
      if (over || !p) return;
      p->allied_victory = uint8_t(r.i16(4));
      request("world.update_teams", -1);
      return;
    case VORSK_SET_CHEAT:
      // The record names the player the cheat acts for; that it is the sending peer's own
      // player is for the session layer to check before the command is executed.
      if (!p) return;
      // The request is made for any existing player, but run_cheat needs the game's own world
      // class and cheats enabled.
      request("world.apply_cheat", -1, -1, 0, 0, 0, n, r.u8(4));
      if (auto* w = dynamic_cast<VORSK_World*>(world); w && game && game->get_cheats_enabled()) w->run_cheat(n, r.i16(4));
      return;
    case VORSK_SET_OUT_OF_SYNC_END: end_out_of_sync(*this, uint32_t(r.i32(12))); return;
    case VORSK_SET_PLAYER_FLAG:
      if (p) p->player_flag = r.u8(4);
      return;
    case VORSK_SET_REVEAL_ENEMIES:
      if (!p) return;
      // Ends the hold that send_reveal_enemies placed, with the same attribute and amount, before
      // the reveal itself is carried out.
      p->remove_reserved_amount(3, 400);
      p->reveal_enemies();
      return;
    case VORSK_SET_AI_OPTION:
      // Options 1 and 2 are the unit AI's; 3 to 5 the engine's computer-player options
      // (its two percentages and its flag).
      if (!p) return;
      switch (r.i16(4)) {
        case 1: p->ai_option_1 = r.u8(12); break;
        case 2: p->ai_option_2 = r.u8(12); break;
        case 3: p->ai_percentages[0] = r.u8(12); break;
        case 4: p->ai_percentages[1] = r.u8(12); break;
        case 5: p->ai_flag = r.u8(12); break;
        default: break;
      }
      return;
    case VORSK_SET_BUY_REBUILDS:
      // The count is read as signed 16 bits, and the player object decides what can really be
      // bought.
      if (p) p->buy_prepaid_rebuilds(r.i16(4));
      return;
    case VORSK_SET_REFUND_REBUILDS:
      if (p) p->refund_prepaid_rebuilds(r.i16(4));
      return;
    default: return;   // 3, 7, 12 and others: no effect
  }
}

void VORSK_Command::do_delete(const Command_Record_Reader& r) {
  KVO_Static_Object* o = get_object(r.i32(4));
  // Four things stop a deletion: no object, no owner, a type code below 70, or an owner other than
  // the one written at sending. A missing master counts as type 0 and so falls under the third.
  if (!o || !o->owner || master_type(o) < 70 || r.i32(8) != o->owner->player_number) return;
  o->kill();
}

void VORSK_Command::do_toggle_object(const Command_Record_Reader& r) {
  KVO_Static_Object* o = get_object(r.i32(4));
  // Type 80 alone has this toggle; everything else is ignored.
  if (!o || master_type(o) != 80) return;
  o->garrison_flag = o->garrison_flag ? 0 : 1;
  int32_t pan = 0, volume = -10000;
  // The flag has already been switched, so 43 belongs to switching on and 44 to switching off. An
  // object whose sound has no position, or is quieter than -2999, stays silent.
  if (game && o->get_sound_pan_volume(pan, volume) && volume >= -2999) game->play_sound(o->garrison_flag ? 43 : 44, pan, volume);
  // The panel needs redrawing just on the machine whose local player owns the object and has it
  // selected.
  if (o->selected && o->owner && o->owner->player_number == world->local_player)
    refresh_selected_object();
}

void VORSK_Command::do_signal(const Command_Record_Reader& r) {
  // Used for the confirming sound on the signaller's own machine; who receives the signal is read
  // from the marks below.
  const int32_t signaller = r.u8(28);
  if (signaller == world->local_player && game) game->play_sound(24, 0, 0);
  KVO_Static_Object* o = get_object(r.i32(4));
  // Starts at 1, so player 0 gets no flare. The mark for player i is byte 8 + i, as send_signal
  // wrote it.
  for (int i = 1; i < int(world->players.size()) && i <= 8; ++i) {
    if (!r.u8(8 + size_t(i))) continue;
    KVO_Player* p = world->get_player(i);
    if (!p) continue;
    // The flare is made for each marked player on every machine that runs the record. Sound and
    // display come after it and depend on local settings, which must not decide which objects
    // exist. If the object has gone, the position in the record is used.
    KVO_Static_Object* flare = p->make_object(274, o ? o->x : r.f32(20), o ? o->y : r.f32(24), 0, 0);
    if (flare && i == world->local_player) {
      // A signaller whose signals the player blocked shows nothing.
      if (!the_chat_log || !the_chat_log->get_taunt_block(r.u8(29))) {
        if (game) game->play_sound(17, 0, 0);
        vorsk_signal_object(flare, 1);
      }
    }
  }
}

void VORSK_Command::do_player_offer(const Command_Record_Reader& r) {
  // A record with a nonzero byte 4 is dropped, as are offers that arrive after the game is over.
  if (world->world_state == KVO_Game_World::STATE_GAME_OVER || r.u8(4)) return;
  VORSK_Player* p = vorsk(world, r.u8(1));
  if (!p) return;
  // The text is read inside the record only.
  const std::string text = r.text(14, KVO_CMD_MAX_OFFER_TEXT);
  p->receive_offer(r.u8(2), r.u8(3), r.u8(5), r.u8(6), r.u8(7), r.u8(8), r.u8(9), r.i16(10), text.c_str());
}

void VORSK_Command::do_move_player_marker(const Command_Record_Reader& r) {
  KVO_Static_Object* o = get_object(r.i32(4));
  VORSK_Player* p = o && o->owner ? vorsk(world, o->owner->player_number) : nullptr;
  if (!p) return;
  auto& m = p->marker_a;
  // Each player has one marker object. An id of 0 means it has yet to be made; afterwards the same
  // object is moved instead of adding another.
  if (m.object_id != 0) {
    if (KVO_Static_Object* marker = get_object(m.object_id)) marker->set_position(o->x, o->y, o->z);
  } else if (KVO_Static_Object* made = p->make_object(162, o->x, o->y, o->z, 0)) {
    m.object_id = made->id;
  } else {
    // The marker could not be made, so the stored position is left as it was.
    return;
  }
  m.x = o->x, m.y = o->y, m.z = o->z;
}

// ---- production -----------------------------------------------------------------------------------

void VORSK_Command::do_train(const Command_Record_Reader& r) {
  const int32_t b_id = r.i32(4), m = r.i16(10);
  follow_replay_view(b_id, -1, -1, -1);
  VORSK_Player* p = vorsk(world, r.u8(8));
  // send_train reserved this cost, so it is released before any test below can end the order;
  // otherwise a refused order would keep it held. The player is the one in the record, who may no
  // longer own the building.
  if (p) p->release_reserved_cost(m, false);
  KVO_Static_Object* b = get_object(b_id);
  if (!b) return;
  // Cleared before the tests for the same reason: a refused order must not leave the building
  // waiting.
  set_waiting_for_command(b_id, 0);
  // From here on the building's present owner counts, not the player in the record.
  VORSK_Player* owner = b->owner ? vorsk(world, b->owner->player_number) : nullptr;
  const auto* entry = owner ? unit_master(owner->get_master(m)) : nullptr;
  // The order of the tests matters: master_type proves that b->master exists before its id is
  // read, and a non-null entry proves that there is an owner. The unit must be available to that
  // owner and made at this very kind of building.
  if (master_type(b) != 80 || !alive(b) || !entry || !entry->available || entry->maker != b->master->id || busy(b))
    return;
  request("building.add_to_production_queue", b_id, r.i32(12), 0, 0, 0, m, 1);
  if (auto* building = dynamic_cast<VORSK_Building_Object*>(b)) building->add_to_queue(int16_t(m), 1);
  note_producer_target(b, r.i32(12));
  if (owner->is_computer_player()) request("ai.note_production_building", b_id);
}

void VORSK_Command::do_research(const Command_Record_Reader& r) {
  const int32_t b_id = r.i32(4), n = r.i16(10);
  follow_replay_view(b_id, -1, -1, -1);
  VORSK_Player* p = vorsk(world, r.u8(8));
  // The true matches the reservation in send_research. As in do_train, the release and the cleared
  // flag come before anything can refuse the order.
  if (p) p->release_reserved_cost(n, true);
  KVO_Static_Object* b = get_object(b_id);
  if (!b) return;
  set_waiting_for_command(b_id, 0);
  VORSK_Player* owner = b->owner ? vorsk(world, b->owner->player_number) : nullptr;
  auto* w = dynamic_cast<VORSK_World*>(world);
  const VORSK_Research_List* list = w ? w->research_list() : nullptr;
  const VORSK_Research_Def* def = list ? list->get(n) : nullptr;
  // The research must be in state 1 for the owner and belong to this kind of building. The null
  // test of def stands before its location is read.
  if (master_type(b) != 80 || !alive(b) || !owner || owner->research_state_of(n) != 1 || !def ||
      def->location != b->master->id || busy(b))
    return;
  request("building.start_research", b_id, r.i32(12), 0, 0, 0, n);
  auto* building = dynamic_cast<VORSK_Building_Object*>(b);
  // Unlike in do_train, the unit AI is told about the target just when the start succeeded.
  if (building && building->start_research(int16_t(n), owner)) note_producer_target(b, r.i32(12));
}

void VORSK_Command::do_change_queue(const Command_Record_Reader& r) {
  KVO_Static_Object* b = get_object(r.i32(4));
  VORSK_Player* owner = b && b->owner ? vorsk(world, b->owner->player_number) : nullptr;
  const auto* entry = owner ? unit_master(owner->get_master(r.i16(8))) : nullptr;
  // alive also covers a missing building. There is no busy test as in do_train, so the queue can
  // be changed while the building works.
  if (!alive(b) || !entry || !entry->available || entry->maker != b->master->id) return;
  const int16_t q = r.i16(10);
  // Removal turns the count around: -2 in the record takes two units out, and 3 adds three.
  request(q < 1 ? "building.remove_from_production_queue" : "building.add_to_production_queue", b->id, -1, 0, 0, 0,
          r.i16(8), q < 1 ? -q : q);
  if (auto* building = dynamic_cast<VORSK_Building_Object*>(b)) {
    if (q < 1) building->remove_from_queue(r.i16(8), int16_t(-q));
    else building->add_to_queue(r.i16(8), q);
  }
}

void VORSK_Command::do_transform_object(const Command_Record_Reader& r) {
  KVO_Static_Object* o = get_object(r.i32(4));
  // Reaching class 51 proves that the object has a master, which the radii below rely on.
  if (!alive(o) || unit_class(o) != 51 || !o->owner) return;
  KVO_Player* gaia = world->get_player(0);
  KVO_Master_Static_Object* m285 = gaia ? gaia->get_master(285) : nullptr;
  if (!m285) return;
  const float sx = o->master->x_radius, sy = o->master->y_radius, tx = m285->x_radius, ty = m285->y_radius;
  // One try on each side, at the sum of both radii from the unit's centre. For a unit at 10, 10
  // with radius 0.5 and a new object of radius 1 these are (8.49, 10), (10, 11.5), (11.5, 10) and
  // (10, 8.49).
  const float tries[4][2] = {{o->x - sx - tx - 0.01f, o->y}, {o->x, o->y + sy + ty}, {o->x + sx + tx, o->y},
                             {o->x, o->y - sy - ty - 0.01f}};
  // The unit's own position is the fallback when all four sides are taken.
  float px = o->x, py = o->y;
  for (const auto& t : tries) {
    Placement_Query q;
    q.player = gaia, q.x = t[0], q.y = t[1];
    if (m285->check_placement(q) == PLACE_FREE) {
      px = t[0], py = t[1];
      break;
    }
  }
  // The new object belongs to player 0, not to the unit's owner.
  gaia->make_object(285, px, py, o->z, 0);
  request("object.change_master_unconverted", o->id, -1, 0, 0, 0, o->master->id);
  KVO_Master_Static_Object* back = o->owner->get_master(int16_t(unconvert_unit_id(o->master->id)));
  // The unit changes if its owner has the resulting master and it differs from the present one;
  // the object made above stays either way.
  if (back && back != o->master) o->change_master(back);
}

// ---- building -----------------------------------------------------------------------------------------

void VORSK_Command::do_build(const Command_Record_Reader& r) {
  const int32_t pn = r.u8(2);
  int16_t m = r.i16(12);
  VORSK_Player* p = vorsk(world, pn);
  // Ends the reservation made when the building was ordered. It comes before the tests so that
  // each refusal below leaves nothing held; the real price is paid further down.
  if (pn != 0 && p) p->release_reserved_cost(m, false);
  if (!p || m == -1 || !p->get_master(m)) return;
  int n = r.u8(1);
  const std::vector<int32_t> builders = ids_at(r, 24, n);
  // A computer player may build without builders by sending -1 as the first id. With n at 0 the
  // builder test, the result reports and the orders at the end are all skipped.
  if (p->is_computer_player() && !builders.empty() && builders[0] == -1) n = 0;
  const float x = r.f32(4), y = r.f32(8);
  if (n > 0) {
    bool any = false;
    for (int32_t id : builders)
      if (KVO_Static_Object* b = get_object(id); b && !b->is_in_formation()) any = true;
    // A computer player whose builder fell before its turn tries the building again.
    if (!any) {
      // n above 0 means the list has a first entry. In these reports -1 stands for no usable
      // builder or a building not offered, 0 for a cost that could not be paid, and other values
      // come from the placement test.
      p->report_build_result(builders[0], -1, m, x, y);
      return;
    }
  }
  KVO_Master_Static_Object* master = p->get_master(m);
  // A home building that is not offered to the player may not be added beside the one it has.
  if ((m == 109 || m == 621) && !master->available && (p->object_counts[109] >= 1 || p->object_counts[621] >= 1)) {
    if (n > 0) request("ai.report_build_result", -1, -1, 0, 0, 0, -1);
    if (n > 0) p->report_build_result(builders[0], -1, m, x, y);
    return;
  }
  // A single building is tested more strictly than a piece of a line: line_place_test leaves out
  // elevation and clearance.
  Placement_Query q;
  q.player = p, q.x = x, q.y = y, q.must_be_explored = 1, q.check_elevation = 1, q.check_objects = 1,
  q.check_flat_objects = 1, q.use_clearance = 1;
  const int32_t placed = master->check_placement(q);
  if (placed != PLACE_FREE) {
    if (n > 0) request("ai.report_build_result", -1, -1, 0, 0, 0, placed);
    if (n > 0) p->report_build_result(builders[0], placed, m, x, y);
    return;
  }
  // Payment comes after the placement test, so a blocked site costs nothing, and before the
  // building is made, so an unpaid one is not left standing.
  if (!p->pay_cost(m, 1.0f, false)) {
    if (n > 0) request("ai.report_build_result", -1, -1, 0, 0, 0, 0);
    if (n > 0) p->report_build_result(builders[0], 0, m, x, y);
    return;
  }
  KVO_Static_Object* building = p->make_object(m, x, y, 0, 0);
  if (!building) return;
  // The variant the player placed: the finished building shows it.
  if (auto* b = dynamic_cast<VORSK_Building_Object*>(building)) b->placement_variant = r.u8(20);
  follow_first_unit(builders.data(), n, building->id, -1, -1);
  // Builders are looked up again, and those in a formation are passed over. The old group ids go
  // first, then the builder is sent to the new building.
  for (int i = 0; i < n; ++i)
    if (KVO_Static_Object* b = get_object(builders[size_t(i)]); b && !b->is_in_formation()) {
      b->clear_command_group_ids();
      request("object.act_on_target", b->id, building->id, x, y);
      b->act_on_target(building, x, y, 0);
    }
}

// Lines work in whole tiles while placement works on points, so the centre is tested: tile 7
// becomes 7.5. An unknown master counts as blocked.
bool VORSK_Command::line_place_test(Line& line, int32_t x, int32_t y) {
  KVO_Master_Static_Object* m = line.player->get_master(line.master);
  if (!m) return false;
  Placement_Query q;
  q.player = line.player, q.x = float(x) + 0.5f, q.y = float(y) + 0.5f, q.must_be_explored = 1, q.check_objects = 1,
  q.check_flat_objects = 1;
  ++line.tested;
  return m->check_placement(q) == PLACE_FREE;
}

// Each piece is paid for on its own. When the money runs out the flag ends the line, and the
// pieces already made stay.
KVO_Static_Object* VORSK_Command::line_make(Line& line, int32_t x, int32_t y) {
  if (!line.player->pay_cost(line.master, 1.0f, false)) {
    line.out_of_resources = true;
    return nullptr;
  }
  return line.player->make_object(line.master, float(x) + 0.5f, float(y) + 0.5f, 0, 0);
}

bool VORSK_Command::tile_has_class(int32_t x, int32_t y, int32_t cls) {
  int32_t count = 0;
  // The count is required by the call but not used; what matters is whether an object was found.
  return world->find_object_on_tile(-1, cls, x, y, count, 0) != -1;
}

// Walks from one end to the other, placing a piece on each free tile, then tries to close small
// gaps beyond the ends. Pieces are added to line.built, which the segments of one command share.
void VORSK_Command::place_line_segment(Line& line, int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool extend_start,
                                       bool extend_end, bool single) {
  // The step is -1, 0 or 1 on each axis, so (2, 3) to (5, 3) steps by (1, 0) over four tiles. The
  // segment must be level, upright or an exact diagonal. On any other slope x and y would not
  // reach the end together and the loop would not stop.
  const int32_t sx = x2 > x1 ? 1 : x2 < x1 ? -1 : 0, sy = y2 > y1 ? 1 : y2 < y1 ? -1 : 0;
  for (int32_t x = x1, y = y1;; x += sx, y += sy) {
    // A blocked tile is skipped and the line goes on behind it.
    if (line_place_test(line, x, y)) {
      KVO_Static_Object* b = line_make(line, x, y);
      if (line.out_of_resources) break;
      if (b) line.built.push_back(b);
    }
    if (x == x2 && y == y2) break;
  }
  // Computer players get just the tiles they asked for. Nothing is extended either when the money
  // ran out or nothing was built.
  if (line.player->is_computer_player() || line.out_of_resources || line.built.empty()) return;
  int32_t n = 0;
  // The start is extended against the direction of travel and its pieces go to the front, so
  // line.built stays in order from one end to the other.
  if (extend_start && can_extend_line(line, x1, y1, -sx, -sy, n)) place_line_extension(line, x1, y1, -sx, -sy, n, true);
  if (extend_end && can_extend_line(line, x2, y2, sx, sy, n)) place_line_extension(line, x2, y2, sx, sy, n, false);
  if (single) {
    // A single tile has no direction of its own, so one is taken from its neighbours. If exactly
    // one of the eight holds a class 6 object, the line goes on away from it: a neighbour at x1 -
    // 1 leads to an extension towards x1 + 1. Two or more neighbours give no clear direction, so
    // the search stops at the second.
    static constexpr int32_t dx[8] = {1, 1, 0, -1, -1, -1, 0, 1}, dy[8] = {0, -1, -1, -1, 0, 1, 1, 1};
    int found = 0, which = -1;
    for (int i = 0; i < 8 && found < 2; ++i)
      if (tile_has_class(x1 - dx[i], y1 - dy[i], 6)) ++found, which = i;
    if (found == 1 && can_extend_line(line, x1, y1, dx[which], dy[which], n))
      place_line_extension(line, x1, y1, dx[which], dy[which], n, false);
  }
}

// Decides whether one or two more pieces would close the gap between (x, y) and something solid,
// and leaves their number in n. Nothing is placed here. n has meaning just when the result is
// true, since a failed search may leave it at 1 or 2.
bool VORSK_Command::can_extend_line(Line& line, int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t& n) {
  n = 0;
  // The end tile must itself hold a class 6 object; if its own piece was blocked there is nothing
  // to extend from.
  if (!tile_has_class(x, y, 6) || (dx == 0 && dy == 0)) return false;
  KVO_Map* map = world->map.get();
  if (!map) return false;
  x += dx, y += dy;
  for (int32_t i = 0;; ++i) {
    if (!line_place_test(line, x, y)) return false;
    // The map edge is tested after each axis moves and before the tile is fetched. Reaching the
    // edge counts as closing the gap.
    x += dx;
    n = i + 1;
    if (x == -1 || x == map->width) return true;
    y += dy;
    if (y == -1 || y == map->height) return true;
    const KVO_Tile* t = map->get_tile(x, y);
    // Terrain 1 or an object of class 6, 31 or 8 ends the gap. If it is found right behind the
    // first free tile n is 1, behind the second n is 2.
    if ((t && t->terrain == 1) || tile_has_class(x, y, 6) || tile_has_class(x, y, 31) || tile_has_class(x, y, 8))
      return true;
    // Two free tiles with nothing behind them: the gap is too wide, so the line stays as drawn.
    if (i >= 1) return false;
  }
}

// Places the n pieces that can_extend_line counted, starting one tile beyond (x, y). Each tile is
// tested again, because pieces placed meanwhile may have changed the ground. On a failure the
// pieces made so far remain.
bool VORSK_Command::place_line_extension(Line& line, int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t n,
                                         bool front) {
  x += dx, y += dy;
  for (int32_t i = 0; i < n; ++i, x += dx, y += dy) {
    if (!line_place_test(line, x, y)) return false;
    KVO_Static_Object* b = line_make(line, x, y);
    if (!b) return false;
    if (front) line.built.insert(line.built.begin(), b);
    else line.built.push_back(b);
  }
  return true;
}

void VORSK_Command::do_build_line(const Command_Record_Reader& r) {
  const int n = r.u8(1);
  std::vector<int32_t> builders = ids_at(r, 16, n);
  const int32_t x1 = r.u8(3), y1 = r.u8(4), x2 = r.u8(5), y2 = r.u8(6);
  // The replay view follows the order even if the tests below drop it.
  follow_first_unit(builders.data(), n, -1, float(x1), float(y1));
  VORSK_Player* p = vorsk(world, r.u8(2));
  const int16_t m = r.i16(8);
  if (!p || m < 0 || !p->get_master(m)) return;
  // As in do_build, -1 as a computer player's first id means a line without builders.
  if (p->is_computer_player() && !builders.empty() && builders[0] == -1) builders.clear();
  std::vector<KVO_Static_Object*> existing;
  for (int32_t id : builders)
    if (KVO_Static_Object* b = get_object(id)) existing.push_back(b);
  const size_t k = existing.size();
  // A human player needs at least one builder that still exists; a computer player's line may go
  // up without any.
  if (!p->is_computer_player() && k == 0) return;
  Line line;
  line.player = p, line.master = m, line.value = r.i32(12);
  const int32_t dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  // A level, upright or exactly diagonal line is one segment, as place_line_segment requires. A
  // single tile is not extended at its ends but takes its direction from a neighbour.
  if ((dx == 0 && dy == 0) || dx == dy || dx == 0 || dy == 0) {
    const bool same = x1 == x2 && y1 == y2;
    place_line_segment(line, x1, y1, x2, y2, !same, !same, same);
  } else if (dx < dy) {
    // Other lines become an L, with the longer axis first: (2, 2) to (4, 7) runs up to (2, 7) and
    // then across to (4, 7). Just the outer ends may be extended. Both segments visit the corner,
    // and the second tests it again like any other tile.
    place_line_segment(line, x1, y1, x1, y2, true, false, false);
    place_line_segment(line, x1, y2, x2, y2, false, true, false);
  } else {
    place_line_segment(line, x1, y1, x2, y1, true, false, false);
    place_line_segment(line, x2, y1, x2, y2, false, true, false);
  }
  const size_t c = line.built.size();
  if (c == 0 || k == 0) return;
  for (size_t j = 0; j < k; ++j) {
    // Spreads k builders over c pieces. With enough builders they are dealt out in turn. With
    // fewer, the first takes one end, the second the other, and the rest are spaced between: 4
    // builders on 10 pieces get 0, 9, 3 and 6. The division is reached from the third builder on,
    // so k - 1 is at least 2.
    size_t index;
    if (k >= c) index = j % c;
    else if (j == 0) index = 0;
    else if (j == 1) index = c - 1;
    else index = 1 + size_t(float(c - 2) / float(k - 1) * float(j - 1));
    // The middle indexes come from float arithmetic, so the result is kept inside the list.
    KVO_Static_Object* b = line.built[std::min(index, c - 1)];
    existing[j]->clear_command_group_ids();
    request("object.act_on_target", existing[j]->id, b->id, b->x, b->y, 0, int32_t(index));
    existing[j]->act_on_target(b, b->x, b->y, 0);
  }
}

// ---- orders of the game's units and holders ------------------------------------------------------------

void VORSK_Command::do_set_object_point(const Command_Record_Reader& r) {
  for (int32_t id : ids_at(r, 12, r.u8(1))) {
    KVO_Static_Object* o = get_object(id);
    const int32_t cls = unit_class(o);
    // Just these unit classes can attack a point; others in the selection are passed over. An
    // object of class 36 is also left alone while its action is 125.
    if (!o || !(cls == 11 || cls == 32 || cls == 36 || cls == 43 || cls == 49)) continue;
    if (cls == 36 && o->get_action_type() == 125) continue;
    request("object.command_attack_position", id, -1, r.f32(4), r.f32(8));
    o->command_attack_position(r.f32(4), r.f32(8), 0, 1);
  }
}

void VORSK_Command::do_unit_order(const Command_Record_Reader& r, int32_t task) {
  // The target must still exist when the record runs, or none of the units gets a new order.
  if (!get_object(r.i32(4)) || r.u8(1) == 0) return;
  std::vector<KVO_Static_Object*> free_units;
  for (int32_t id : ids_at(r, 8, r.u8(1)))
    if (KVO_Static_Object* o = get_object(id); o && !o->is_in_formation()) free_units.push_back(o);
  // The free units were gathered first, so an order given to one cannot change which of the others
  // count as being in a formation.
  for (KVO_Static_Object* o : free_units) {
    request("object.command_task", o->id, r.i32(4), 0, 0, 0, task);
    VORSK_Combat_Object* u = game_unit(o);
    if (!u) continue;
    if (task == 106) u->order_repair(r.i32(4));
    else u->order_convert(r.i32(4));
  }
}

// Three cases by holder. A type 80 building puts out the held units that mode selects. Any other
// holder unloads one named unit in mode 3. In the other modes the holder itself gets an order to
// the point, passed on through its owner.
void VORSK_Command::do_ungarrison(const Command_Record_Reader& r) {
  const int mode = r.u8(12);
  const int32_t v = r.i32(16);
  const float x = r.f32(4), y = r.f32(8);
  bool refresh = false;
  for (int32_t id : ids_at(r, 20, r.u8(1))) {
    KVO_Static_Object* h = get_object(id);
    // A holder without at least one hit point is skipped, so a dying one is not unloaded.
    if (!h || h->hit_points < 1) continue;
    if (master_type(h) == 80) {
      refresh = refresh || h->selected;
      // v is an object id for modes 3 to 6. In the others it is some other number, and whatever
      // this lookup finds is not used.
      const KVO_Static_Object* ref = get_object(v);
      const KVO_Master_Static_Object* ref_master = ref ? ref->master : nullptr;
      // Modes 4 and 6 select by kind, and all units of class 58 count as one kind even if their
      // masters differ.
      const bool ref_58 = unit_class(ref) == 58;
      // A copy: units put outside leave the holder's list.
      std::vector<KVO_Static_Object*> held;
      if (h->contents) held.assign(h->contents->items.begin(), h->contents->items.begin() + h->contents->count);
      // Runs from the last entry of the copy to the first.
      for (size_t i = held.size(); i-- > 0;) {
        KVO_Static_Object* u = held[i];
        const int32_t cls = unit_class(u);
        bool pick = false;
        // Modes come in pairs: 3 takes the unit with id v and 5 all but that one; 4 takes units of
        // the same kind as object v and 6 all others. If object v is gone, mode 4 selects nobody
        // and mode 6 everybody.
        switch (mode) {
          case 0: pick = true; break;
          case 1: pick = u->owner && u->owner->player_number == v; break;
          case 2:
            pick = (v == 1 && (cls == 58 || cls == 45)) || (v == 3 && (cls == 56 || cls == 47)) || (v == 5 && cls == 52) ||
                   (v == 6 && (cls == 28 || cls == 50 || cls == 51));
            break;
          case 3: pick = u->id == v; break;
          case 4: pick = ref_master && (u->master == ref_master || (ref_58 && cls == 58)); break;
          case 5: pick = u->id != v; break;
          case 6: pick = !ref_master || (u->master != ref_master && !(ref_58 && cls == 58)); break;
          default: break;
        }
        if (!pick) continue;
        request("building.place_object_outside", h->id, u->id, x, y);
        // The flag is cleared just when the unit really got out; one without room outside stays
        // held.
        if (h->place_object_outside(u)) u->garrison_flag = 0;
      }
    } else if (mode == 3) {
      KVO_Static_Object* u = get_object(v);
      // Only a unit this holder carries: any other would be moved across the map.
      if (!alive(u) || u->container != h) continue;
      request("object.unload_near", h->id, v, h->x, h->y, h->z);
      unload_one(h, u);
    } else {
      // The holder leaves its formation and group first, so the new order moves it alone.
      leave_formation(h);
      h->clear_command_group_ids();
      request("unit_ai.order", h->id, h->id, x, y, 0, 721, 100);
      if (h->owner) {
        const int32_t p = h->owner->player_number;
        // The same order as in the request, packed as floats because the object AI takes its
        // values in one array.
        const float values[10] = {721, float(h->id), float(p), x, y, 0, 1.0f, 1, 0, 100};
        h->owner->notify_object_ai(p, h->id, values);
      }
    }
  }
  // One redraw after all holders, however many units left.
  if (refresh) refresh_selected_object();
}

void VORSK_Command::unload_one(KVO_Static_Object* holder, KVO_Static_Object* unit) {
  const KVO_Master_Static_Object* hm = holder->master;
  float sx = 0, sy = 0;
  // The spot is found before anything moves. If there is none the unit stays aboard, and the
  // holder's owner is named in the notice.
  if (!hm || !find_unload_spot(holder, -1, sx, sy, unit->master, unit, holder->x, holder->y, hm->x_radius,
                               hm->y_radius)) {
    if (game) game->notify(133, holder->owner ? holder->owner->player_number : 0, unit->id, 0, 0);
    return;
  }
  // The unit is brought to the holder before it leaves the container, and then set on the free
  // spot at the holder's height.
  unit->set_position(holder->x, holder->y, holder->z);
  unit->leave_container();
  unit->set_position(sx, sy, holder->z);
  if (UnitAIModule* ai = unit->get_unit_ai()) ai->set_stance(ai->stance);
  unit->garrison_flag = 0;
}

void VORSK_Command::start_only_action(KVO_Static_Object* o, int16_t type, KVO_Static_Object* target, float x, float y,
                                      int32_t value) {
  auto* u = game_unit(o);
  VORSK_Combat_Object::Direct_Action_Maker make = VORSK_Combat_Object::direct_action_maker();
  // The new action is made before the old ones are cleared, so a failure here, or a missing maker,
  // leaves the unit doing what it did.
  KVO_Action* a = u && make ? make(type, u, target, x, y, value) : nullptr;
  if (!a) return;
  // Clearing first makes the new action the sole one in the list.
  u->actions->clear();
  u->set_action(a);
}

// Empties a holder that is about to change. Units are put outside from the last one on until one
// finds no room; those still inside are then taken out and killed. contents is tested on every
// pass, since removing a unit may change it.
void VORSK_Command::release_for_transform(KVO_Static_Object* holder) {
  if (!holder->contents) return;
  while (holder->contents && holder->contents->count > 0) {
    KVO_Static_Object* u = holder->contents->items[size_t(holder->contents->count - 1)];
    if (!holder->place_object_outside(u)) break;
    u->garrison_flag = 0;
  }
  while (holder->contents && holder->contents->count > 0) {
    KVO_Static_Object* u = holder->contents->items[size_t(holder->contents->count - 1)];
    // Leaving comes before the kill, so the count goes down and the loop can end.
    u->leave_container();
    if (u->container == holder) break;   // a unit that cannot leave stays, and ends the loop
    u->kill();
  }
}

// The nearest of the unit's own places that take the resource it holds, by its type.
KVO_Static_Object* VORSK_Command::drop_site_for(KVO_Static_Object* o) {
  // Two master ids are accepted and the nearer reachable place wins. Units of class 14 have a
  // place for type 17 alone. For the others 109 takes types 0 to 3 and 15 to 17, with a second
  // kind of place for each group.
  int32_t a = -1, b = -1;
  const int16_t t = o->resource_type;
  if (unit_class(o) == 14) {
    if (t == 17) a = b = 45;
  } else if (t == 0 || t == 15 || t == 16 || t == 17) {
    a = 109, b = 68;
  } else if (t == 1) {
    a = 109, b = 562;
  } else if (t == 2) {
    a = 109, b = 584;
  } else if (t == 3) {
    a = 109, b = 323;
  }
  // Resources without a place, such as type 4, leave a at -1 and give no site.
  if (a < 0 || !o->owner || !o->owner->objects) return nullptr;
  return o->owner->objects->find_nearest_reachable(a, b, o->x, o->y, 1, KVO_Static_Object::STATE_ALIVE, o);
}

void VORSK_Command::do_group_order(const Command_Record_Reader& r) {
  const int kind = r.u8(8);
  const std::vector<int32_t> ids = ids_at(r, 24, r.u8(1));
  KVO_Static_Object* t = get_object(r.i32(4));
  // Kind 6 has work to do if at least one listed unit exists outside a formation; the loop below
  // skips the others.
  if (kind == 6) {
    bool all_in = true;
    for (int32_t id : ids)
      if (KVO_Static_Object* o = get_object(id); o && !o->is_in_formation()) all_in = false;
    if (all_in) return;
  }
  if (kind == 5) {
    if (!t) return;
    // Units that can form up get the order as a formation through the callback. The target is
    // passed as an untyped pointer because the callback captures nothing. The units left over are
    // handled one by one below.
    const Grouping g = form_groups(ids, t, t->x, t->y, 0,
                                   [](KVO_Command& c, KVO_Formation& f, const void* p) {
                                     const auto* tt = static_cast<const KVO_Static_Object*>(p);
                                     c.request("formation.move_with_action", f.id, tt->id, tt->x, tt->y, 0, 10003);
                                     f.order_with_action(10003, const_cast<KVO_Static_Object*>(tt), tt->x, tt->y, 0);
                                   },
                                   t);
    for (int32_t id : g.singles)
      if (KVO_Static_Object* o = get_object(id)) {
        leave_formation(o);
        request("object.do_task", id, t->id, t->x, t->y, t->z, 3);
        o->do_task(t, t->x, t->y, 3);
      }
    return;
  }
  // The remaining kinds act on each living object separately; continue skips one object without
  // ending the order for the rest.
  for (int32_t id : ids) {
    KVO_Static_Object* o = get_object(id);
    if (!alive(o)) continue;
    switch (kind) {
      case 1:
        if (busy(o)) continue;
        request("object.transform_action", id, -1, 0, 0, 0, r.i32(20));
        // What a 109 holds is put out before the change starts.
        if (o->master->id == 109) release_for_transform(o);
        start_only_action(o, VORSK_ACTION_TRANSFORM, nullptr, -1, -1, r.i32(20));
        if (o->selected) refresh_selected_object();
        break;
      case 2: {
        if (busy(o)) continue;
        request("object.action_125", id, t ? t->id : -1, r.f32(12), r.f32(16), 0, r.i32(20));
        // Without a target, a point counts just when both coordinates are above 0. Otherwise the
        // object's own position is used, so a record with 0, 0 and no target acts on the spot.
        const bool aimed = (r.f32(12) > 0 && r.f32(16) > 0) || t;
        start_only_action(o, VORSK_ACTION_DEPLOY, t, aimed ? r.f32(12) : o->x, aimed ? r.f32(16) : o->y, r.i32(20));
        if (o->selected) refresh_selected_object();
        break;
      }
      case 3:
        // Being busy or holding type 4 is not enough to be skipped; the amount must also be at
        // least 45. A busy object with 30 still gets the action.
        if ((busy(o) || o->resource_type == 4) && o->resource_amount >= 45) continue;
        request("object.action_123", id, -1, 0, 0, 0, r.i32(20));
        start_only_action(o, VORSK_ACTION_ADD_POPULATION_ROOM, nullptr, -1, -1, r.i32(20));
        break;
      case 4:
        request("building.cancel_queued_unit", id, -1, 0, 0, 0, r.u8(9));
        if (auto* building = dynamic_cast<VORSK_Building_Object*>(o)) building->remove_queued_unit(r.u8(9));
        break;
      case 6: {
        // Units in a formation or with nothing to return are passed over.
        if (o->is_in_formation() || !(o->resource_amount > 0)) continue;
        request("object.return_resources", id, -1, 0, 0, 0, o->resource_type);
        KVO_Static_Object* site = drop_site_for(o);
        auto* u = dynamic_cast<KVO_Action_Object*>(o);
        if (site && u) {
          const int16_t t = o->resource_type;
          // Types 0, 1 and 15 are returned with task 110, the others with task 5.
          u->do_task(site, site->x, site->y, site->z, 0, 0, t == 0 || t == 1 || t == 15 ? 110 : 5);
        }
        break;
      }
      default: break;
    }
  }
}

void VORSK_Command::do_set_producer_value(const Command_Record_Reader& r) {
  for (int32_t id : ids_at(r, 20, r.u8(1))) {
    KVO_Static_Object* o = get_object(id);
    VORSK_Player* owner = o && o->owner ? vorsk(world, o->owner->player_number) : nullptr;
    if (!owner || !o->master) continue;
    std::vector<VORSK_Cost_Entry> made;
    owner->list_masters_made_by(o->master->id, made);
    // Objects whose kind makes nothing have no use for a target and are skipped.
    if (made.empty()) continue;
    // All three values at -1 mean clear. A target of -1 with a point such as 40, 25 is still a
    // point on the ground and counts as set.
    const bool set = !(r.i32(4) == -1 && r.f32(12) == -1.0f && r.f32(16) == -1.0f);
    request("producer.set_target", id, r.i32(4), r.f32(12), r.f32(16), 0, r.i16(8), set ? 1 : 0);
    if (auto* b = dynamic_cast<VORSK_Building_Object*>(o)) {
      // The fields are overwritten even when the point is cleared; has_gather_point tells whether
      // they are valid.
      b->gather_x = r.f32(12), b->gather_y = r.f32(16);
      b->gather_target_id = r.i32(4);
      b->gather_target_value = r.i16(8);
      b->has_gather_point = set ? 1 : 0;
    }
  }
}

void VORSK_Command::do_action_134(const Command_Record_Reader& r) {
  // The player in the record has to exist, and a value of -1 means there is nothing to start.
  if (!world->get_player(r.u8(2)) || r.i32(4) == -1) return;
  for (int32_t id : ids_at(r, 12, r.u8(1)))
    if (KVO_Static_Object* o = get_object(id)) {
      o->clear_command_group_ids();
      request("object.start_action_134", id, -1, 0, 0, 0, r.i32(4));
      // Objects that are not combat units lose their group ids and get the request, but start no
      // action.
      if (VORSK_Combat_Object* u = game_unit(o)) u->start_type_134(r.i32(4));
    }
}

void VORSK_Command::do_garrison_all(const Command_Record_Reader& r) {
  KVO_Static_Object* o = get_object(r.i32(4));
  VORSK_Player* owner = o && o->owner ? vorsk(world, o->owner->player_number) : nullptr;
  if (!owner) return;
  // Any nonzero flag calls units in and zero sends them out, through the object's present owner.
  if (r.u8(8)) owner->garrison_all(o->id);
  else owner->ungarrison_all(o->id);
  if (o->selected) refresh_selected_object();
}
