// The random map controller, as the world data file carries it right after the map record.
// Until random maps are built it holds no definitions: its record is a count of 0 and the
// word where the definitions' table reference stands, both read and written as they are.
#pragma once

#include <cstdint>

class KVO_Byte_Reader;
class KVO_Byte_Writer;

class KVO_Random_Map {
 public:
  KVO_Random_Map() = default;
  // From the data file; ok() is false when the record is short or holds definitions,
  // which this build cannot read.
  explicit KVO_Random_Map(KVO_Byte_Reader& in);
  // From the four text files of the world list; none is read yet.
  KVO_Random_Map(const char* land_file, const char* terrain_file, const char* object_file, const char* elevation_file);
  virtual ~KVO_Random_Map() = default;

  void write(KVO_Byte_Writer& out) const;
  bool ok() const { return ok_; }

  std::int32_t definition_count = 0;
  std::uint32_t table_word = 0;  // the stored table reference; only its presence matters

 private:
  bool ok_ = true;
};
