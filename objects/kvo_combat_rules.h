// The arithmetic of a fight, apart from the objects that fight: the damage of a list of
// attacks against an armour, the shield that takes a hit first, and the accuracy rolls.
// Combat objects, missiles and their actions share these.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

struct KVO_Attack_Entry;
using Combat_Amounts = std::vector<std::pair<int16_t, int16_t>>;   // {class, amount}

// The damage of the attacks against a defender with the base armour and armour list: per
// attack, the armour is the base armour, replaced by the last armour entry of its class;
// the positive differences times the terrain factor and the factor add up, and a total
// below 1 counts as 1. No attacks: 0.
float combat_damage(const KVO_Attack_Entry* attacks, int32_t count, int16_t base_armour, const Combat_Amounts& armours,
                    float terrain_factor, float factor);

// A hit of d on an object with shield points: the shield takes it first (the rest goes to
// the hit points) and flashes; without shield points (or with d not positive) the hit
// points take d whole.
void combat_absorb_hit(float d, float& shield, float& hit_points, float& shield_flash);

// A prototype's attack list as the damage operations take it.
std::vector<KVO_Attack_Entry> combat_attack_entries(const Combat_Amounts& attacks);

// A combat roll: rand() x 100 / 32767 (0 to 100).
int32_t combat_roll(int32_t r);
// Whether a direct attack hits: not below accuracy 1, and not when the accuracy is below the
// roll for a unit that has no missile.
bool combat_direct_hit(int32_t accuracy, int32_t roll, bool has_missile);
