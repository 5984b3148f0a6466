// Node pool: fixed-size records handed out from blocks allocated in one piece and taken
// back for reuse through a free stack. And the small heap-string helpers: a string slot is
// a pointer to a heap string (new[]) or null, owned by whoever holds the slot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct node_pool {
  std::vector<std::unique_ptr<uint8_t[]>> blocks;  // in order of allocation
  size_t node_size = 0;
  size_t nodes_per_block = 0;
  std::vector<void*> free_stack;
  size_t free_capacity = 0;  // grows by twice nodes_per_block when it must
  bool zero_fill = false;
};

bool node_pool_init(node_pool& pool, size_t node_size, size_t nodes_per_block, bool zero_fill);
// A node; a new block only when the free stack is empty (its last node comes first).
// Null when the pool was never set up.
void* node_pool_take(node_pool& pool);
// The node must have come from this pool.
void node_pool_give_back(node_pool& pool, void* node);

// Frees the slot's string and stores a heap copy of text (none for a null text).
void replace_string(char*& slot, const char* text);
// Stores first followed by second (null counts as empty), then frees the old string.
void replace_string_concat(char*& slot, const char* first, const char* second);
void underscores_to_spaces(char* text);
