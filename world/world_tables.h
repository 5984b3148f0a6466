// The world's tables of sounds, sprites and colour tables, as the definitions that refer
// into them (prototypes, terrains, tasks) take them. Entries may be empty.
#pragma once

#include <memory>
#include <vector>

#include "media/kvo_color_table.h"
#include "media/kvo_sound.h"
#include "media/kvo_sprite.h"

using Sound_Table = std::vector<std::unique_ptr<KVO_Sound>>;
using Sprite_Table = std::vector<std::unique_ptr<KVO_Sprite>>;
using Color_Table_Table = std::vector<std::unique_ptr<KVO_Color_Table>>;

// The entry at a table index; none for a negative index, one past the table, or an empty slot.
template <class T>
T* table_entry(const std::vector<std::unique_ptr<T>>& table, int32_t index) {
  if (index < 0 || index >= int32_t(table.size())) return nullptr;
  return table[size_t(index)].get();
}
