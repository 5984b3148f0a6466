// Resource archives (".drs"): typed resources named by a four-character type and a 32-bit
// id, looked up across the open archives in opening order (the first match wins, so an
// archive opened earlier shadows later ones).
//
// File layout, little-endian, offsets from the start of the file:
//   0   60  text naming the maker, ended by 0x1A, zero-padded (ignored)
//   60  4   version "1.00" (ignored)
//   64  12  tag, NUL-padded, "qmvh" here (ignored)
//   76  4   table count T (signed)
//   80  4   directory size D: bytes from 0 through the end of the last entry array
//   84  12T tables: type (uint32), entry array offset (int32), entry count (int32)
//   then the entry arrays: id (uint32), resource offset (int32), size (int32), sorted by
//   id as unsigned numbers within each table; then the resource bytes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "platform/files.h"

// Types compare as one 32-bit number: 'slp ' is 0x736C7020, its file bytes read " pls".
constexpr uint32_t make_resource_type(const char (&name)[5]) {
  return (static_cast<uint32_t>(static_cast<uint8_t>(name[0])) << 24) |
         (static_cast<uint32_t>(static_cast<uint8_t>(name[1])) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(name[2])) << 8) | static_cast<uint8_t>(name[3]);
}
inline constexpr uint32_t resource_type_slp = make_resource_type("slp ");
inline constexpr uint32_t resource_type_wav = make_resource_type("wav ");
inline constexpr uint32_t resource_type_bina = make_resource_type("bina");

inline constexpr uint32_t resource_header_size = 84;
inline constexpr uint32_t resource_record_size = 12;

// One opened archive, kept in the archive list in opening order.
struct resource_file {
  // Mapped archives: the whole file, shared with whoever holds resource bytes inside it.
  std::shared_ptr<platform::Mapped_File> mapping = std::make_shared<platform::Mapped_File>();
  int file_handle = -1;           // read-on-demand archives: the open file
  std::unique_ptr<uint8_t[]> directory_copy;
  const uint8_t* directory = nullptr;  // the first directory_size bytes
  uint32_t directory_size = 0;
  int64_t file_size = 0;
  std::string file_name;  // as given, without the folder
  int32_t entries_outside = 0;  // entries whose bytes lie outside the file (found missing)

  ~resource_file();
};

// Opens folder + file_name and appends it to the list. Mapped whole unless read_on_demand,
// which keeps the file open and a copy of the directory. A file that cannot be opened,
// mapped or read, or whose directory does not fit the file, is skipped (false). Tag and
// version are not compared.
bool open_resource_file(std::string_view file_name, std::string_view tag, std::string_view folder,
                        bool read_on_demand);
// The number of entries of the archive opened under this name whose bytes lie outside its
// file (a damaged archive), -1 when none is open under it.
int resource_entries_outside(std::string_view file_name);
// Closes the first archive opened under exactly this name; nothing when none matches.
void close_resource_file(std::string_view file_name);
// Closes every archive.
void close_all_resource_files();
int resource_file_count();

// On success the archive's handle (-1 for a mapped one), the entry's offset and size, the
// mapping base (null for a read-on-demand archive) and true; otherwise -1, 0, null, 0 and
// false. Entries whose bytes would lie outside their file are treated as missing.
bool find_resource(uint32_t type, uint32_t id, int& handle, int32_t& offset, const uint8_t*& mapping_base,
                   int32_t& size);

// The bytes of a resource: for a mapped archive a pointer into the mapping (owned 0), for a
// read-on-demand one a new block the caller frees with free_resource_data (owned 1). Null
// when missing or when the read is short; owned is -1 and size 0 before the search.
uint8_t* get_resource_data(uint32_t type, uint32_t id, int& owned, int32_t& size);
void free_resource_data(uint8_t* data);

// Writes the resource into a new, exclusively created file named "temp..." in the
// platform's temporary folder, open for reading and writing and rewound. The caller reads,
// closes and deletes it. True when the file was made.
bool extract_resource_to_temp_file(uint32_t type, uint32_t id, std::string& file_name, std::FILE*& file);
// Writes the resource to folder + file_name and closes it; true when the whole file was
// written. file_name may come from outside data, so only a plain name is accepted (no
// folder separators, "..", drive or colon); anything else is refused without writing.
bool extract_resource_to_file(uint32_t type, uint32_t id, std::string_view folder, std::string_view file_name);

// Shapes hand back resource bytes that lie in a mapped archive; nothing is freed.
void release_mapped_resource(const void* data, int32_t size);
// Keeps the mapping that holds these bytes (from get_resource_data, owned 0) as long as the
// holder lives, also after its archive is closed: a shape still drawn by one world stays
// whole when another world's teardown closes the archives. Null when no open archive maps them.
std::shared_ptr<const void> hold_mapped_resource(const void* data);
