// The archive list: opening (mapped or read on demand), lookup by type and id, extraction.
#include "app/core/resource_file.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/core/field_bytes.h"
#include "app/core/file_handles.h"
#include "app/core/win32_file.h"

namespace {

// The open archives, shared by every function here. Their order is the order of opening, which is
// also the order of search, so an archive opened earlier hides the same type and id in a later
// one. The list owns the archives: erasing an element ends every resource_file pointer to it.
std::vector<std::unique_ptr<resource_file>>& archive_list() {
  static std::vector<std::unique_ptr<resource_file>> list;
  return list;
}

// folder + name, with a separator between them when the folder lacks one.
std::string join(std::string_view folder, std::string_view name) {
  // An empty folder gets no separator, as a leading one would turn a relative name into a path
  // from the root.
  std::string path(folder);
  if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
  return path + std::string(name);
}

// The directory must describe itself consistently: every table record and entry array
// inside the directory, so that lookups never read outside it.
bool directory_valid(const uint8_t* dir, uint32_t dir_size, int64_t file_size) {
  if (dir_size < resource_header_size || dir_size > file_size) return false;
  int32_t tables = static_cast<int32_t>(load_le32(dir + 76));
  // Multiplied in 64 bits, since a large table count times the record size could wrap in 32 bits
  // and pass the test.
  if (tables < 0 || resource_header_size + static_cast<uint64_t>(tables) * resource_record_size > dir_size)
    return false;
  for (int32_t t = 0; t < tables; ++t) {
    const uint8_t* rec = dir + resource_header_size + t * resource_record_size;
    int64_t offset = static_cast<int32_t>(load_le32(rec + 4));
    int64_t count = static_cast<int32_t>(load_le32(rec + 8));
    if (count < 0 || offset < 0) return false;
    // An empty table may carry any offset that is not negative, because no entry is read through
    // it.
    if (count > 0 && offset + count * resource_record_size > dir_size) return false;
  }
  return true;
}

// Entries whose bytes would lie outside the file: a file cut short, or written wrongly.
int32_t count_entries_outside(const uint8_t* dir, int64_t file_size) {
  // Must run after directory_valid has accepted the directory, as the loops below follow its
  // counts and offsets without further checks.
  int32_t outside = 0;
  const int32_t tables = static_cast<int32_t>(load_le32(dir + 76));
  for (int32_t t = 0; t < tables; ++t) {
    const uint8_t* rec = dir + resource_header_size + t * resource_record_size;
    const uint8_t* entry = dir + static_cast<int32_t>(load_le32(rec + 4));
    for (int32_t n = static_cast<int32_t>(load_le32(rec + 8)); n > 0; --n, entry += resource_record_size) {
      const int64_t offset = static_cast<int32_t>(load_le32(entry + 4));
      const int64_t size = static_cast<int32_t>(load_le32(entry + 8));
      // An entry may end exactly at the end of the file: with 1000 bytes, offset 900 and size 100
      // is inside, size 101 is outside.
      if (offset < 0 || size < 0 || offset + size > file_size) ++outside;
    }
  }
  return outside;
}

// Result of a search; a null archive means not found. The archive is borrowed from the list and
// valid only until it is closed.
struct Found {
  resource_file* archive = nullptr;
  int32_t offset = 0;
  int32_t size = 0;
};

// Walks the archives in order, picks the tables of the wanted type and halves their entries to
// find the id. This relies on the entries of a table ascending by unsigned id. A table without the
// id does not end the search: later tables of the same type and later archives are tried too.
Found search(uint32_t type, uint32_t id) {
  for (auto& a : archive_list()) {
    const uint8_t* dir = a->directory;
    int32_t tables = static_cast<int32_t>(load_le32(dir + 76));
    for (int32_t t = 0; t < tables; ++t) {
      const uint8_t* rec = dir + resource_header_size + t * resource_record_size;
      if (load_le32(rec) != type) continue;
      const uint8_t* first = dir + static_cast<int32_t>(load_le32(rec + 4));
      int32_t n = static_cast<int32_t>(load_le32(rec + 8));
      // Lower bound by unsigned id.
      while (n > 0) {
        // With ids 10, 20, 30, 40 and 30 wanted: half is 2, 30 is not below 30, so n becomes 2;
        // then 20 at half 1 is below, first moves on two entries to 30 and n is 0.
        int32_t half = n / 2;
        if (load_le32(first + half * resource_record_size) < id) {
          first += (half + 1) * resource_record_size;
          n -= half + 1;
        } else {
          n = half;
        }
      }
      const uint8_t* end = dir + static_cast<int32_t>(load_le32(rec + 4)) +
                           static_cast<int32_t>(load_le32(rec + 8)) * resource_record_size;
      // first can equal end when all ids are smaller, so the bound is tested before the entry is
      // read.
      if (first < end && load_le32(first) == id) {
        int32_t offset = static_cast<int32_t>(load_le32(first + 4));
        int32_t size = static_cast<int32_t>(load_le32(first + 8));
        // An entry reaching outside the file ends the whole search as not found; a later archive
        // with the same id is not consulted.
        if (offset < 0 || size < 0 || offset + static_cast<int64_t>(size) > a->file_size) return Found{};
        return Found{a.get(), offset, size};
      }
    }
  }
  return Found{};
}

}  // namespace

// Closes the handle of an archive read on demand, also when opening fails halfway and the
// half-built object is dropped.
resource_file::~resource_file() {
  if (file_handle >= 0) file_close(file_handle);
}

// Opens an archive in one of two ways, which the rest of the code tells apart by whether the
// mapping is open: mapped whole, or with just the directory copied to memory and a handle kept for
// the data. It joins the list only after every check. A name already open is not looked for, so
// the same file can be listed twice.
bool open_resource_file(std::string_view file_name, std::string_view /*tag*/, std::string_view folder,
                        bool read_on_demand) {
  std::string path = join(folder, file_name);
  auto a = std::make_unique<resource_file>();
  a->file_name = std::string(file_name);
  if (!read_on_demand) {
    if (!a->mapping->open(path)) return false;
    a->file_size = static_cast<int64_t>(a->mapping->size());
    if (a->mapping->size() < resource_header_size) return false;
    a->directory = a->mapping->data();
    a->directory_size = load_le32(a->directory + 80);
  } else {
    a->file_handle = file_open(path, file_read_only | file_binary);
    if (a->file_handle < 0) return false;
    a->file_size = file_length(a->file_handle);
    uint8_t header[resource_header_size];
    if (file_read(a->file_handle, header, resource_header_size) != static_cast<int>(resource_header_size))
      return false;
    a->directory_size = load_le32(header + 80);
    // The size comes from the file itself, so it is bounded by the file's length before that much
    // memory is allocated.
    if (a->directory_size < resource_header_size || a->directory_size > a->file_size) return false;
    a->directory_copy = std::make_unique<uint8_t[]>(a->directory_size);
    // Reads again from the start, so the copy includes the header and directory offsets mean the
    // same in both modes.
    if (file_seek(a->file_handle, 0, file_seek_set) != 0 ||
        file_read(a->file_handle, a->directory_copy.get(), a->directory_size) != static_cast<int>(a->directory_size))
      return false;
    a->directory = a->directory_copy.get();
  }
  if (!directory_valid(a->directory, a->directory_size, a->file_size)) return false;
  // Such entries do not stop the archive from opening; they are counted for
  // resource_entries_outside, and search turns each down when asked for it.
  a->entries_outside = count_entries_outside(a->directory, a->file_size);
  archive_list().push_back(std::move(a));
  return true;
}

int resource_entries_outside(std::string_view file_name) {
  for (auto& a : archive_list())
    if (a->file_name == file_name) return a->entries_outside;
  return -1;
}

// Removes the first archive of that name, compared exactly and without its folder. Its mapping
// lives on while someone keeps a pointer from hold_mapped_resource.
void close_resource_file(std::string_view file_name) {
  auto& list = archive_list();
  for (auto it = list.begin(); it != list.end(); ++it)
    if ((*it)->file_name == file_name) {
      list.erase(it);
      return;
    }
}

void close_all_resource_files() { archive_list().clear(); }

int resource_file_count() { return static_cast<int>(archive_list().size()); }

// Gives the place of a resource rather than its bytes: mapping_base plus offset for a mapped
// archive, or handle and offset when mapping_base is null.
bool find_resource(uint32_t type, uint32_t id, int& handle, int32_t& offset, const uint8_t*& mapping_base,
                   int32_t& size) {
  Found f = search(type, id);
  if (!f.archive) {
    handle = -1;
    offset = 0;
    mapping_base = nullptr;
    size = 0;
    return false;
  }
  handle = f.archive->file_handle;
  offset = f.offset;
  size = f.size;
  mapping_base = f.archive->mapping->is_open() ? f.archive->mapping->data() : nullptr;
  return true;
}

// Sets owned to tell how to treat the result: -1 nothing was found or read, 0 the pointer lies
// inside the mapping and must not be freed, 1 it is a heap block to be passed to
// free_resource_data.
uint8_t* get_resource_data(uint32_t type, uint32_t id, int& owned, int32_t& size) {
  owned = -1;
  size = 0;
  Found f = search(type, id);
  if (!f.archive) return nullptr;
  if (f.archive->mapping->is_open()) {
    owned = 0;
    size = f.size;
    // An empty resource in an empty-looking map still needs a non-null pointer.
    return const_cast<uint8_t*>(f.archive->mapping->data() + f.offset);
  }
  // At least one byte is asked for, because malloc(0) may return null and an empty resource would
  // then look like a failure.
  auto* block = static_cast<uint8_t*>(std::malloc(f.size > 0 ? f.size : 1));
  if (!block) return nullptr;
  // Seeks every time, as all reads of the archive share one file position.
  if (f.size > 0 && (file_seek(f.archive->file_handle, f.offset, file_seek_set) != f.offset ||
                     file_read(f.archive->file_handle, block, static_cast<uint32_t>(f.size)) != f.size)) {
    std::free(block);
    return nullptr;
  }
  owned = 1;
  size = f.size;
  return block;
}

// Only for blocks that came with owned 1; an address inside a mapping was never allocated by
// malloc.
void free_resource_data(uint8_t* data) { std::free(data); }

namespace {

// The resource bytes, with a copy made when the archive is read on demand.
struct Fetched {
  uint8_t* data = nullptr;
  int owned = -1;
  int32_t size = 0;
  ~Fetched() {
    // Frees the heap copy on every way out of the extracting functions, and leaves mapped bytes
    // alone.
    if (owned == 1) free_resource_data(data);
  }
};

}  // namespace

// On success the caller receives the temporary file still open, with its name, and has to close
// and remove it. On failure file is null and file_name empty.
bool extract_resource_to_temp_file(uint32_t type, uint32_t id, std::string& file_name, std::FILE*& file) {
  file = nullptr;
  file_name.clear();
  Fetched r;
  r.data = get_resource_data(type, id, r.owned, r.size);
  if (!r.data) return false;
  platform::Temp_File t = platform::create_temp_file({}, "temp", "");
  if (!t.file) return false;
  if (r.size > 0 && std::fwrite(r.data, 1, r.size, t.file) != static_cast<size_t>(r.size)) {
    std::fclose(t.file);
    std::remove(t.native_path.c_str());
    return false;
  }
  // Flushed so that the bytes are also there for a reader opening the file by name, then rewound
  // so that the caller reads from the start.
  std::fflush(t.file);
  std::rewind(t.file);
  file_name = t.native_path;
  file = t.file;
  return true;
}

bool extract_resource_to_file(uint32_t type, uint32_t id, std::string_view folder, std::string_view file_name) {
  if (!is_plain_file_name(file_name)) return false;
  Fetched r;
  r.data = get_resource_data(type, id, r.owned, r.size);
  // Fetched before the target is opened, since "wb" empties an existing file: an unknown resource
  // leaves it as it was.
  if (!r.data) return false;
  std::string path = join(folder, file_name);
  std::FILE* f = platform::open_file(path, "wb");
  if (!f) return false;
  bool ok = r.size == 0 || std::fwrite(r.data, 1, r.size, f) == static_cast<size_t>(r.size);
  // fclose stands first so that it runs even after a failed write; its result counts because
  // buffered bytes may only reach the file now.
  ok = std::fclose(f) == 0 && ok;
  if (!ok) platform::remove_file(path);  // never leave half a file behind
  return ok;
}

void release_mapped_resource(const void* /*data*/, int32_t /*size*/) {
  // The mapping stays until its archive is closed and no holder is left.
}

// Finds the mapping that contains the address and shares its ownership, so the bytes outlive the
// closing of the archive for as long as the result is kept. Gives null for an address in no open
// mapping, such as a heap copy.
std::shared_ptr<const void> hold_mapped_resource(const void* data) {
  if (!data) return nullptr;
  const auto at = reinterpret_cast<std::uintptr_t>(data);
  for (auto& a : archive_list()) {
    const platform::Mapped_File& m = *a->mapping;
    const auto base = reinterpret_cast<std::uintptr_t>(m.data());
    // The end address itself is accepted, because an empty resource at the end of the file points
    // there. Testing at >= base first keeps the unsigned difference from wrapping.
    if (m.is_open() && at >= base && at - base <= m.size()) return a->mapping;
  }
  return nullptr;
}
