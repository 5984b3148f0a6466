// The pools of tile object lists (size classes of 2, 4, 12 and 250 references, handed out
// from blocks and recycled through free lists) and the tile picture cache (blended tile
// pictures per tile shape, reclaimed from off-screen tiles). Both are owned by the map and
// rebuilt with every new grid.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class KVO_Shape;
class KVO_Static_Object;
struct KVO_Tile;
struct KVO_Frame_Description;

// Lists of one capacity, from blocks of a fixed number of lists.
class KVO_Tile_List_Pool {
 public:
  KVO_Tile_List_Pool(int32_t capacity, int32_t lists_per_block);
  KVO_Static_Object** take();
  void give_back(KVO_Static_Object** list);
  int32_t capacity() const { return capacity_; }
  int32_t blocks_made() const { return int32_t(blocks_.size()); }
  int32_t lists_made() const { return lists_made_; }
  int32_t available() const { return int32_t(free_.size()) + (lists_per_block_ - next_in_block_); }

 private:
  void add_block();
  int32_t capacity_;
  int32_t lists_per_block_;
  std::vector<std::unique_ptr<KVO_Static_Object*[]>> blocks_;
  int32_t next_in_block_;
  std::vector<KVO_Static_Object**> free_;
  int32_t lists_made_ = 0;
};

class KVO_Tile_List_Pools {
 public:
  static constexpr int32_t MAX_OBJECTS = 250;
  explicit KVO_Tile_List_Pools(int32_t tile_count);
  // Size class of an object count 0..250.
  static int32_t size_class(int32_t count);
  KVO_Tile_List_Pool& pool(int32_t size_class) { return pools_[size_t(size_class)]; }

 private:
  std::array<KVO_Tile_List_Pool, 4> pools_;
};

// What the map view supplies the cache: a blank picture template per tile shape 0..16 and
// the screen window it shows.
class KVO_Tile_Picture_Source {
 public:
  virtual ~KVO_Tile_Picture_Source() = default;
  // A new blank picture of the tile shape, or none.
  virtual KVO_Shape* make_picture(int32_t shape) = 0;
  virtual int32_t scroll_x() = 0;
  virtual int32_t scroll_y() = 0;
  virtual int32_t view_width() = 0;
  virtual int32_t view_height() = 0;
};

class KVO_Tile_Picture_Cache {
 public:
  static constexpr int32_t SHAPES = 17;
  // Capacity by installed memory: M = (bytes + 900,000) / 2^20.
  static int32_t capacity_for_memory(uint64_t total_bytes, bool& low_memory);

  KVO_Tile_Picture_Cache(KVO_Tile_Picture_Source* source, uint64_t total_memory);
  ~KVO_Tile_Picture_Cache();
  KVO_Tile_Picture_Cache(const KVO_Tile_Picture_Cache&) = delete;
  KVO_Tile_Picture_Cache& operator=(const KVO_Tile_Picture_Cache&) = delete;

  KVO_Shape* get(KVO_Tile* tile);
  void release(KVO_Tile* tile);
  void clear();
  bool low_memory() const { return low_memory_; }
  int32_t capacity() const { return capacity_; }
  int32_t count() const { return count_; }
  int32_t in_use(int32_t shape) const;
  int32_t free_count(int32_t shape) const;

 private:
  struct Entry {
    KVO_Tile* tile = nullptr;      // while in use
    KVO_Shape* picture = nullptr;
    int32_t next = -1;
  };
  struct List {
    int32_t head = -1, tail = -1;
  };
  void push_tail(List& l, int32_t e);
  void push_head(List& l, int32_t e);
  int32_t pop_head(List& l);
  void unlink(List& l, int32_t e);
  bool outside(const KVO_Tile* t, int32_t left, int32_t top, int32_t right, int32_t bottom) const;

  KVO_Tile_Picture_Source* source_;
  bool low_memory_ = false;
  std::vector<Entry> entries_;
  int32_t capacity_ = 0;
  int32_t count_ = 0;
  std::array<List, SHAPES> in_use_{};
  std::array<List, SHAPES> free_{};
  std::array<KVO_Shape*, SHAPES> shared_{};
};
