// The research action: start, the timed advance at the building's work rate, cancel, and the
// era progress bar.
#include "units/actions/vorsk_action_research.h"

#include <cstdio>

#include "app/basegame.h"
#include "app/core/record_io.h"
#include "objects/kvo_static_object.h"
#include "ui/pnl_txt.h"
#include "world/kvo_game_world.h"
#include "world/kvo_master_static_object.h"
#include "world/vorsk_player.h"
#include "world/vorsk_research.h"
#include "world/vorsk_world.h"

// Carries one research in a building from start to completion or cancellation. The player's
// research state holds the progress, while the action feeds it time: first_in_stack starts the
// research and each update adds a step until add_progress returns false. Completion, failure and
// stop all end in STATE_DONE, and the destructor tests that state so an outcome already reported
// is not cancelled or reported again. The bar is drawn through the one shared host returned here,
// for era research of the game's current player only.
Era_Panel_Host& era_panel_host() {
  static Era_Panel_Host host;
  return host;
}

namespace {
VORSK_Player* game_player(const KVO_Static_Object* o) { return o ? dynamic_cast<VORSK_Player*>(o->owner) : nullptr; }
VORSK_Player_Research* research_of(const KVO_Static_Object* o) {
  VORSK_Player* p = game_player(o);
  return p ? p->research_state.get() : nullptr;
}
// The time at which a research in progress completes: its time scaled by the player's time
// attribute, plus the player's extra time for it; 0 when there is no such research.
constexpr int ATTR_RESEARCH_TIME_FACTOR = 86;
// The extra time is added after scaling, so the factor does not touch it: a time of 120, a factor
// of 0.5 and an extra 10 give 120 * 0.5 + 10 = 70. A factor of 0 or less is ignored.
float completion_time(const KVO_Static_Object* o, int16_t id) {
  auto* w = o ? dynamic_cast<VORSK_World*>(o->world()) : nullptr;
  VORSK_Player* p = game_player(o);
  VORSK_Player_Research* r = research_of(o);
  const VORSK_Research_Def* d = w && w->research ? w->research->get(id) : nullptr;
  if (!d || !p || !r || id >= r->count()) return 0;
  float total = float(d->research_time);
  const float factor = p->attribute(ATTR_RESEARCH_TIME_FACTOR);
  if (factor > 0) total *= factor;
  return total + float(r->entry(id).time_change);
}
// Research whose bar is drawn: the four ages.
constexpr int16_t LAST_ERA_RESEARCH = 3;
constexpr uint8_t ERA_BAR_COLOUR = 36;
constexpr int ERA_BAR_MODE = 4;
}  // namespace

// Nothing is charged or started here; that waits for first_in_stack.
VORSK_Action_Research::VORSK_Action_Research(KVO_Static_Object* b, int16_t id, int32_t tag)
    : KVO_Action(b), research_id(id), request_tag(tag) {
  type = VORSK_ACTION_RESEARCH;
}

// Reads in the order save writes. The progress is not part of this record; update and the bar take
// it from the player's research state.
VORSK_Action_Research::VORSK_Action_Research(KVO_Byte_Reader& in, KVO_Static_Object* b) : KVO_Action(in, b) {
  type = VORSK_ACTION_RESEARCH;
  research_id = in.i16();
  request_tag = in.i32();
}

// Destroying the action before STATE_DONE counts as a cancellation, with the event and failure
// notice that stop gives. While the world is torn down this is skipped.
VORSK_Action_Research::~VORSK_Action_Research() {
  clear_progress_display();
  if (state == STATE_DONE || world_torn_down(*this)) return;
  if (VORSK_Player_Research* r = research_of(owner)) r->cancel(research_id, true);
  raise_game_event(*this, GAME_EVENT_RESEARCH_CANCELLED, research_id);
  notify_owner(NOTICE_FAILED, ACTIVITY_RESEARCH, 0, 0);
}

void VORSK_Action_Research::save(KVO_Byte_Writer& out) {
  KVO_Action::save(out);
  out.i16(research_id);
  out.i32(request_tag);
}

// STATE_DONE keeps the destructor from cancelling research that was refused. The next update
// returns ACTION_DONE, so the notice alone tells the owner of the failure.
void VORSK_Action_Research::fail() {
  state = STATE_DONE;
  notify_owner(NOTICE_FAILED, ACTIVITY_RESEARCH, 0, 0);
}

// Only a fresh action in STATE_NONE starts, so one already at work is not started a second time
// when it returns to the top of the stack.
void VORSK_Action_Research::first_in_stack(int fresh) {
  if (!fresh || state != STATE_NONE) return;
  // A negative id would never end and would block the building's research list.
  if (research_id < 0) {
    fail();
    return;
  }
  VORSK_Player_Research* r = research_of(owner);
  int reason = -1;
  const int location = owner && owner->master ? owner->master->id : -1;
  if (r && r->start(research_id, true, &reason, location)) state = STATE_WORK;
  else fail();
}

uint8_t VORSK_Action_Research::update() {
  if (state == STATE_DONE) return ACTION_DONE;
  if (state != STATE_WORK) return ACTION_RUNNING;
  float value = INSTANT_WORK;
  // A step of 0.5 seconds at work rate 1.5 and difficulty factor 1 adds 0.75. Instant work skips
  // this product and keeps INSTANT_WORK.
  if (!instant_work_on())
    value = action_step_seconds(*this) * master_work_rate(owner) * difficulty_factor(owner ? owner->owner : nullptr);
  VORSK_Player_Research* r = research_of(owner);
  if (r && r->add_progress(research_id, value)) {
    update_progress_display();
    return ACTION_RUNNING;
  }
  // Set before the calls below, so that a stop or destruction from here on does not cancel the
  // completed research.
  state = STATE_DONE;
  // The finished bar is shown full for the completing step before it is cleared.
  update_progress_display();
  raise_game_event(*this, GAME_EVENT_RESEARCH_DONE, research_id, owner ? owner->id : -1);
  clear_progress_display();
  on_research_done(owner->owner, research_id, owner->id, request_tag);
  notify_owner(NOTICE_DONE, ACTIVITY_RESEARCH, 0, 0);
  return ACTION_DONE;
}

int VORSK_Action_Research::stop() {
  if (state == STATE_DONE) return 1;
  // Set first, so a second stop or the destructor does not repeat the cancellation.
  state = STATE_DONE;
  if (VORSK_Player_Research* r = research_of(owner)) r->cancel(research_id, true);
  raise_game_event(*this, GAME_EVENT_RESEARCH_CANCELLED, research_id);
  notify_owner(NOTICE_FAILED, ACTIVITY_RESEARCH, 0, 0);
  clear_progress_display();
  return 1;
}

void VORSK_Action_Research::get_progress(int16_t& id, int16_t& percent) const {
  id = research_id;
  if (state == STATE_DONE) {
    percent = 100;
    return;
  }
  const VORSK_Player_Research* r = research_of(owner);
  percent = r ? int16_t(r->get_progress_percent(research_id)) : 0;
}

bool VORSK_Action_Research::is_era_advance() const { return research_id >= 0 && research_id <= LAST_ERA_RESEARCH; }

// Both display methods pass this test first, and rely on it when they use the panel, the world and
// the game object without checking them again.
bool VORSK_Action_Research::shows_display() const {
  if (!is_era_advance() || !era_panel_host().panel || !owner || !owner->owner) return false;
  KVO_Game_World* w = world();
  return w && w->game_object && w->game_object->get_player() == owner->owner;
}

void VORSK_Action_Research::update_progress_display() {
  if (!shows_display()) return;
  pnl_txt* panel = era_panel_host().panel;
  VORSK_Player* p = game_player(owner);
  VORSK_Player_Research* r = research_of(owner);
  if (!p || !r || research_id >= r->count()) return;
  // The background mode doubles as the mark that the bar is set up, so text and length are set
  // once per research. clear_progress_display puts the mode back to 0, which lets the next one set
  // them again.
  if (panel->background_mode != ERA_BAR_MODE) {
    const float era = p->attribute(6);
    const int text_id = era < 1 ? 4202 : era < 2 ? 4203 : 4204;
    KVO_Game_World* w = world();
    const char* text = w->game_object->get_string(text_id);
    panel->set_text(text ? text : "");
    panel->set_progress_bar(ERA_BAR_LENGTH, ERA_BAR_COLOUR);
    panel->set_background(ERA_BAR_MODE, panel->background_colour);
  }
  int filled = ERA_BAR_LENGTH;
  if (r->get_state(research_id) != RESEARCH_DONE) {
    const float total = completion_time(owner, research_id);
    // Progress 30 of a total of 120 fills int(0.25 * 110) = 27 pixels. A total of 0 avoids the
    // division and, like any full result here, is cut to 109.
    filled = total > 0 ? int(r->entry(research_id).progress / total * float(ERA_BAR_LENGTH)) : ERA_BAR_LENGTH;
    // Only the completing step shows the bar full.
    if (filled >= ERA_BAR_LENGTH) filled = ERA_BAR_LENGTH - 1;
  }
  // Steps that do not move the bar by a whole pixel cause no redraw.
  if (filled != panel->progress_filled) {
    panel->set_progress(filled);
    panel->set_redraw(1);
  }
}

void VORSK_Action_Research::clear_progress_display() {
  if (!shows_display()) return;
  Era_Panel_Host& host = era_panel_host();
  if (host.reset_text) host.reset_text(host.screen);
  host.panel->set_background(0, host.panel->background_colour);
  host.panel->set_progress_bar(0, 0);
  host.panel->set_progress(0);
  host.panel->set_redraw(1);
}
