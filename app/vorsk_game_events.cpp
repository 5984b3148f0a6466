// Game events (see the header): the table, and the application object's notify that
// carries an event's effect out on the Game Screen, the sound table and the players.
#include "app/vorsk_game_events.h"

#include <string>
#include <vector>

#include "app/core/chat_log.h"
#include "app/vorsk_game.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "objects/vorsk_building_object.h"
#include "objects/vorsk_notices.h"
#include "platform/clock.h"
#include "screens/text_format.h"
#include "screens/tpnl_inv.h"
#include "screens/vorsk_screen_game.h"
#include "ui/panel_system.h"
#include "world/kvo_game_world.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"
#include "world/vorsk_player.h"

namespace game_events {

// Gives the indicator's index, which is not the kind itself: kind 4 gives 0 while kind 0 gives 2.
// Nothing maps to index 6, although INDICATORS is 7. The TEXTS table in decide holds six strings
// for indices 0..5, so a new case returning 6 needs a seventh text there.
int indicator_of(int kind) {
  switch (kind) {
    case 4: return 0;
    case 32: return 1;
    case 0: return 2;
    case 1: return 3;
    case 2: return 4;
    case 3: return 5;
    default: return -1;
  }
}

namespace {

// A Context may leave its callbacks unset, and calling an empty std::function throws. These five
// helpers answer an unset callback with an empty text, false or a default Object_Info, so the
// table can run on a partly filled context.
std::string text_of(const Context& c, int id) { return c.text ? c.text(id) : std::string(); }
std::string name_of(const Context& c, int player) { return c.player_name ? c.player_name(player) : std::string(); }
// An alliance is one-directional here, so both directions are asked. If a counts b as an ally but
// b does not count a, the answer is false.
bool allied_both(const Context& c, int a, int b) { return c.allied && c.allied(a, b) && c.allied(b, a); }
bool lost(const Context& c, int player) { return c.lost && c.lost(player); }
Object_Info object_of(const Context& c, int id) { return c.object ? c.object(id) : Object_Info{}; }

// The events that only tell the affected player, by their string.
int player_message_of(int event, int value) {
  // An event listed here ends decide before its main switch. Adding one that also has a case below
  // would make that case unreachable. The value matters to event 133 alone: 2 gives 3083, anything
  // else 3089.
  switch (event) {
    case 1: return 3007;
    case 2: return 3008;
    case 3: return 3011;
    case 107: return 3018;
    case 132: return 3088;
    case 133: return value == 2 ? 3083 : 3089;
    case 134: return 3090;
    case 152: return 3047;
    case 153: return 3087;
    case 154: return 3093;
    case 155: return 3049;
    case 156: return 3050;
    case 157: return 3048;
    case 158: return 3086;
    case 159: return 3063;
    default: return -1;
  }
}

}  // namespace

// Reasons without an indicator are skipped. For example {4, 4, 2, -1} gives counts[0] = 2 and
// counts[4] = 1, with the rest 0.
std::array<int, INDICATORS> count_indicators(const std::vector<int>& block_reasons) {
  std::array<int, INDICATORS> counts{};
  for (int reason : block_reasons)
    if (const int i = indicator_of(reason); i >= 0) ++counts[size_t(i)];
  return counts;
}

// Works out the effect without carrying it out; the one thing it changes is s. Effect fields left
// at -1, false or empty mean there is nothing to do, and VORSK_Game::notify acts on the others.
// What player, kind, value and amount hold differs from event to event, so read each case before
// reusing one.
Effect decide(int event, int player, int kind, int value, int amount, const Context& c, State& s, std::uint32_t now) {
  Effect e;
  const bool gs = c.game_screen;
  // Integer division drops the last digit: a kind of 1259 is shown as 125. This means something
  // only for events whose kind carries such a number; elsewhere kind is a player, an object or a
  // panel.
  const int d = kind / 10;
  if (const int id = player_message_of(event, value); id >= 0) {
    e.player_message = id;
    return e;
  }
  // Who among the players is told changes the simulation (a player's notice draws from the
  // generator), so it follows the world alone, never this machine's screen or player.
  switch (event) {
    // The value is an object id here, not a player. notify looks the object up and tells its
    // owner. It is set before the display cases, so the owner is told even when the case below
    // leaves early for another player's event.
    case 104: case 136: e.notify_owner = value; break;
    // The player count includes Gaia, so more than 1 means that at least one other player exists.
    case 108: e.notify_all = !c.alternative_texts && c.players > 1; break;
    case 109: case 110: case 115: e.notify_all = !c.alternative_texts; break;
    case 114: case 116: e.notify_all = true; break;
    default: break;
  }
  if (event == 114) e.mark_holders = !c.alternative_texts;
  if (event == 115) e.unmark_holders = !c.alternative_texts;
  switch (event) {
    case 4: {
      // A player dropped: said once per slot and once per player.
      const int slot = value;
      const int p = c.slot_player ? c.slot_player(slot) : 0;
      // The limits 0..8 match the nine entries of the flag arrays in State. A wider slot or player
      // range needs larger arrays as well.
      if (p == c.current || !gs || slot < 0 || slot > 8 || p < 0 || p > 8) break;
      // Either flag is enough to keep quiet. The defeated flag is shared with event 5, so once the
      // drop of player 2 has been reported, a later event 5 for player 2 says nothing.
      if (s.slot_dropped[size_t(slot)] || s.defeated[size_t(p)]) break;
      s.slot_dropped[size_t(slot)] = s.defeated[size_t(p)] = 1;
      e.sound = 7;
      e.message = format_text(text_of(c, 3012), name_of(c, p).c_str());
      break;
    }
    case 5:
    case 6: {
      if ((player == c.current && !c.replaying) || !gs || player < 0 || player > 8) break;
      // Events 5 and 6 keep separate flags, so a player can be reported once for each of them. The
      // reference lets the test and the set below work on whichever array was chosen.
      auto& flag = event == 5 ? s.defeated[size_t(player)] : s.defeated_other[size_t(player)];
      if (flag) break;
      flag = 1;
      e.sound = 6;
      // A nonzero value is a session slot and names the player through it; 0 falls back to the
      // name of the event's player.
      const std::string who = value != 0 && c.session_name ? c.session_name(value) : name_of(c, player);
      // Event 6 gives 3014 whatever the kind. Event 5 gives 3013 for kind 0 and otherwise 3012,
      // the same text as event 4.
      e.message = format_text(text_of(c, event == 6 ? 3014 : kind == 0 ? 3013 : 3012), who.c_str());
      break;
    }
    case 7:
      // The kind is a player number here: the one who is told, while the text names the event's
      // player.
      if (kind == c.current && gs) {
        e.sound = 4;
        const int id = value == 0 ? 3016 : value == 1 ? 3015 : value == 3 ? 3009 : 3017;
        e.message = format_text_number(text_of(c, id), name_of(c, player).c_str(), amount);
      } else if (player == c.current && gs && c.replaying) {
        e.sound = 4;
        const int id = value == 0 ? 3115 : value == 1 ? 3114 : value == 3 ? 3113 : 3116;
        e.message = format_text_number(text_of(c, id), name_of(c, kind).c_str(), amount);
      }
      break;
    case 8:
      if (kind == c.current && gs) {
        e.refresh_screen = true;
        const int id = value == 0 ? 3026 : value == 1 ? 3025 : 3027;
        e.message = format_text(text_of(c, id), name_of(c, player).c_str());
      } else if (player == c.current && gs && c.replaying) {
        const int id = value == 0 ? 3111 : value == 1 ? 3110 : 3112;
        e.message = format_text(text_of(c, id), name_of(c, kind).c_str());
      }
      break;
    case 9:
      if (value == c.session_player || !gs || value < 0 || value > 8 || s.slot_left[size_t(value)]) break;
      s.slot_left[size_t(value)] = 1;
      e.sound = 6;
      // The temporary string lives until the end of the full expression, so its c_str() stays
      // valid through format_text. Storing that pointer in a variable first would leave it
      // dangling.
      e.message = format_text(text_of(c, 3013), c.session_name ? c.session_name(value).c_str() : "");
      break;
    case 100:
      if (!gs) break;
      // Other players' reports are limited to kinds 1..3, which select the texts 3036..3038. Any
      // other kind from them passes in silence.
      if (player != c.current && kind >= 1 && kind <= 3) {
        e.sound = 2;
        e.message = format_text(text_of(c, 3035 + kind), name_of(c, player).c_str());
      } else if (player == c.current) {
        e.sound = kind >= 1 && kind <= 3 ? 5 : 27;
        // A player who has lost gets no notice and no event object, but the sound and the
        // selection refresh still happen.
        if (!lost(c, player)) {
          const std::string research = c.research_name ? c.research_name(kind) : std::string();
          e.chat_notice = format_text(text_of(c, 168229), research.c_str());
          e.event_object = value;
        }
        e.refresh_selection = true;
      }
      break;
    case 102:
    case 105: {
      if (player != c.current || !gs || lost(c, player)) break;
      const Object_Info o = object_of(c, value);
      if (!o.exists || o.object_class == 6) break;
      // The switch covers the notice, and with it sound 25 of master 278. The event object and the
      // selection refresh below follow either way.
      if (c.chat_notices) {
        if (event == 102) {
          e.chat_notice = format_text(text_of(c, 168231), o.name.c_str());
        } else if (o.master == 357) {
          e.chat_notice = text_of(c, 168234);
        } else if (o.master == 278) {
          e.chat_notice = text_of(c, 168235);
          e.sound = 25;
        } else {
          e.chat_notice = format_text(text_of(c, 168230), o.name.c_str());
        }
      }
      e.event_object = value;
      e.refresh_selection = true;
      break;
    }
    case 104:
    case 136:
      if (player != c.current || !gs) break;
      e.sound = 3;
      // The error texts of category 103 for codes 1000 and 110.
      e.status = text_of(c, event == 104 ? 3010 : 3094);
      e.event_object = value;
      break;
    case 126:
      if (player != c.current || !gs) break;
      e.sound = 3;
      e.status = text_of(c, 3002);   // category 103, code 1 with the extra value 1
      break;
    case 138:
      if (!gs) break;
      e.sound = 45;
      e.refresh_selection = true;
      break;
    case 108:
      if (!gs) break;
      e.sound = 8;
      e.message = player == c.current ? text_of(c, 3058) : format_text(text_of(c, 3019), name_of(c, player).c_str());
      e.event_object = value;
      break;
    case 109:
      if (!gs) break;
      e.sound = 9;
      if (c.alternative_texts) {
        e.status = player == c.current ? text_of(c, 3054) : format_text(text_of(c, 3055), name_of(c, player).c_str());
      } else if (player == c.current) {
        e.status = format_number(text_of(c, 3020), d);
      } else {
        // Asks only whether the current player counts the other as an ally. The reverse is not
        // needed for the ally text or the colour flash, unlike allied_both in the events from 130
        // on.
        const bool ally = c.allied && c.allied(c.current, player);
        e.status = format_text_number(text_of(c, ally ? 3022 : 3021), name_of(c, player).c_str(), d);
        if (ally) e.flash_player = player;
      }
      if (!lost(c, player)) e.signal_object = value;
      break;
    case 110:
      if (!gs || c.alternative_texts) break;
      e.sound = 10;
      e.status = player == c.current ? text_of(c, 3023) : format_text(text_of(c, 3024), name_of(c, player).c_str());
      e.signal_object = value;
      break;
    case 115:
      if (!gs || c.alternative_texts) break;
      e.sound = 12;
      e.status = text_of(c, 3030);
      break;
    case 114:
    case 116: {
      if (!gs) break;
      e.sound = 11;
      // The player's own event is not treated as an ally's, so it takes the plain text: 3028 for
      // event 114 and 3033 for 116, against 3029 and 3034 for an ally.
      const bool ally = player != c.current && c.allied && c.allied(c.current, player);
      if (c.alternative_texts) e.status = text_of(c, event == 114 ? 3056 : 3057);
      else e.status = format_number(text_of(c, event == 114 ? (ally ? 3029 : 3028) : (ally ? 3034 : 3033)), d);
      break;
    }
    case 117:
      if (!gs || c.alternative_texts) break;
      e.sound = 12;
      e.message = text_of(c, 3035);
      e.refresh_screen = true;
      break;
    case 128:
      // The kind names the panel; 3 (a change that every panel shows) refreshes all three.
      if (!gs) break;
      // notify refreshes the panels in the order of this list. A kind outside 0..3 leaves it
      // empty.
      if (kind == 3) e.refresh_panels = {1, 0, 2};
      else if (kind >= 0 && kind <= 2) e.refresh_panels = {kind};
      break;
    case 124:
    case 125: {
      const int i = indicator_of(kind);
      // There is no test for the Game Screen here: the counts must follow the reports even while
      // no screen shows them. notify leaves out the lamp when there is no resources panel.
      if (player != c.current || i < 0) break;
      if (event == 124) {
        // Only the step from 0 to 1 lights the indicator and speaks. With two reports of kind 4,
        // the first lights indicator 0 with sound 36 and the second just raises the count to 2.
        // The first 125 then lowers it to 1, and the second puts the light out.
        if (s.indicator_count[size_t(i)]++ == 0) {
          static const int TEXTS[6] = {3075, 3076, 3077, 3078, 3079, 3080};
          e.sound = i <= 1 ? 36 : 18;
          e.status = text_of(c, TEXTS[i]);
          e.indicator_lit = i;
        }
      } else if (s.indicator_count[size_t(i)] > 0 && --s.indicator_count[size_t(i)] == 0) {
        e.indicator_out = i;
      }
      s.indicator_time[size_t(i)] = now;
      break;
    }
    case 127:
    case 140:
      if (player != c.current || !gs || (event == 127 && lost(c, player))) break;
      e.sound = event == 127 ? 25 : 46;
      e.chat_notice = text_of(c, event == 127 ? 168100 : 168236);
      // For these two events the object's id arrives in kind, not in value.
      e.signal_object = kind;
      break;
    case 130:
    case 131:
    case 141:
    case 142:
    case 146:
    case 147: {
      // Reported unless the alliance is mutual. A one-sided ally's event is still announced.
      if (!gs || player == c.current || allied_both(c, player, c.current)) break;
      e.sound = 11;
      // The comparisons rely on the case labels above: 130 and 131 give 3105, 141 and 142 give
      // 3104, and 146 and 147 give 3109. A new label would fall into one of these ranges by its
      // number. Only 3105 also takes the player's name.
      const int id = event <= 131 ? 3105 : event <= 142 ? 3104 : 3109;
      e.message = id == 3105 ? format_text_number(text_of(c, id), name_of(c, player).c_str(), d)
                             : format_number(text_of(c, id), d);
      break;
    }
    case 143:
    case 144:
      if (!gs) break;
      e.sound = 11;
      e.message = format_number(text_of(c, 3108), d);
      break;
    case 139:
    case 145:
      if (!gs || !c.allied || c.allied(c.current, player) || player == c.current) break;
      e.sound = 48;
      e.message = text_of(c, event == 139 ? 3099 : 168238);
      break;
    case 148:
      if (!gs || player == c.current) break;
      e.sound = 49;
      e.message = format_text(text_of(c, 3118), name_of(c, player).c_str());
      break;
    case 149:
    // Events 149 to 151 do not ask for the Game Screen. Without it notify still plays their sound
    // but drops the message.
    case 151:
      e.sound = 3;
      e.message = text_of(c, event == 149 ? 3119 : 3122);
      break;
    case 150:
      // A negative player selects the fixed text 3121 with a sound. Otherwise the number itself is
      // put into 3120, without a name lookup.
      if (player < 0) {
        e.sound = 3;
        e.message = text_of(c, 3121);
      } else {
        e.message = format_number(text_of(c, 3120), player);
      }
      break;
    case 160:
    case 161:
      if (!gs || kind != c.current || lost(c, kind)) break;
      e.sound = event == 160 ? 14 : 13;
      e.signal_object = value;
      break;
    default: break;
  }
  return e;
}

}  // namespace game_events

// ---- the application object's side -------------------------------------------------------------

namespace {

// One state serves the whole application. decide changes it through notify,
// recount_game_indicators overwrites its counts, and reset_game_events clears it.
game_events::State event_state;

// The callbacks hold a reference to the game and the world pointer of this moment, so a context
// must not be kept beyond the call; notify builds a fresh one for each event. Without a world the
// current player is 1, the player count is 0 and the world lookups give empty or false answers.
game_events::Context context_of(VORSK_Game& g) {
  game_events::Context c;
  KVO_Game_World* w = g.world;
  c.current = w ? w->local_player : 1;
  c.players = w ? int(w->players.size()) : 0;
  c.chat_notices = g.message_switch != 0;
  c.game_screen = the_panel_system.find_panel("Game Screen") != nullptr;
  c.session_player = g.get_my_comm_player();
  c.text = [&g](int id) { return std::string(g.get_string(id)); };
  c.player_name = [w](int p) {
    KVO_Player* pl = w ? w->get_player(p) : nullptr;
    return pl ? pl->name : std::string();
  };
  c.session_name = [w](int slot) {
    KVO_Player* pl = w ? w->get_player(slot) : nullptr;
    return pl ? pl->name : std::string();
  };
  c.slot_player = [&g](int slot) { return g.get_slot_player(slot); };
  c.lost = [w](int p) {
    KVO_Player* pl = w ? w->get_player(p) : nullptr;
    return pl && pl->game_status == STATUS_LOST;
  };
  c.allied = [w](int a, int b) {
    KVO_Player* pl = w ? w->get_player(a) : nullptr;
    return pl && pl->is_ally(b);
  };
  c.object = [w, &g](int id) {
    game_events::Object_Info info;
    KVO_Static_Object* o = w ? w->get_object(id) : nullptr;
    if (!o) return info;
    info.exists = true;
    info.owner = o->get_player_number();
    // An object without a master still exists for the table, but keeps class -1, master -1 and an
    // empty name.
    if (!o->master) return info;
    info.object_class = o->master->unit_class;
    info.master = o->master->id;
    // The name the player reads: the string of the prototype's name, else its own name.
    const char* shown = o->master->name_string_id > 0 ? g.get_string(o->master->name_string_id) : "";
    info.name = shown && *shown ? shown : o->master->name;
    return info;
  };
  c.research_name = [w](int research) {
    // The name is always taken from the local player's research. This fits decide, which asks for
    // it only when the event belongs to the current player.
    auto* p = w ? dynamic_cast<VORSK_Player*>(w->get_player(w->local_player)) : nullptr;
    return p && p->research() ? p->research()->get_name(research) : std::string();
  };
  return c;
}

}  // namespace

void reset_game_events() { event_state.reset(); }

namespace {

// Every object of a player's active and resting lists.
template <class F>
void each_object(KVO_Player& p, F f) {
  // The callback runs during the walk over the list, so it must not add or remove objects. Callers
  // that need to do so collect first and act afterwards.
  for (KVO_Object_List* list : {p.objects.get(), p.sleeping_objects.get()})
    if (list)
      for (KVO_Static_Object* o : list->listed()) f(o);
}

}  // namespace

// Replaces the running counts of events 124 and 125 with a fresh tally, from which those events
// count on. If two buildings wait with reason 4, the count becomes 2 and the next 125 leaves the
// indicator lit. The tally is stored even when there is no screen to show it.
void recount_game_indicators(VORSK_Game& g) {
  KVO_Game_World* w = g.world;
  KVO_Player* p = w ? w->get_player(w->local_player) : nullptr;
  std::vector<int> reasons;
  if (p)
    each_object(*p, [&](KVO_Static_Object* o) {
      if (auto* b = dynamic_cast<VORSK_Building_Object*>(o)) reasons.push_back(b->block_reason);
    });
  event_state.indicator_count = game_events::count_indicators(reasons);
  auto* screen = dynamic_cast<VORSK_Screen_Game*>(g.game_screen);
  if (!screen || !screen->resources) return;
  // Indicators with a count of 0 are set too, which puts out lights left from before. The panel
  // gets only on or off, so a count of 3 is shown as 1.
  for (int i = 0; i < game_events::INDICATORS; ++i)
    screen->resources->set_indicator(i, event_state.indicator_count[size_t(i)] > 0 ? 1 : 0);
}

namespace {

// While a team holds every lumicore each player marks its holders that hold any; the marks go
// when the hold is broken. Both change the world, so they follow the world alone.
void mark_lumicore_holders(KVO_Game_World& w, bool mark) {
  for (const auto& owned : w.players) {
    KVO_Player* p = owned.get();
    if (!p) continue;
    std::vector<KVO_Static_Object*> found;
    each_object(*p, [&](KVO_Static_Object* o) {
      // Dead objects, and those in any later state, neither receive a mark nor have one taken.
      if (!o->master || o->state >= KVO_Static_Object::STATE_DEAD) return;
      if (mark) {
        auto* b = dynamic_cast<VORSK_Building_Object*>(o);
        if (b && o->master->id == LUMICORE_HOLDER_MASTER && b->held_class28_count > 0) found.push_back(o);
      } else if (o->master->id == HOLDER_MARK_MASTER) {
        // Marks are found by their own master rather than through their holder, so they are
        // removed even if the holder has since lost its lumicore or is gone.
        found.push_back(o);
      }
    });
    // Marks are made and taken after the walk: the list changes under either.
    for (KVO_Static_Object* o : found) {
      // The mark is made for the holder's own player at the holder's position, so a later walk
      // over that player's lists finds it again.
      if (mark) p->make_object(int16_t(HOLDER_MARK_MASTER), o->x, o->y, o->z);
      else o->set_state(KVO_Static_Object::STATE_GONE);
    }
  }
}

}  // namespace

// Runs decide once and carries out its effect: first sound and screen, then whatever needs the
// world. The decision has already updated event_state by then, so notifying the same event twice
// is not neutral: a once-only text stays silent and an indicator counts twice.
void VORSK_Game::notify(int event, int player, int kind, int value, int amount) {
  const game_events::Effect e = game_events::decide(event, player, kind, value, amount, context_of(*this), event_state,
                                                    platform::time_ms());
  // Events with a player message carry no other effect, so nothing is lost by leaving here.
  if (e.player_message >= 0) {
    show_player_message(e.player_message, player);
    return;
  }
  if (e.sound >= 0) play_sound(e.sound, 0, 0);
  auto* screen = dynamic_cast<VORSK_Screen_Game*>(game_screen);
  // The message list and the status line share the screen's notification line.
  if (screen && !e.message.empty()) screen->show_message_line(e.message.c_str(), 255);
  if (screen && !e.status.empty()) screen->show_hint(e.status.c_str(), 255);
  if (!e.chat_notice.empty() && the_chat_log) the_chat_log->add_message(nullptr, e.chat_notice.c_str(), -1, 1, false);
  if (screen && screen->resources) {
    if (e.indicator_lit >= 0) screen->resources->set_indicator(e.indicator_lit, 1);
    if (e.indicator_out >= 0) screen->resources->set_indicator(e.indicator_out, 0);
  }
  if (screen) {
    if (e.refresh_screen) screen->set_redraw(2);
    for (int panel : e.refresh_panels) screen->refresh_panel(panel);
    if (e.flash_player >= 0) screen->flash_player_colour(e.flash_player);
    if (e.refresh_selection) screen->update_selected_object();
  }
  if (!world) return;
  if (screen && e.event_object >= 0) screen->set_event_object(world->get_object(e.event_object), 1);
  // One flag is enough as the argument, because marking and unmarking come from different events
  // and are never both set.
  if (e.mark_holders || e.unmark_holders) mark_lumicore_holders(*world, e.mark_holders);
  if (e.signal_object >= 0) vorsk_signal_object(world->get_object(e.signal_object), 0);
  // The players hear of the event as of a notice from their objects: the computer players'
  // AI reads it (the event's object, when it has one, as first value). Every machine of a game
  // shows the Game Screen, so each tells its players alike.
  if (e.notify_all)
    for (size_t i = 1; i < world->players.size(); ++i)
      if (KVO_Player* p = world->players[i].get()) p->notify(player, int32_t(i), event, value, 0, 0);
  if (e.notify_owner >= 0)
    if (KVO_Static_Object* o = world->get_object(e.notify_owner); o && o->owner)
      o->owner->notify(o->id, o->id, event, kind, value, amount);
}

void VORSK_Game::show_player_message(int string_id, int player) {
  // notify passes on messages for whichever player is affected, and this test keeps those of other
  // players off this machine.
  if (!world || player != world->local_player) return;
  auto* screen = dynamic_cast<VORSK_Screen_Game*>(game_screen);
  if (!screen) return;
  // The sound comes after the screen test, so it is not heard when the hint cannot be shown.
  play_sound(3, 0, 0);
  screen->show_hint(get_string(string_id), 255);
}
