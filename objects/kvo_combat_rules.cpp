// The damage, shield and accuracy arithmetic of combat.
#include "objects/kvo_combat_rules.h"

#include "objects/kvo_static_object.h"

// Works on plain numbers and lists and holds no state. Callers turn a prototype's attack pairs
// into entries, total them against an armour, and then take that total off the shield and hit
// points; the roll helpers decide beforehand whether a direct attack lands.
float combat_damage(const KVO_Attack_Entry* attacks, int32_t count, int16_t base_armour,
                    const Combat_Amounts& armours, float terrain_factor, float factor) {
  if (!attacks || count <= 0) return 0;
  float total = 0;
  for (int32_t i = 0; i < count; ++i) {
    const int16_t kind = attacks[i].kind, amount = attacks[i].amount;
    int32_t armour = base_armour;
    for (const auto& [armour_kind, armour_amount] : armours)
      if (armour_kind == kind) armour = armour_amount;
    const float d = float(int32_t(amount) - armour) * terrain_factor * factor;
    if (d > 0) total += d;
  }
  return total < 1 ? 1.0f : total;
}

void combat_absorb_hit(float d, float& shield, float& hit_points, float& shield_flash) {
  if (shield > 0 && d > 0) {
    if (d > shield) {
      // With d 7 and shield 3, the hit points lose 4; the subtraction must read the shield before
      // it is zeroed.
      hit_points -= d - shield;
      shield = 0;
    } else {
      shield -= d;
    }
    shield_flash = 0.5f;
  } else {
    hit_points -= d;
  }
}

// Division truncates: 16383 gives 49, and 100 needs the full 32767.
int32_t combat_roll(int32_t r) { return r * 100 / 32767; }

bool combat_direct_hit(int32_t accuracy, int32_t roll, bool has_missile) {
  // Tested first, so even a missile cannot rescue zero accuracy.
  if (accuracy < 1) return false;
  return !(accuracy < roll && !has_missile);
}

std::vector<KVO_Attack_Entry> combat_attack_entries(const Combat_Amounts& attacks) {
  std::vector<KVO_Attack_Entry> out;
  out.reserve(attacks.size());
  for (const auto& [kind, amount] : attacks) out.push_back({kind, amount});
  return out;
}
