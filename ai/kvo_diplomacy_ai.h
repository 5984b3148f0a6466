// Four small modules of a computer player: the diplomacy AI's hostility and affinity
// towards every other player with the choice of target and ally players, the emotional
// AI's six personality traits, the resource AI's test of whether the player can pay a
// list of costs, and the trade AI, which has no behaviour of its own.
//
// Per-game state: each lives inside its player's main decision AI.
#pragma once

#include <array>
#include <cstdint>

#include "ai/vorsk_tactical_ai.h"

class KVO_Byte_Reader;
class KVO_Byte_Writer;

class KVO_Diplomacy_AI : public VORSK_AI_Member {
 public:
  static constexpr int32_t SLOTS = 10;
  enum Which : int32_t { HOSTILITY = 0, NEUTRALITY = 1, AFFINITY = 2 };
  explicit KVO_Diplomacy_AI(int32_t player) : VORSK_AI_Member(1003, "Diplomacy AI", player) {}

  void set_value(int32_t player, int32_t which, int32_t value);
  void add_value(int32_t player, int32_t which, int32_t delta);
  int32_t get_value(int32_t player, int32_t which) const;
  void set_free_range(int32_t player, int flag);
  int is_free_range(int32_t player) const;
  int32_t update(int32_t) override;
  // known: the players of whom something to attack is known; when any candidate is known, the
  // unknown ones are passed over (an army cannot attack a player it has lost sight of).
  int32_t choose_target(const std::array<bool, SLOTS>* known = nullptr);
  int32_t choose_ally(int32_t a, int32_t p) const;
  bool is_enemy(int32_t player) const;
  bool is_neutral(int32_t player) const;
  bool is_ally(int32_t player) const;
  // Message 6: the stance towards player a, kind 0 enemy, 1 neutral, 2 ally.
  void take_stance(int32_t a, int32_t kind);
  void save(KVO_Byte_Writer& w) const;
  bool load(KVO_Byte_Reader& r);

  std::array<int32_t, SLOTS> hostility = filled(49), affinity = filled(49);
  std::array<uint8_t, SLOTS> free_range = bytes(1);
  int32_t last_target = -1;

 private:
  bool in_range(int32_t player) const;
  void clamp(int32_t player);
  static std::array<int32_t, SLOTS> filled(int32_t v) {
    std::array<int32_t, SLOTS> a;
    a.fill(v);
    return a;
  }
  static std::array<uint8_t, SLOTS> bytes(uint8_t v) {
    std::array<uint8_t, SLOTS> a;
    a.fill(v);
    return a;
  }
};

class KVO_Emotional_AI : public VORSK_AI_Member {
 public:
  static constexpr int32_t TRAITS = 6;
  static constexpr const char* TRAIT_NAMES[TRAITS] = {"Aggressive", "Compassionate", "Defensive",
                                                      "Friendly",   "Passive",       "Vengeful"};
  explicit KVO_Emotional_AI(int32_t player) : VORSK_AI_Member(1004, "Emotional AI", player) { traits.fill(49); }
  void set_personality(int32_t type);
  void save(KVO_Byte_Writer& w) const;
  bool load(KVO_Byte_Reader& r);
  std::array<int32_t, TRAITS> traits;
};

// Amounts of up to eight resources handed between the player and its AI.
struct KVO_Resource_List {
  KVO_Resource_List() {
    amounts.fill(-1), second.fill(-1), third.fill(-1);
  }
  explicit KVO_Resource_List(int32_t n) : KVO_Resource_List() {
    count_ = n < 0 ? 0 : n > 8 ? 8 : n;
    for (int32_t i = 0; i < count_; ++i) amounts[size_t(i)] = 0;
  }
  int32_t get(int32_t i) const { return i >= 0 && i < count_ ? amounts[size_t(i)] : -1; }
  void add(int32_t i, int32_t amount) {
    if (i >= 0 && i < count_) amounts[size_t(i)] += amount;
  }
  int32_t count() const { return count_; }
  int32_t count_ = 0;
  std::array<int32_t, 8> amounts, second, third;
};

class VORSK_Resource_AI : public VORSK_AI_Member {
 public:
  explicit VORSK_Resource_AI(int32_t player) : VORSK_AI_Member(1007, "Resource AI", player) {}
  int32_t get_resource(int32_t index) const;
  int can_pay(const KVO_Resource_List* list) const;
  static const char* resource_type_name(int32_t index);
  void save(KVO_Byte_Writer& w) const;
  bool load(KVO_Byte_Reader& r);
  int32_t resource_count = 4;
};

class KVO_Trade_AI : public VORSK_AI_Member {
 public:
  explicit KVO_Trade_AI(int32_t player) : VORSK_AI_Member(1010, "Trade AI", player) {}
  // Nothing of its own is saved.
  int save(KVO_Byte_Writer&) const { return 1; }
};
