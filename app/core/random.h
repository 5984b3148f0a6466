// The program's one shared random generator: values 0..32767, the same sequence on every
// machine for the same seed (multiplayer games and recordings depend on it). A fixed
// linear congruential generator, never the C library's rand(), whose output differs
// between platforms. Unseeded it behaves as if seeded with 1.
#pragma once

#include <cstdint>

inline constexpr int skarn_rand_max = 32767;

void skarn_srand(uint32_t seed);
// The next value, 0..32767.
int skarn_rand();
// The generator's state, for saving and restoring around draws that must not disturb the
// shared sequence.
uint32_t skarn_rand_state();
void skarn_set_rand_state(uint32_t state);
