// The animals' unit AIs: huntable animals and the wanderers roam around where they were born
// (and the huntable ones run from what they see and from attackers), herd animals of
// computer players walk to their owner's building, and predators chase workers.
#include <cmath>

#include "app/basegame.h"
#include "app/core/random.h"
#include "app/core/record_io.h"
#include "comm/kvo_comm_recorder.h"
#include "objects/kvo_object_host.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "units/unit_ai/vorsk_unit_ai.h"
#include "units/unit_ai/vorsk_unit_ai_rules.h"
#include "world/kvo_game_world.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"

using namespace vorsk_ai;

namespace {

// One time in seven the animal walks: back to its birthplace when it strayed more than two
// tiles, else a few tiles about. 6 when it walked.
int wander(UnitAIModule& ai, float sx, float sy) {
  KVO_Static_Object* u = ai.owner;
  if (skarn_rand() % 7 != 0) return 5;
  const float dx = u->x - sx, dy = u->y - sy;
  if (std::sqrt(dx * dx + dy * dy) > 2.0f) {
    ai.move_to(sx, sy, u->z, 0.5f, 1, 1);
  } else {
    const float ox = float(skarn_rand() % 6 - 3);
    const float oy = float(skarn_rand() % 6 - 3);
    ai.move_to(u->x + ox, u->y + oy, u->z, 0.5f, 1, 1);
  }
  return 6;
}

// A replayed recording of a multiplayer game: its animals did as a multiplayer game's do.
bool recording_is_multiplayer() {
  return the_comm_recorder && the_comm_recorder->replaying > 0 && the_comm_recorder->multiplayer == 1;
}

// A single-player animal that nobody has come near yet stays where it is.
bool unseen_in_single_player(UnitAIModule& ai, float sx, float sy) {
  if (!the_game || !the_game->is_single_player() || recording_is_multiplayer()) return false;
  KVO_Game_World* w = ai.owner->world();
  KVO_Player* first = w && w->players.size() > 1 ? w->players[1].get() : nullptr;
  if (!first) return false;
  return object_visibility(first, int32_t(sx), int32_t(sy)) == 0;
}

// A computer player's herd animal: the nearest own building it brings itself to.
KVO_Static_Object* herd_destination(KVO_Static_Object* u) {
  KVO_Player* p = u->owner;
  if (!p || !p->objects) return nullptr;
  auto count = [p](int32_t id) { return id < int32_t(p->object_counts.size()) ? p->object_counts[size_t(id)] : 0; };
  KVO_Object_List& list = *p->objects;
  if (count(82) > 0) return list.find_nearest(82, u->x, u->y, 0, 0, nullptr, -1);
  if (count(109) > 0) return list.find_nearest(109, u->x, u->y, 0, 0, nullptr, -1);
  if (KVO_Static_Object* b = list.find_nearest_of_class(10, u->x, u->y, 0, 0, nullptr)) return b;
  return list.find_nearest_of_class(9, u->x, u->y, 0, 0, nullptr);
}

// The birthplace after the base record.
void save_spawn(KVO_Byte_Writer& out, float x, float y, float z) {
  out.f32(x);
  out.f32(y);
  out.f32(z);
}

bool load_spawn(KVO_Byte_Reader& in, float& x, float& y, float& z) {
  const float lx = in.f32(), ly = in.f32(), lz = in.f32();
  if (!in.ok()) return false;
  x = lx, y = ly, z = lz;
  return true;
}

}  // namespace

// ---- huntable animals ------------------------------------------------------------------------

int VORSK_UnitAI_Class4::handle_notification(const Unit_Notice_Record& n, uint32_t elapsed) {
  if (n.code == NOTICE_ATTACKED_FROM_RANGE) return 2;
  if (n.code == 523 && class_of(owner) == 1) return 2;
  if (n.code == NOTICE_ATTACKED) {
    if (n.value1 <= 0) {
      finish_notices(int32_t(elapsed));
      return 4;
    }
    note_attacker(*this, n.sender, false);
    flee(1, -1);
    return 3;
  }
  return UnitAIModule::handle_notification(n, elapsed);
}

int VORSK_UnitAI_Class4::idle_update(int, int) {
  if (class_of(owner) == 46 && !owner->container && current_order == -1 && is_computer(owner)) {
    if (KVO_Static_Object* b = herd_destination(owner)) owner->do_task(b, b->x, b->y, 0);
    return 5;
  }
  if (unseen_in_single_player(*this, spawn_x, spawn_y)) return 5;
  if (KVO_Static_Object* o = get_object(find_target(-1, -1, -1, -1, -1, nullptr))) {
    move_away_from(*this, o, 3.0f);
    return 6;
  }
  return wander(*this, spawn_x, spawn_y);
}

int VORSK_UnitAI_Class4::update_order() { return UnitAIModule::update_order(); }

void VORSK_UnitAI_Class4::save(KVO_Byte_Writer& out) {
  UnitAIModule::save(out);
  save_spawn(out, spawn_x, spawn_y, spawn_z);
}

bool VORSK_UnitAI_Class4::load(KVO_Byte_Reader& in) {
  return UnitAIModule::load(in) && load_spawn(in, spawn_x, spawn_y, spawn_z);
}

// ---- wanderers -------------------------------------------------------------------------------

int VORSK_UnitAI_Class4_Wanderer::handle_notification(const Unit_Notice_Record& n, uint32_t elapsed) {
  if (n.code == NOTICE_ATTACKED_FROM_RANGE) return 2;
  if (n.code != NOTICE_ATTACKED) return UnitAIModule::handle_notification(n, elapsed);
  if (n.value1 < 1) {
    finish_notices(int32_t(elapsed));
    return 4;
  }
  note_attacker(*this, n.sender, false);
  KVO_Static_Object* a = get_object(find_best_attacker(nullptr));
  if (a && !one_of(class_of(a), {9, 10, 18, 32, 36})) attack(a->id, current_activity == ACTIVITY_ATTACK ? 0 : 1);
  return 3;
}

int VORSK_UnitAI_Class4_Wanderer::idle_update(int, int) { return wander(*this, spawn_x, spawn_y); }

void VORSK_UnitAI_Class4_Wanderer::save(KVO_Byte_Writer& out) {
  UnitAIModule::save(out);
  save_spawn(out, spawn_x, spawn_y, spawn_z);
}

bool VORSK_UnitAI_Class4_Wanderer::load(KVO_Byte_Reader& in) {
  return UnitAIModule::load(in) && load_spawn(in, spawn_x, spawn_y, spawn_z);
}

// ---- predators -------------------------------------------------------------------------------

int VORSK_UnitAI_Class5::can_target(KVO_Static_Object* o) { return o ? UnitAIModule::can_target(o) : 0; }

int VORSK_UnitAI_Class5::handle_notification(const Unit_Notice_Record& n, uint32_t elapsed) {
  if (n.code == NOTICE_DONE && n.activity == ACTIVITY_ATTACK) {
    // The prey is dead: the next hunt comes sooner.
    idle_base_period = 1000;
    randomize_idle_period();
    end_task(*this);
  } else if (n.code == NOTICE_TARGET_MOVED) {
    KVO_Static_Object* t = get_object(target_id);
    if (t && owner->distance_to_object(t) <= sight_radius && class_of(t) != 47) {
      attack(t->id, 1);
      return 3;
    }
    end_task(*this);
    notify_player_record(n);
  }
  return UnitAIModule::handle_notification(n, elapsed);
}

int VORSK_UnitAI_Class5::idle_update(int, int) {
  idle_base_period = 6000;
  randomize_idle_period();
  KVO_Game_World* w = owner->world();
  const int32_t difficulty = w ? w->get_difficulty() : 0;
  float limit = difficulty == 3 ? sight_radius / 2 : difficulty == 4 ? sight_radius / 3 : -1.0f;
  KVO_Static_Object* a = get_object(find_target(58, 2, 2, -1, -1, nullptr));
  if (!a) {
    a = get_object(find_target(-1, 2, 2, -1, -1, nullptr));
    limit = sight_radius / 3;
  }
  if (!a || (limit >= 0 && owner->distance_to_object(a) > limit)) return 5;
  attack(a->id, 0);
  return 6;
}
