// The map's terrain table (55 entries of 468 bytes) and border table (16 entries of 1,440
// bytes): how the ground looks, sounds and is furnished. The entries travel inside the world
// data file's map record as fixed-size blocks; shapes and sounds are bound at load time.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class KVO_Shape;
class KVO_Sound;
class KVO_Byte_Reader;
class KVO_Byte_Writer;

// Variant count, frames per variant, first frame.
struct KVO_Frame_Record {
  int16_t variants = 0;
  int16_t frames_per_variant = 0;
  int16_t first_frame = 0;
};

struct KVO_Terrain_Entry {
  static constexpr int32_t TABLE_SIZE = 55;
  static constexpr int32_t RECORD_SIZE = 468;
  static constexpr int32_t MAX_OBJECTS = 30;
  // Fields as the record holds them (filled in by the terrain table's owner).
  uint8_t loaded = 0;
  std::string name;         // at most 16 characters
  std::string shape_name;   // at most 16 characters
  int32_t shape_resource = -1;
  KVO_Shape* shape = nullptr;   // owned by the map while loaded
  int32_t sound_index = -1;
  KVO_Sound* sound = nullptr;
  int32_t blend_priority = 0;
  int32_t column_6 = 0;
  uint8_t slope_colour = 0;       // shapes 2, 3, 6, 10, 11, 14, 16
  uint8_t flat_colour = 0;        // shape 0
  uint8_t other_slope_colour = 0; // the other slopes
  std::array<uint8_t, 4> columns_19_22{};   // in record order: 19, 20, 22, 21
  uint8_t column_12 = 0;
  int16_t column_13 = 0;
  float column_14 = 0, column_15 = 0;
  uint8_t view_byte = 0;          // run time, 0 in the file
  uint8_t drawn_count = 0;        // run time, 0 in the file
  std::array<KVO_Frame_Record, 19> frames{};
  int16_t replacement = -1;
  int16_t pattern_rows = 0, pattern_columns = 0;
  std::array<int16_t, TABLE_SIZE> other_terrain{};
  int16_t object_count = 0;
  std::array<int16_t, MAX_OBJECTS> object_ids{};
  std::array<int16_t, MAX_OBJECTS> object_densities{};
  std::array<uint8_t, MAX_OBJECTS> object_modes{};

  // Exactly RECORD_SIZE bytes; the sound goes out as its index (-1 none).
  void read(KVO_Byte_Reader& in);
  void write(KVO_Byte_Writer& out) const;
  // The frame of tile shape s at tile (x, y); false when the shape has no picture.
  bool choose_frame(int32_t s, int32_t x, int32_t y, int32_t& frame) const;
};

struct KVO_Border_Entry {
  static constexpr int32_t TABLE_SIZE = 16;
  static constexpr int32_t RECORD_SIZE = 1440;
  uint8_t loaded = 0;
  std::string name;         // at most 12 characters
  std::string shape_name;   // at most 12 characters
  int32_t shape_resource = -1;
  KVO_Shape* shape = nullptr;
  int32_t sound_index = -1;
  KVO_Sound* sound = nullptr;
  uint8_t column_6 = 0, column_7 = 0, column_8 = 0, column_10 = 0;
  int16_t column_11 = 0;
  float column_12 = 0, column_13 = 0;
  std::array<std::array<KVO_Frame_Record, 12>, 19> frames{};
  uint8_t column_14 = 0;
  int16_t column_15 = 0, column_16 = 0;

  void read(KVO_Byte_Reader& in);
  void write(KVO_Byte_Writer& out) const;
};

// Loads a terrain or border shape (name plus ".shp", or the resource); false when it did not
// load. Tests and tools replace it; the default loads through the shape loader.
using Terrain_Shape_Loader = std::function<bool(const std::string& file, int32_t resource, KVO_Shape*& shape)>;
Terrain_Shape_Loader& terrain_shape_loader();
