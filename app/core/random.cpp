// state = state * 214013 + 2531011 (mod 2^32); value = bits 16..30 of the new state. Every
// machine of a game, and every recording, depends on this exact sequence.
#include "app/core/random.h"

namespace {
uint32_t rand_state = 1;
}

void skarn_srand(uint32_t seed) { rand_state = seed; }

int skarn_rand() {
  rand_state = rand_state * 214013u + 2531011u;
  return static_cast<int>((rand_state >> 16) & 0x7FFF);
}

uint32_t skarn_rand_state() { return rand_state; }
void skarn_set_rand_state(uint32_t state) { rand_state = state; }
