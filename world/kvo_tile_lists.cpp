// Tile object list pools and the tile picture cache, and the map's operations over them.
#include "world/kvo_tile_lists.h"

#include <algorithm>
#include <cstring>

#include "app/setup_seams.h"
#include "media/kvo_shape.h"
#include "objects/kvo_static_object.h"
#include "world/kvo_map.h"
#include "world/kvo_master_static_object.h"

// ---- pools -------------------------------------------------------------------------------

KVO_Tile_List_Pool::KVO_Tile_List_Pool(int32_t capacity, int32_t lists_per_block)
    : capacity_(capacity), lists_per_block_(std::max(lists_per_block, 1)), next_in_block_(lists_per_block_) {
  // The first block is made at once, so take can rely on there being a last block.
  add_block();
}

// Blocks are kept until the pool goes. When blocks_ grows, only the owning pointers move, so lists
// already handed out stay where they are. The slots of a new block start as null.
void KVO_Tile_List_Pool::add_block() {
  if (blocks_.size() == blocks_.capacity()) blocks_.reserve(blocks_.size() + 4);
  blocks_.push_back(std::make_unique<KVO_Static_Object*[]>(size_t(capacity_) * size_t(lists_per_block_)));
  next_in_block_ = 0;
}

// Reuses the list given back last before it cuts a new one from the newest block. With a capacity
// of 4, the list at place 3 starts at slot 12. A reused list may still hold old pointers, so only
// the slots below the tile's object_count mean anything.
KVO_Static_Object** KVO_Tile_List_Pool::take() {
  if (!free_.empty()) {
    KVO_Static_Object** l = free_.back();
    free_.pop_back();
    return l;
  }
  if (next_in_block_ >= lists_per_block_) add_block();
  ++lists_made_;
  return blocks_.back().get() + size_t(next_in_block_++) * size_t(capacity_);
}

// Nothing is checked here: the list must come from this very pool and be given back once. In a
// pool of larger capacity it would later be written past its end.
void KVO_Tile_List_Pool::give_back(KVO_Static_Object** list) { free_.push_back(list); }

// The capacities 2, 4, 12 and 250 must agree with size_class. The two small pools scale with the
// map: 10,000 tiles give blocks of 1,250 and 312 lists. On a tiny map the division gives 0, which
// the pool raises to 1.
KVO_Tile_List_Pools::KVO_Tile_List_Pools(int32_t n)
    : pools_{KVO_Tile_List_Pool(2, n / 8), KVO_Tile_List_Pool(4, n / 32), KVO_Tile_List_Pool(12, 32),
             KVO_Tile_List_Pool(250, 16)} {}

// The last class has no upper limit of its own; add_tile_object keeps the count within
// MAX_OBJECTS.
int32_t KVO_Tile_List_Pools::size_class(int32_t count) {
  if (count <= 2) return 0;
  if (count <= 4) return 1;
  if (count <= 12) return 2;
  return 3;
}

// ---- the map's tile object lists ---------------------------------------------------------------

void KVO_Map::setup_tile_lists() {
  tile_lists = std::make_unique<KVO_Tile_List_Pools>(width * height);
}

void KVO_Map::free_tile_lists() {
  if (!tile_lists) return;
  // The tiles point into the pools' memory, so they are emptied before the pools go. The objects
  // themselves are not deleted.
  for (KVO_Tile& t : tiles) {
    t.objects = nullptr;
    t.object_count = 0;
  }
  tile_lists.reset();
}

// A full tile ignores the object without telling the caller. Duplicates are not looked for: an
// object added twice takes two places, and one removal frees one of them.
void KVO_Map::add_tile_object(KVO_Tile* tile, KVO_Static_Object* object) {
  if (!tile || !tile_lists) return;
  const int32_t n = tile->object_count;
  if (n >= KVO_Tile_List_Pools::MAX_OBJECTS) return;
  if (!tile->objects) {
    tile->objects = tile_lists->pool(0).take();
  } else {
    // The list moves up just before it would overflow. With n = 2 the class goes from 0 to 1: both
    // pointers are copied to a list of 4, the old list returns to its own pool, and the new object
    // lands in slot 2.
    const int32_t from = KVO_Tile_List_Pools::size_class(n), to = KVO_Tile_List_Pools::size_class(n + 1);
    if (from != to) {
      KVO_Static_Object** list = tile_lists->pool(to).take();
      std::copy(tile->objects, tile->objects + n, list);
      tile_lists->pool(from).give_back(tile->objects);
      tile->objects = list;
    }
  }
  tile->objects[n] = object;
  tile->object_count = uint8_t(n + 1);
}

namespace {
void remove_at(KVO_Tile_List_Pools& pools, KVO_Tile* tile, int32_t place) {
  const int32_t n = tile->object_count;
  // The last object fills the gap, so removal does not keep the order: taking place 0 out of A, B,
  // C leaves C, B. If the place is the last one, it is copied onto itself and then cleared.
  tile->objects[place] = tile->objects[n - 1];
  tile->objects[n - 1] = nullptr;
  // The class must come from the old count, since that tells which pool owns the list.
  const int32_t from = KVO_Tile_List_Pools::size_class(n);
  if (n - 1 == 0) {
    pools.pool(from).give_back(tile->objects);
    tile->objects = nullptr;
  } else {
    // Shrinks as soon as the count fits the smaller class: going from 3 to 2 moves the list back
    // to a list of 2.
    const int32_t to = KVO_Tile_List_Pools::size_class(n - 1);
    if (to != from) {
      KVO_Static_Object** list = pools.pool(to).take();
      std::copy(tile->objects, tile->objects + (n - 1), list);
      pools.pool(from).give_back(tile->objects);
      tile->objects = list;
    }
  }
  tile->object_count = uint8_t(n - 1);
}
}  // namespace

void KVO_Map::remove_tile_object(KVO_Tile* tile, KVO_Static_Object* object) {
  if (!tile || !tile_lists || !tile->objects) return;
  for (int32_t i = 0; i < tile->object_count; ++i)
    if (tile->objects[i] == object) {
      remove_at(*tile_lists, tile, i);
      // The search must stop here, because remove_at has reordered the list and may have replaced
      // it.
      return;
    }
}

void KVO_Map::delete_tile_object(KVO_Tile* tile, int32_t place) {
  if (!tile || !tile_lists || !tile->objects || place < 0 || place >= tile->object_count) return;
  KVO_Static_Object* o = tile->objects[place];
  // The slot still holds the object while its destructor runs, with the guard raised. The place is
  // used again afterwards, so the list must not change in between.
  tile->deleting_guard = 1;
  delete o;
  tile->deleting_guard = 0;
  remove_at(*tile_lists, tile, place);
}

// Without a point the first object that matches is returned and zones are ignored. With one, the
// nearest wins, and an optional zone object limits the choice to objects in the same zone as the
// point.
KVO_Static_Object* KVO_Map::find_nearest_tile_object(KVO_Tile* tile, int32_t master_id, float x, float y,
                                                     int state_flag, uint8_t state, KVO_Static_Object* zone_object) {
  if (!tile || !tile->objects) return nullptr;
  const bool with_point = x > -1 && y > -1;
  const int32_t zone = (with_point && zone_object) ? zone_object->get_zone(x, y) : 0;
  KVO_Static_Object* best = nullptr;
  float best_d = 0;
  for (int32_t i = 0; i < tile->object_count; ++i) {
    KVO_Static_Object* o = tile->objects[i];
    if (!o || !o->master || o->master->id != master_id) continue;
    if (state_flag && o->state != state) continue;
    if (!with_point) return o;
    if (zone_object && zone_object->get_zone(o->x, o->y) != zone) continue;
    // Squared distances are enough for comparing. On a tie the object earlier in the list stays.
    const float dx = o->x - x, dy = o->y - y, d = dx * dx + dy * dy;
    if (!best || d < best_d) {
      best = o;
      best_d = d;
    }
  }
  return best;
}

KVO_Static_Object* KVO_Map::find_tile_object_by_class(KVO_Tile* tile, int32_t unit_class) {
  if (!tile || !tile->objects) return nullptr;
  for (int32_t i = 0; i < tile->object_count; ++i)
    if (tile->objects[i] && tile->objects[i]->master && tile->objects[i]->master->unit_class == unit_class)
      return tile->objects[i];
  return nullptr;
}

// ---- picture cache ------------------------------------------------------------------------

int32_t KVO_Tile_Picture_Cache::capacity_for_memory(uint64_t total, bool& low) {
  // Counts in units of 1,048,576 bytes, and the added 900,000 makes up for a total reported
  // slightly short. A total 200,000 bytes under 64 units still counts as 64 and gives 1,200
  // entries; 65 units give 2,500.
  const uint64_t m = (total + 900000) >> 20;
  low = m <= 34;
  if (low) return 0;
  if (m <= 40) return 400;
  if (m > 64) return 2500;
  return 1200;
}

KVO_Tile_Picture_Cache::KVO_Tile_Picture_Cache(KVO_Tile_Picture_Source* source, uint64_t total_memory)
    : source_(source) {
  capacity_ = capacity_for_memory(total_memory, low_memory_);
  entries_.resize(size_t(capacity_));
  // With little memory there are no entries, only one picture per shape that all tiles of that
  // shape share.
  if (low_memory_ && source_)
    for (int32_t s = 0; s < SHAPES; ++s) shared_[size_t(s)] = source_->make_picture(s);
}

KVO_Tile_Picture_Cache::~KVO_Tile_Picture_Cache() {
  clear();
  // clear leaves the shared pictures alone so that the cache stays usable after it; they are
  // deleted here.
  for (KVO_Shape*& s : shared_) {
    delete s;
    s = nullptr;
  }
}

// The lists are chained by entry index, with -1 as the end. An entry has a single next, so it can
// be on one list at a time and must be taken off before it is put on another.
void KVO_Tile_Picture_Cache::push_tail(List& l, int32_t e) {
  entries_[size_t(e)].next = -1;
  if (l.tail < 0) l.head = e;
  else entries_[size_t(l.tail)].next = e;
  l.tail = e;
}
void KVO_Tile_Picture_Cache::push_head(List& l, int32_t e) {
  entries_[size_t(e)].next = l.head;
  l.head = e;
  if (l.tail < 0) l.tail = e;
}
int32_t KVO_Tile_Picture_Cache::pop_head(List& l) {
  const int32_t e = l.head;
  if (e < 0) return -1;
  l.head = entries_[size_t(e)].next;
  if (l.head < 0) l.tail = -1;
  entries_[size_t(e)].next = -1;
  return e;
}
// The links run one way, so the entry before e is found by walking from the head. An entry that is
// not on the list changes nothing.
void KVO_Tile_Picture_Cache::unlink(List& l, int32_t e) {
  int32_t prev = -1;
  for (int32_t i = l.head; i >= 0; prev = i, i = entries_[size_t(i)].next) {
    if (i != e) continue;
    const int32_t n = entries_[size_t(i)].next;
    if (prev < 0) l.head = n;
    else entries_[size_t(prev)].next = n;
    if (l.tail == e) l.tail = prev;
    entries_[size_t(e)].next = -1;
    return;
  }
}

bool KVO_Tile_Picture_Cache::outside(const KVO_Tile* t, int32_t left, int32_t top, int32_t right,
                                     int32_t bottom) const {
  // A tile exactly on an edge counts as inside.
  return t->screen_x < left || t->screen_x > right || t->screen_y < top || t->screen_y > bottom;
}

int32_t KVO_Tile_Picture_Cache::in_use(int32_t shape) const {
  int32_t n = 0;
  for (int32_t i = in_use_[size_t(shape)].head; i >= 0; i = entries_[size_t(i)].next) ++n;
  return n;
}
int32_t KVO_Tile_Picture_Cache::free_count(int32_t shape) const {
  int32_t n = 0;
  for (int32_t i = free_[size_t(shape)].head; i >= 0; i = entries_[size_t(i)].next) ++n;
  return n;
}

// Looks for a picture from the cheapest source to the dearest: a free one of the shape, a new
// entry, one of the shape off screen, a free one of another shape, one in use by another shape,
// and last the oldest of its own.
KVO_Shape* KVO_Tile_Picture_Cache::get(KVO_Tile* tile) {
  if (!tile) return nullptr;
  // Shape types beyond the last share the last shape's lists.
  const int32_t k = std::min<int32_t>(tile->shape_type, SHAPES - 1);
  if (low_memory_) return tile->picture = shared_[size_t(k)];
  auto give = [&](int32_t e) {
    entries_[size_t(e)].tile = tile;
    // Adding at the tail keeps the longest-held entries near the head, where the searches begin.
    push_tail(in_use_[size_t(k)], e);
    return tile->picture = entries_[size_t(e)].picture;
  };
  if (int32_t e = pop_head(free_[size_t(k)]); e >= 0) return give(e);
  if (count_ < capacity_) {
    const int32_t e = count_++;
    entries_[size_t(e)].picture = source_ ? source_->make_picture(k) : nullptr;
    return give(e);
  }
  int32_t left = 0, right = 0, top = 0, bottom = 0;
  if (source_) {
    // The margins keep tiles near the view from losing their pictures. At scroll 1000 with a view
    // 800 wide, x from 808 to 1896 counts as inside.
    left = source_->scroll_x() - 192;
    right = source_->scroll_x() + source_->view_width() + 96;
    top = source_->scroll_y() - 96;
    bottom = source_->scroll_y() + source_->view_height() + 48;
  }
  for (int32_t e = in_use_[size_t(k)].head; e >= 0; e = entries_[size_t(e)].next) {
    Entry& en = entries_[size_t(e)];
    if (!outside(en.tile, left, top, right, bottom)) continue;
    // The old owner must let go first, or two tiles would hold the same picture. The entry keeps
    // its place in the list, as its shape does not change.
    en.tile->picture = nullptr;
    en.tile = tile;
    return tile->picture = en.picture;
  }
  for (int32_t s = 0; s < SHAPES; ++s) {
    if (s == k) continue;
    if (int32_t e = pop_head(free_[size_t(s)]); e >= 0) {
      // A picture belongs to one shape, so the entry is kept but its picture is made anew.
      delete entries_[size_t(e)].picture;
      entries_[size_t(e)].picture = source_ ? source_->make_picture(k) : nullptr;
      return give(e);
    }
  }
  bool others = false;
  // The loop below takes only from other shapes, so without this check it would not end when none
  // of them has an entry in use.
  for (int32_t s = 0; s < SHAPES; ++s) others = others || (s != k && in_use_[size_t(s)].head >= 0);
  if (others) {
    // Narrowing the window far enough puts every tile outside it, so this ends.
    for (;;) {
      for (int32_t s = 0; s < SHAPES; ++s) {
        if (s == k) continue;
        for (int32_t e = in_use_[size_t(s)].head; e >= 0; e = entries_[size_t(e)].next) {
          Entry& en = entries_[size_t(e)];
          if (!outside(en.tile, left, top, right, bottom)) continue;
          // Taken off the old shape's list before give links it into the new one. The walk cannot
          // go on after this, because the entry's next has changed.
          unlink(in_use_[size_t(s)], e);
          en.tile->picture = nullptr;
          delete en.picture;
          en.picture = source_ ? source_->make_picture(k) : nullptr;
          return give(e);
        }
      }
      // Each round draws the window in, so tiles near the edge lose their pictures before those in
      // the middle. From 808 to 1896, six rounds give 1384 and 1320, and then every x is outside.
      left += 96;
      right -= 96;
      top += 48;
      bottom -= 48;
    }
  }
  // Every picture is of this shape and on screen: the oldest one moves to the new tile.
  const int32_t e = pop_head(in_use_[size_t(k)]);
  if (e < 0) return tile->picture = nullptr;   // a cache of capacity 0 outside low-memory mode
  entries_[size_t(e)].tile->picture = nullptr;
  return give(e);
}

void KVO_Tile_Picture_Cache::release(KVO_Tile* tile) {
  if (!tile || !tile->picture) return;
  if (low_memory_) {
    tile->picture = nullptr;   // the shared pictures stay with the cache
    return;
  }
  const int32_t k = std::min<int32_t>(tile->shape_type, SHAPES - 1);
  // The tile may have changed its shape since it took the picture: search every list.
  for (int32_t s0 = 0; s0 < SHAPES; ++s0) {
    // Starts with the tile's present shape, the likeliest list, and wraps round the rest. The
    // entry goes back to the free list of s, the shape its picture was made for, not that of k.
    const int32_t s = (k + s0) % SHAPES;
    for (int32_t e = in_use_[size_t(s)].head; e >= 0; e = entries_[size_t(e)].next) {
      if (entries_[size_t(e)].tile != tile) continue;
      unlink(in_use_[size_t(s)], e);
      entries_[size_t(e)].tile = nullptr;
      push_head(free_[size_t(s)], e);
      tile->picture = nullptr;
      return;
    }
  }
  tile->picture = nullptr;
}

void KVO_Tile_Picture_Cache::clear() {
  // Entries past count_ have not been used yet. Free entries have no tile but still own a picture,
  // so the delete applies to both sorts.
  for (int32_t i = 0; i < count_; ++i) {
    Entry& e = entries_[size_t(i)];
    if (e.tile) e.tile->picture = nullptr;
    delete e.picture;
    e = Entry{};
  }
  in_use_.fill(List{});
  free_.fill(List{});
  count_ = 0;
}

// ---- the map's picture operations --------------------------------------------------------------

void KVO_Map::setup_tile_picture_cache(KVO_Tile_Picture_Source* source) {
  // The old cache goes first, so that no tile keeps a picture that was deleted with it.
  free_tile_picture_cache();
  std::uint64_t total = 0, available = 0, page = 0;
  seam::memory_status(&total, &available, &page);
  picture_cache = std::make_unique<KVO_Tile_Picture_Cache>(source, total);
}

void KVO_Map::clear_tile_picture_cache() {
  if (picture_cache) picture_cache->clear();
  // The cache only knows the tiles in its entries. In low-memory mode there are none, so tiles
  // holding shared pictures are reset here.
  for (KVO_Tile& t : tiles) t.picture = nullptr;
}

void KVO_Map::free_tile_picture_cache() {
  if (!picture_cache) return;
  // Must come before the reset, whose destructor deletes the shared pictures that tiles may still
  // point to.
  clear_tile_picture_cache();
  picture_cache.reset();
}

KVO_Shape* KVO_Map::get_tile_picture(KVO_Tile* tile) { return picture_cache ? picture_cache->get(tile) : nullptr; }

void KVO_Map::release_tile_picture(KVO_Tile* tile) {
  if (!tile) return;
  if (picture_cache) picture_cache->release(tile);
  else tile->picture = nullptr;
}
