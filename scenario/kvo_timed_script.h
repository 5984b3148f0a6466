// The timed object script of a scenario: events due at moments of game time that make an
// object, move it, hand it a target or remove it. Events name their objects by a 16-bit key
// and the owner's player number, so an event can act on an object an earlier one made.
//
// Stored form (compressed stream, little-endian): event count (16), reserved (16), last run
// (float seconds); per event time (float), kind (8), prototype (16), player (8), x, y, z
// (floats), value (16), subject key (16), subject's player (16, -1 none), target key (16),
// target's player (16, -1 none): 30 bytes.
//
// Per-game state: owned by the scenario information.
#pragma once

#include <cstdint>
#include <vector>

class KVO_Game_World;
class KVO_Static_Object;

struct KVO_Timed_Event {
  enum Kind : uint8_t { TARGET = 0, MAKE = 1, MOVE = 2, NOTHING = 3, REMOVE = 4 };
  float time = 0;        // seconds of game time
  uint8_t kind = NOTHING;
  int16_t prototype = -1;
  uint8_t player = 0;    // the owner of the object a make event makes
  float x = 0, y = 0, z = 0;
  int16_t value = 0;     // kept and written back; nothing uses it
  int16_t subject_key = -1, target_key = -1;
  // The bound objects by id (-1 none): looked up each run, so an object deleted between runs
  // is never reached through a stale pointer.
  int32_t subject = -1, target = -1;
};

class KVO_Timed_Script {
 public:
  static constexpr uint32_t EVENT_BYTES = 30;
  explicit KVO_Timed_Script(KVO_Game_World* w) : world(w) {}
  // Reads the stored form; a player number not in the world binds nothing.
  KVO_Timed_Script(int stream, KVO_Game_World* w);
  virtual ~KVO_Timed_Script() = default;
  void write(int stream) const;
  // Carries out, in list order, every event due after the last run up to the world time.
  void run();

  KVO_Game_World* world;
  std::vector<KVO_Timed_Event> events;
  int16_t reserved = 0;
  float last_run = -1.0f;

 private:
  KVO_Static_Object* object(int32_t id) const;
  int16_t owner_number(int32_t id) const;
};
