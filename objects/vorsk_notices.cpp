// The notice record of the game's units and buildings, and the game event entry.
#include "objects/vorsk_notices.h"

#include "ai/vorsk_main_decision_ai.h"
#include "app/basegame.h"
#include "objects/kvo_static_object.h"
#include "world/kvo_game_world.h"
#include "world/kvo_player.h"
#include "world/vorsk_player.h"

// The record is built on the first call and shared by every later caller, so notices from all the
// functions below land in one sequence.
VORSK_Notice_Recorder& vorsk_notices() {
  static VORSK_Notice_Recorder recorder;
  return recorder;
}

// A receiver that is not set tests false, so each function below still records its notice and
// merely skips the call.
VORSK_Notice_Receivers& vorsk_notice_receivers() {
  static VORSK_Notice_Receivers receivers;
  return receivers;
}

// The oldest entry makes room before the new one goes in, which keeps the record at no more than
// LIMIT entries. A pointer obtained from last() dangles once its entry is dropped here.
void VORSK_Notice_Recorder::add(const VORSK_Notice& n) {
  if (entries.size() >= LIMIT) entries.pop_front();
  entries.push_back(n);
}

// A negative event matches every notice of the kind. Most kinds store event 0, so a filter above 0
// finds none of them.
static bool matches(const VORSK_Notice& n, VORSK_Notice::Kind kind, int32_t event) {
  return n.kind == kind && (event < 0 || n.event == event);
}

// Counts only what the record still holds; notices already pushed out by the limit are missed.
int32_t VORSK_Notice_Recorder::count(VORSK_Notice::Kind kind, int32_t event) const {
  int32_t n = 0;
  for (const VORSK_Notice& e : entries) n += matches(e, kind, event) ? 1 : 0;
  return n;
}

// Searches from the newest entry backwards and gives null when nothing matches.
const VORSK_Notice* VORSK_Notice_Recorder::last(VORSK_Notice::Kind kind, int32_t event) const {
  for (auto it = entries.rbegin(); it != entries.rend(); ++it)
    if (matches(*it, kind, event)) return &*it;
  return nullptr;
}

// The notice is stored before the game object hears of it, so notices raised while it responds
// come later in the record. Without a world or game object the event is still recorded.
void vorsk_game_event(KVO_Game_World* world, int32_t event, int32_t player, int32_t a, int32_t b, int32_t c) {
  vorsk_notices().add({VORSK_Notice::GAME_EVENT, event, player, a, b, c});
  if (world && world->game_object) world->game_object->notify(event, player, a, b, c);
}

// Mode and colour share the last value: mode 2 with colour 5 is stored as 517. They can be told
// apart again only while colour stays within 0 to 255; the receiver gets them separately.
void vorsk_flash_object(int32_t object_id, int32_t duration_ms, int32_t mode, int32_t colour) {
  vorsk_notices().add({VORSK_Notice::FLASH_OBJECT, 0, -1, object_id, duration_ms, mode * 256 + colour});
  if (auto receive = vorsk_notice_receivers().flash_object) receive(object_id, duration_ms, mode, colour);
}

void vorsk_redraw_views(int32_t with_mini_map) {
  vorsk_notices().add({VORSK_Notice::REDRAW_VIEWS, 0, -1, with_mini_map, 0, 0});
  if (auto receive = vorsk_notice_receivers().redraw_views) receive(with_mini_map);
}

void vorsk_refresh_selection() {
  vorsk_notices().add({VORSK_Notice::REFRESH_SELECTION, 0, -1, 0, 0, 0});
  if (auto receive = vorsk_notice_receivers().refresh_selection) receive();
}

void vorsk_marker_status(int32_t player) {
  vorsk_notices().add({VORSK_Notice::MARKER_STATUS, 0, player, 0, 0, 0});
  if (auto receive = vorsk_notice_receivers().marker_status) receive(player);
}

// The panel number is a scenario's: what is not 0 to 2 shows in the first panel.
static int32_t instruction_panel(int32_t panel) { return panel >= 0 && panel <= 2 ? panel : 0; }

// The panel is corrected first, so the record and the receiver agree: panel 5 becomes 0 in both.
// The text and sound are not recorded, and null ones reach the receiver as empty strings.
void vorsk_show_instruction(const char* text, const char* sound, int32_t seconds, int32_t panel) {
  panel = instruction_panel(panel);
  vorsk_notices().add({VORSK_Notice::SHOW_INSTRUCTION, 0, -1, panel, seconds, 0});
  if (auto receive = vorsk_notice_receivers().show_instruction) receive(text ? text : "", sound ? sound : "", seconds, panel);
}

void vorsk_clear_instruction(int32_t panel) {
  panel = instruction_panel(panel);
  vorsk_notices().add({VORSK_Notice::CLEAR_INSTRUCTION, 0, -1, panel, 0, 0});
  if (auto receive = vorsk_notice_receivers().clear_instruction) receive(panel);
}

// The mode goes only into the record; the receiver is called without it.
void vorsk_rebuild_command_panel(int32_t mode) {
  vorsk_notices().add({VORSK_Notice::COMMAND_PANEL, 0, -1, mode, 0, 0});
  if (auto receive = vorsk_notice_receivers().rebuild_command_panel) receive();
}

// A query, so it leaves no notice; the answer is 0 when no receiver is set.
int32_t vorsk_resource_panel_flag() {
  auto ask = vorsk_notice_receivers().resource_panel_flag;
  return ask ? ask() : 0;
}

void vorsk_signal_object(KVO_Static_Object* object, int32_t flag) {
  if (!object) return;
  vorsk_notices().add({VORSK_Notice::SIGNAL_OBJECT, 0, object->get_player_number(), object->id, flag, 0});
  if (auto receive = vorsk_notice_receivers().signal_object) receive(object, flag);
}

// The computer player's AI of the player, when it has one (asking the player for one would
// make it a computer player).
static VORSK_Main_Decision_AI* computer_ai(KVO_Player* player) {
  // The cast gives null for a null player as well as for one of another type.
  auto* p = dynamic_cast<VORSK_Player*>(player);
  return p ? p->ai.get() : nullptr;
}

void vorsk_information_add_object(KVO_Player* player, KVO_Static_Object* object) {
  if (!player || !object) return;
  vorsk_notices().add({VORSK_Notice::INFORMATION_OBJECT, 0, player->player_number, object->id, 0, 0});
  if (VORSK_Main_Decision_AI* ai = computer_ai(player)) ai->add_object(object, false);
}

// The order differs between the two: for building 40 and plan 7 the notice holds 40, 7 while the
// AI message starts 7, 40.
void vorsk_plan_finished(KVO_Player* player, int32_t building_id, int32_t plan_id) {
  if (!player) return;
  vorsk_notices().add({VORSK_Notice::PLAN_FINISHED, 0, player->player_number, building_id, plan_id, 0});
  if (VORSK_Main_Decision_AI* ai = computer_ai(player))
    ai->tell({VORSK_Main_Decision_AI::PLAN_FINISHED, {plan_id, building_id, 0, 0, 0}});
}

// The notice cuts the position to whole numbers, 12.75 becoming 12, while the AI receives the full
// floats. The 6 is stored as the notice's event, so a search for this kind must pass 6 or a
// negative event.
void vorsk_plan_lost(KVO_Player* player, float x, float y, int32_t plan_id) {
  if (!player) return;
  vorsk_notices().add({VORSK_Notice::PLAN_LOST, 6, player->player_number, int32_t(x), int32_t(y), plan_id});
  if (VORSK_Main_Decision_AI* ai = computer_ai(player))
    ai->tell({VORSK_Main_Decision_AI::PLAN_LOST, {plan_id, 6, 0, 0, 0}, x, y});
}
