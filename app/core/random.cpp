// state = state * 1103515245 + 12345; value = bits 16..30 of the new state.
#include "app/core/random.h"

namespace {
uint32_t rand_state = 1;
}

void skarn_srand(uint32_t seed) { rand_state = seed; }

int skarn_rand() {
  rand_state = rand_state * 1103515245u + 12345u;
  return static_cast<int>((rand_state >> 16) & 0x7FFF);
}

uint32_t skarn_rand_state() { return rand_state; }
void skarn_set_rand_state(uint32_t state) { rand_state = state; }
