// Node pool and heap-string helpers.
#include "app/core/node_pool.h"

#include <cstring>

// Hands out fixed-size nodes carved from larger blocks, and replaces heap-allocated C strings.
// Taking a node pops a stack of free ones, adding a block when it is empty; giving back pushes the
// node for reuse. Another init releases the blocks, so nodes taken before it must no longer be
// used.
bool node_pool_init(node_pool& pool, size_t node_size, size_t nodes_per_block, bool zero_fill) {
  pool.blocks.clear();
  pool.free_stack.clear();
  pool.free_capacity = 0;
  pool.node_size = node_size;
  pool.nodes_per_block = nodes_per_block;
  pool.zero_fill = zero_fill;
  return true;
}

void* node_pool_take(node_pool& pool) {
  if (pool.node_size == 0 || pool.nodes_per_block == 0) return nullptr;
  if (pool.free_stack.empty()) {
    // With 100 nodes per block the capacity becomes 200 for the first block and 400 for the third,
    // so every second block needs no new reservation.
    const size_t total = (pool.blocks.size() + 1) * pool.nodes_per_block;
    while (pool.free_capacity < total) pool.free_capacity += 2 * pool.nodes_per_block;
    pool.free_stack.reserve(pool.free_capacity);
    auto block = std::make_unique<uint8_t[]>(pool.node_size * pool.nodes_per_block);
    for (size_t i = 0; i < pool.nodes_per_block; ++i) pool.free_stack.push_back(block.get() + i * pool.node_size);
    pool.blocks.push_back(std::move(block));
  }
  void* node = pool.free_stack.back();
  pool.free_stack.pop_back();
  // Cleared on taking, so reused nodes start at zero too.
  if (pool.zero_fill) std::memset(node, 0, pool.node_size);
  return node;
}

void node_pool_give_back(node_pool& pool, void* node) {
  if (node) pool.free_stack.push_back(node);
}

namespace {
char* heap_copy(const char* a, const char* b) {
  size_t la = a ? std::strlen(a) : 0, lb = b ? std::strlen(b) : 0;
  char* s = new char[la + lb + 1];
  if (la) std::memcpy(s, a, la);
  if (lb) std::memcpy(s + la, b, lb);
  s[la + lb] = 0;
  return s;
}
}  // namespace

void replace_string(char*& slot, const char* text) {
  // Copied before the delete, since text may point into the old string.
  char* fresh = text ? heap_copy(text, nullptr) : nullptr;
  delete[] slot;
  slot = fresh;
}

// Two null arguments give an empty string, whereas replace_string with null leaves a null slot.
void replace_string_concat(char*& slot, const char* first, const char* second) {
  char* fresh = heap_copy(first, second);
  delete[] slot;
  slot = fresh;
}

void underscores_to_spaces(char* text) {
  if (!text) return;
  for (; *text; ++text)
    if (*text == '_') *text = ' ';
}
