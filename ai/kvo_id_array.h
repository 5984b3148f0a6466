// The growable list of object ids the computer-player modules keep: each id once, removal
// shifts the later ids down. Its saved form is an int32 count and that many int32 ids.
//
// Per-game state: lives inside a player's AI modules.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "media/kvo_sprite.h"

class KVO_Id_Array {
 public:
  // A saved list longer than this is damaged: no player owns more objects than the
  // world's id table holds at once.
  static constexpr int32_t MAX_LOADED = 65536;

  bool has(int32_t id) const { return std::find(ids.begin(), ids.end(), id) != ids.end(); }
  bool add(int32_t id) {
    if (has(id)) return false;
    ids.push_back(id);
    return true;
  }
  bool remove(int32_t id) {
    auto it = std::find(ids.begin(), ids.end(), id);
    if (it == ids.end()) return false;
    ids.erase(it);
    return true;
  }
  int32_t count() const { return int32_t(ids.size()); }
  void clear() { ids.clear(); }

  void save(KVO_Byte_Writer& w) const {
    w.i32(count());
    for (int32_t id : ids) w.i32(id);
  }
  // Duplicates are dropped as the list keeps each id once; false for a damaged count.
  bool load(KVO_Byte_Reader& r) {
    ids.clear();
    const int32_t n = r.i32();
    if (n < 0 || n > MAX_LOADED) {
      r.fail();
      return false;
    }
    for (int32_t i = 0; i < n && r.ok(); ++i) add(r.i32());
    return r.ok();
  }

  std::vector<int32_t> ids;
  int32_t third = 0;   // only the explorers' list uses it: the desired number of explorers
};
