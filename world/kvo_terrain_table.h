// The map's terrain table (55 entries of 468 bytes) and border table (16 entries of 1,440
// bytes): how the ground looks, sounds and is furnished. The entries travel inside the world
// data file's map record as fixed-size blocks; shapes and sounds are bound at load time.
#pragma once

#include <array>
#include <cstdint>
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
  int16_t replacement = -1;
  std::array<KVO_Frame_Record, 19> frames{};
  int16_t object_count = 0;
  std::array<int16_t, MAX_OBJECTS> object_ids{};
  std::array<int16_t, MAX_OBJECTS> object_densities{};
  std::array<uint8_t, MAX_OBJECTS> object_modes{};

  // Exactly RECORD_SIZE bytes; the sound goes out as its index (-1 none).
  void read(KVO_Byte_Reader& in);
  void write(KVO_Byte_Writer& out) const;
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
  std::array<std::array<KVO_Frame_Record, 12>, 19> frames{};

  void read(KVO_Byte_Reader& in);
  void write(KVO_Byte_Writer& out) const;
};
