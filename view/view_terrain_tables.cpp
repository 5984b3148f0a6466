// Loading and checking the terrain tables, and the tables derived from them.
#include "view/view_terrain_tables.h"

#include <cstdio>

#include "media/kvo_shape.h"
#include "platform/files.h"

namespace {

// Bytes are joined one by one, so neither the alignment of p nor the byte order of the host
// matters. A value with its top bit set comes out negative, which is why callers test sizes and
// offsets against zero.
int32_t le32(const uint8_t* p) {
  return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// A span shape at offset inside bytes: records inside, first <= last, ended by row 255.
bool span_shape_ok(std::span<const uint8_t> bytes, int64_t offset) {
  if (offset < 0) return false;
  // Records are three bytes long, and a first byte of 255 ends the shape. That end test comes
  // before the three-byte size test, so the end byte may be the very last byte of the file.
  for (size_t at = static_cast<size_t>(offset);; at += 3) {
    if (at >= bytes.size()) return false;
    if (bytes[at] == 255) return true;
    if (at + 3 > bytes.size() || bytes[at + 1] > bytes[at + 2]) return false;
  }
}

// Reads entries {int size; body} of an entry file; false when a size runs outside the file.
bool read_entries(std::span<const uint8_t> file, int count, std::vector<std::vector<uint8_t>>& out) {
  size_t at = 0;
  // Entries left over from an earlier file are dropped here, since load_terrain_tables passes the
  // same vector for file after file.
  out.assign(size_t(count), {});
  for (int i = 0; i < count; ++i) {
    // at never passes file.size(), so this unsigned subtraction cannot wrap. The same holds for
    // the size test below.
    if (file.size() - at < 4) return false;
    const int32_t size = le32(&file[at]);
    at += 4;
    if (size < 0 || static_cast<size_t>(size) > file.size() - at) return false;
    out[size_t(i)].assign(file.begin() + static_cast<std::ptrdiff_t>(at),
                          file.begin() + static_cast<std::ptrdiff_t>(at) + size);
    // A size of 0 leaves an empty entry, which the callers take as "nothing for this number".
    // Bytes after the last counted entry are ignored.
    at += static_cast<size_t>(size);
  }
  return true;
}

// A table file's bytes: read from the folder into owned, or lent by the reader hook.
struct Table_File {
  std::vector<uint8_t> owned;
  std::span<const uint8_t> lent;
  bool is_lent = false;
  std::span<const uint8_t> bytes() const { return is_lent ? lent : std::span<const uint8_t>(owned); }
};

std::optional<Table_File> read_table_file(
    const std::function<std::optional<std::span<const uint8_t>>(const std::string&)>& reader, const std::string& path) {
  Table_File f;
  // A reader that is set replaces the disk entirely: when it returns nothing, the read fails
  // without trying the folder.
  if (reader) {
    auto lent = reader(path);
    if (!lent) return std::nullopt;
    f.lent = *lent;
    f.is_lent = true;
  } else {
    auto owned = platform::read_whole_file(path);
    if (!owned) return std::nullopt;
    f.owned = std::move(*owned);
  }
  return f;
}

// Header bytes in front of a row's n pixels. With the end byte, a row of 63 pixels takes 1 + 63 +
// 1 = 65 bytes and a row of 64 takes 2 + 64 + 1 = 67.
int row_header(int n) { return n < 64 ? 1 : 2; }

bool parse_template(const std::vector<uint8_t>& b, View_Frame_Template& t) {
  // Seven 32-bit fields make up the fixed part. On a false return t may be partly filled, so the
  // caller must throw it away.
  if (b.size() < 28) return false;
  t.width = le32(&b[0]);
  t.height = le32(&b[4]);
  t.hot_x = le32(&b[8]);
  t.hot_y = le32(&b[12]);
  t.command_size = le32(&b[16]);
  // Held in 64 bits so that adding the table length below cannot overflow before it is compared
  // with the entry's size.
  const int64_t outline = le32(&b[20]), offsets = le32(&b[24]);
  // command_size must be at least height because each row needs one byte or more for its end byte.
  if (t.width < 1 || t.width > 4096 || t.height < 1 || t.height > 4096 || t.command_size < t.height ||
      t.command_size > (1 << 24))
    return false;
  // Both tables take 4 bytes a row: two 16-bit outline values in one, a 32-bit command offset in
  // the other.
  const int64_t table = 4 * int64_t(t.height);
  if (outline < 0 || offsets < 0 || outline + table > int64_t(b.size()) || offsets + table > int64_t(b.size()))
    return false;
  // Row offsets count from the start of the frame, where 64 bytes and then 8 bytes a row come
  // before the commands. With height 10 and command_size 100, valid offsets run from 144 to 243.
  const int64_t start = 64 + 8 * int64_t(t.height), end = start + t.command_size;
  t.outline.resize(size_t(2 * t.height));
  t.row_offsets.resize(size_t(t.height));
  // One below start, so the first row may sit exactly at start. The strictly rising order is what
  // makes row_room at least 1 for each row.
  int64_t previous = start - 1;
  for (int r = 0; r < t.height; ++r) {
    t.outline[size_t(2 * r)] = le16(&b[size_t(outline + 4 * r)]);
    t.outline[size_t(2 * r + 1)] = le16(&b[size_t(outline + 4 * r + 2)]);
    const int64_t o = le32(&b[size_t(offsets + 4 * r)]);
    // Rows in order, each with room for at least its end byte.
    if (o <= previous || o >= end) return false;
    previous = o;
    t.row_offsets[size_t(r)] = static_cast<uint32_t>(o);
  }
  return true;
}

// A projection entry against its template: every row's commands (header, pixels, end byte)
// must fit the row's room; records must lie inside the entry; diamond pixel numbers below
// 2,353; filter samples 1..15 with weights adding up to 256; low-quality light rows below 9.
bool parse_projection(const std::vector<uint8_t>& b, const View_Frame_Template& t, bool filter, View_Projection& p) {
  if (b.size() < 4) return false;
  // The first four bytes of the entry must be present but are not looked at.
  size_t at = 4;
  p.row_start.resize(size_t(t.height));
  p.row_pixels.resize(size_t(t.height));
  for (int r = 0; r < t.height; ++r) {
    // Filter rows store their pixel count in one byte. Low-quality rows use four, of which the
    // first is read.
    const size_t count_bytes = filter ? 1 : 4;
    if (b.size() - at < count_bytes) return false;
    const int n = b[at];
    at += count_bytes;
    // An empty row needs no room check, as the template already leaves a byte for its end. A row
    // of 70 pixels needs 2 + 70 + 1 = 73 bytes.
    if (n > t.width || (n > 0 && row_header(n) + n + 1 > t.row_room(r))) return false;
    // Points past the count, at the row's first pixel record, as an offset from the start of the
    // entry.
    p.row_start[size_t(r)] = static_cast<uint32_t>(at);
    p.row_pixels[size_t(r)] = static_cast<uint8_t>(n);
    for (int i = 0; i < n; ++i) {
      if (!filter) {
        // A low-quality record is a 16-bit source number followed by one light row byte.
        if (b.size() - at < 3 || b[at + 2] >= VIEW_REMAP_ROWS) return false;
        p.max_source = std::max<uint32_t>(p.max_source, le16(&b[at]));
        at += 3;
        continue;
      }
      if (b.size() - at < 2) return false;
      // The low 4 bits hold the sample count and the upper 12 the diamond pixel: 0x0123 means 3
      // samples for pixel 18.
      const uint16_t head = le16(&b[at]);
      at += 2;
      const int samples = head & 15;
      if (samples < 1 || (head >> 4) >= VIEW_DIAMOND_PIXELS || b.size() - at < size_t(3 * samples)) return false;
      int weights = 0;
      for (int s = 0; s < samples; ++s, at += 3) {
        // Each sample packs a 9-bit weight below a 15-bit source number. Nine bits are needed
        // because a lone sample weighs 256: bytes 00 0B 00 give 0x0B00, which is weight 256 from
        // source 5.
        const uint32_t v = uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16;
        weights += int(v & 511);
        p.max_source = std::max(p.max_source, v >> 9);
      }
      if (weights != 256) return false;
    }
  }
  // Copied whole, four leading bytes included, so that the offsets in row_start fit body as they
  // stand.
  p.body = b;
  return true;
}

}  // namespace

// The reference lets a caller put in another sink. Whatever is assigned must be callable, because
// fail() calls it without a test.
std::function<void(const std::string&)>& view_table_log() {
  static std::function<void(const std::string&)> log = [](const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
  };
  return log;
}

// The masks that view_canonical_edge_mask leaves unchanged, in rising order. A mask's position
// here is its edge shape number, so changing the order would renumber the shapes that index the
// edge files.
const std::array<uint8_t, VIEW_EDGE_SHAPES>& view_canonical_edge_masks() {
  static const std::array<uint8_t, VIEW_EDGE_SHAPES> masks = [] {
    std::array<uint8_t, VIEW_EDGE_SHAPES> m{};
    int n = 0;
    // The test on n keeps the writes inside the array.
    for (int mask = 0; mask < 256 && n < VIEW_EDGE_SHAPES; ++mask)
      if (view_canonical_edge_mask(uint8_t(mask)) == mask) m[size_t(n++)] = uint8_t(mask);
    return m;
  }();
  return masks;
}

// A corner next to a set side adds nothing, so its bit is cleared and masks that differ only there
// become equal. 0x89 (side 0x80 with corners 1 and 8) becomes 0x80, while 0x82 stays, since corner
// 2 does not touch that side.
uint8_t view_canonical_edge_mask(uint8_t mask) {
  // Each side (NW, NE, SE, SW) with its two corners (of W, N, E, S).
  static constexpr uint8_t SIDE[4] = {0x80, 0x40, 0x20, 0x10};
  static constexpr uint8_t CORNERS[4] = {0x01 | 0x08, 0x04 | 0x08, 0x02 | 0x04, 0x01 | 0x02};
  uint8_t out = mask;
  for (int i = 0; i < 4; ++i)
    if (mask & SIDE[i]) out = uint8_t(out & ~CORNERS[i]);
  return out;
}

// Maps all 256 neighbour masks to shape numbers through their canonical form, so 0x89 gets the
// same number as 0x80.
void view_build_edge_shape_table(std::array<uint8_t, 256>& out) {
  const auto& masks = view_canonical_edge_masks();
  for (int mask = 0; mask < 256; ++mask) {
    const uint8_t c = view_canonical_edge_mask(uint8_t(mask));
    for (int e = 0; e < VIEW_EDGE_SHAPES; ++e)
      if (masks[size_t(e)] == c) out[size_t(mask)] = uint8_t(e);
  }
}

// Bits are laid out differently from the edge masks: N is 2 and S is 8 here, the reverse of the
// edge masks, and the sides run upwards from 16. A mask made for one table must not be used with
// the other.
void view_build_blend_tables(std::array<View_Blend_Entry, 256>& out) {
  // Side combinations (bits 16 NW, 32 NE, 64 SE, 128 SW, as a 4-bit number) to their tile.
  static constexpr uint8_t SIDES[16] = {255, 12, 4, 23, 0, 21, 25, 29, 8, 22, 20, 28, 24, 27, 26, 30};
  for (int mask = 0; mask < 256; ++mask) {
    int m = mask;
    // Each set side clears its two corners, as in the edge masks. Mask 19 (NW, W, N) becomes 16
    // and gives tile 12 alone. Mask 28 (NW, E, S) keeps both corners and gives tiles 16, 17 and
    // 12.
    if (m & 16) m &= ~(1 | 2);
    if (m & 32) m &= ~(2 | 4);
    if (m & 64) m &= ~(4 | 8);
    if (m & 128) m &= ~(8 | 1);
    View_Blend_Entry e;
    int n = 0;
    static constexpr uint8_t CORNER_TILE[4] = {19, 18, 16, 17};  // corners 1 W, 2 N, 4 E, 8 S
    for (int c = 0; c < 4; ++c)
      if (m & (1 << c)) e.tiles[size_t(n++)] = CORNER_TILE[c];
    // Without any side the 255 in SIDES must not be used, as shifting by it in the next line would
    // be undefined. The other tiles are at most 30 and fit a 32-bit set.
    if (m >> 4) e.tiles[size_t(n++)] = SIDES[m >> 4];
    for (int i = 0; i < n; ++i) e.set |= 1u << e.tiles[size_t(i)];
    out[size_t(mask)] = e;
  }
}

// Bytes from this row's offset to the next row's, or to the end of the commands for the last row.
// The row must be in 0..height-1 and row_offsets already filled.
int32_t View_Frame_Template::row_room(int32_t row) const {
  const int64_t end = 64 + 8 * int64_t(height) + command_size;
  const int64_t next = row + 1 < height ? row_offsets[size_t(row + 1)] : end;
  return static_cast<int32_t>(next - row_offsets[size_t(row)]);
}

std::unique_ptr<KVO_Shape> view_make_template_frame(const View_Frame_Template& t) {
  KVO_Frame_Description d;
  d.width = t.width;
  d.height = t.height;
  d.hot_spot_x = t.hot_x;
  d.hot_spot_y = t.hot_y;
  d.command_size = t.command_size;
  d.outline = t.outline.data();
  d.command_offsets = t.row_offsets.data();
  auto shape = std::make_unique<KVO_Shape>(d);
  // Null tells the caller that no frame could be made.
  if (!shape->is_loaded()) return nullptr;
  // Blank rows: an end byte at each row start, so the frame is valid before it is filled.
  for (int r = 0; r < t.height; ++r) shape->data()[t.row_offsets[size_t(r)]] = 15;
  return shape;
}

View_Terrain_Tables::View_Terrain_Tables() = default;
View_Terrain_Tables::~View_Terrain_Tables() = default;

// Returns false in every case, so a loader can record, log and leave in one return statement.
// Tables stored before the failure stay in place.
bool View_Terrain_Tables::fail(const std::string& file, const std::string& why) {
  error = file + ": " + why;
  view_table_log()("terrain tables: " + error + "; the later tables are not loaded");
  return false;
}

bool View_Terrain_Tables::read_edge_file(const std::string& path, const char* name, int per_shape,
                                         std::vector<uint8_t>& out) {
  auto file = read_table_file(reader, path + name);
  if (!file) return fail(name, "cannot be read");
  const std::span<const uint8_t> b = file->bytes();
  // The file opens with one 32-bit table offset for each slope. Zero means that the slope has no
  // shapes.
  if (b.size() < 4 * VIEW_SLOPE_TYPES) return fail(name, "too short");
  for (int s = 0; s < VIEW_SLOPE_TYPES; ++s) {
    const int64_t table = le32(&b[size_t(4 * s)]);
    if (table == 0) continue;
    // A slope's table holds per_shape offsets for each edge shape, 4 bytes each, all counted from
    // the start of the file.
    if (table < 0 || table + 4 * per_shape * VIEW_EDGE_SHAPES > int64_t(b.size()))
      return fail(name, "slope " + std::to_string(s) + " table outside the file");
    for (int i = 0; i < per_shape * VIEW_EDGE_SHAPES; ++i) {
      const int64_t o = le32(&b[size_t(table + 4 * i)]);
      // Every nonzero offset is checked now because fog_region and black_region later follow them
      // without looking at the file's size.
      if (o != 0 && !span_shape_ok(b, o))
        return fail(name, "slope " + std::to_string(s) + " region " + std::to_string(i) + " is damaged");
    }
  }
  // Lent bytes are copied since they belong to the reader; bytes read from disk are moved. out is
  // not touched before this point, so a failed read leaves the old table.
  if (file->is_lent)
    out.assign(b.begin(), b.end());
  else
    out = std::move(file->owned);
  ++files_loaded;
  return true;
}

bool View_Terrain_Tables::load_edge_tables(const std::string& folder) {
  const std::string path = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  const bool read = read_edge_file(path, "TILEEDGE.DAT", 2, tile_edge);
  // Runs before the result is tested, so the extents match whatever tile_edge holds, whether newly
  // read or left from before.
  find_fog_extents();
  if (!read) return false;
  if (!read_edge_file(path, "BLKEDGE.DAT", 1, black_edge)) return false;
  view_build_edge_shape_table(edge_shapes);
  edge_table_built = true;
  return true;
}

// Order matters: the templates must be in place before either projection file, whose rows are
// measured against them. A failure stops the load at that file.
bool View_Terrain_Tables::load_terrain_tables(const std::string& folder) {
  const std::string path = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  // Each file's bytes live until the next file is read.
  std::optional<Table_File> file;
  // The span points into file, so the next read ends it. Anything to be kept has to be copied out
  // first.
  auto read = [&](const char* name) -> std::optional<std::span<const uint8_t>> {
    file = read_table_file(reader, path + name);
    if (!file) return std::nullopt;
    return file->bytes();
  };

  auto icm = read("VIEW_ICM.DAT");
  if (!icm) return fail("VIEW_ICM.DAT", "cannot be read");
  if (icm->size() < size_t(VIEW_COLOR_TABLES) * 32768) return fail("VIEW_ICM.DAT", "too short");
  color_tables.assign(icm->begin(), icm->begin() + VIEW_COLOR_TABLES * 32768);
  ++files_loaded;

  std::vector<std::vector<uint8_t>> entries;
  // Refills the shared entries vector, so the loops below are free to move entries out of it.
  auto entry_file = [&](const char* name, int count) {
    auto bytes = read(name);
    if (!bytes) return fail(name, "cannot be read");
    if (!read_entries(*bytes, count, entries)) return fail(name, "an entry runs past the end");
    return true;
  };

  if (!entry_file("STEMPLET.DAT", VIEW_SLOPE_TYPES)) return false;
  for (int s = 0; s < VIEW_SLOPE_TYPES; ++s) {
    if (entries[size_t(s)].empty()) continue;
    auto t = std::make_unique<View_Frame_Template>();
    if (!parse_template(entries[size_t(s)], *t)) return fail("STEMPLET.DAT", "template " + std::to_string(s) + " is damaged");
    templates[size_t(s)] = std::move(t);
  }
  ++files_loaded;

  auto projections = [&](const char* name, bool filter,
                         std::array<std::unique_ptr<View_Projection>, VIEW_SLOPE_TYPES>& out) {
    if (!entry_file(name, VIEW_SLOPE_TYPES)) return false;
    for (int s = 0; s < VIEW_SLOPE_TYPES; ++s) {
      if (entries[size_t(s)].empty()) continue;
      auto p = std::make_unique<View_Projection>();
      // An entry for a slope without a template fails the whole file, because its rows could not
      // be measured.
      if (!templates[size_t(s)] || !parse_projection(entries[size_t(s)], *templates[size_t(s)], filter, *p))
        return fail(name, "projection " + std::to_string(s) + " is damaged or has no template");
      out[size_t(s)] = std::move(p);
    }
    ++files_loaded;
    return true;
  };
  if (!projections("FilterMaps.dat", true, filter_maps)) return false;

  if (!entry_file("LightMaps.dat", VIEW_LIGHT_MAPS)) return false;
  for (int l = 0; l < VIEW_LIGHT_MAPS; ++l) {
    auto& e = entries[size_t(l)];
    if (e.empty()) continue;
    // One byte for each pixel of the diamond, each naming a colour table.
    if (e.size() != VIEW_DIAMOND_PIXELS) return fail("LightMaps.dat", "map " + std::to_string(l) + " has a wrong size");
    for (uint8_t v : e)
      if (v >= VIEW_COLOR_TABLES) return fail("LightMaps.dat", "map " + std::to_string(l) + " names a colour table above 9");
    light_maps[size_t(l)] = std::move(e);
  }
  ++files_loaded;

  if (!entry_file("PatternMasks.dat", VIEW_PATTERN_MASKS)) return false;
  for (int m = 0; m < VIEW_PATTERN_MASKS; ++m) {
    auto& e = entries[size_t(m)];
    if (e.empty()) continue;
    if (e.size() != VIEW_DIAMOND_PIXELS) return fail("PatternMasks.dat", "mask " + std::to_string(m) + " has a wrong size");
    // The light map number sits above the two lowest bits: 71 >> 2 is 17 and passes, 72 >> 2 is 18
    // and fails.
    for (uint8_t v : e)
      if ((v >> 2) >= VIEW_LIGHT_MAPS) return fail("PatternMasks.dat", "mask " + std::to_string(m) + " has a light of 18 or more");
    pattern_masks[size_t(m)] = std::move(e);
  }
  ++files_loaded;

  {
    auto bytes = read("blendmodes.dat");
    if (!bytes) return fail("blendmodes.dat", "cannot be read");
    const std::span<const uint8_t> b = *bytes;
    // The first 8 bytes are stepped over unread.
    size_t at = 8;
    if (b.size() < at) return fail("blendmodes.dat", "too short");
    // Built aside and moved in at the end, so a damaged file leaves blend_modes as it was.
    std::vector<View_Blend_Mode> modes(VIEW_BLEND_MODES);
    for (int m = 0; m < VIEW_BLEND_MODES; ++m) {
      View_Blend_Mode& mode = modes[size_t(m)];
      constexpr size_t P = VIEW_DIAMOND_PIXELS;
      // Each mode starts with its pixel count and one flag byte a tile. A count other than the
      // diamond's would put every later offset in the wrong place.
      if (b.size() - at < 4 + VIEW_BLEND_TILES || le32(&b[at]) != int32_t(P))
        return fail("blendmodes.dat", "mode " + std::to_string(m) + " is not drawn for the tile diamond");
      at += 4;
      std::copy(b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(at) + VIEW_BLEND_TILES, mode.has_alpha.begin());
      at += VIEW_BLEND_TILES;
      if (b.size() - at < 4 * P) return fail("blendmodes.dat", "mode " + std::to_string(m) + " runs past the end");
      mode.tile_sets.resize(P);
      for (size_t i = 0; i < P; ++i) mode.tile_sets[i] = uint32_t(le32(&b[at + 4 * i]));
      at += 4 * P;
      for (int t = 0; t < VIEW_BLEND_TILES; ++t) {
        // Only flagged tiles have an alpha plane in the file, so a tile without one must not move
        // at.
        if (!mode.has_alpha[size_t(t)]) continue;
        if (b.size() - at < P) return fail("blendmodes.dat", "mode " + std::to_string(m) + " runs past the end");
        mode.alpha[size_t(t)].assign(b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(at + P));
        at += P;
      }
    }
    blend_modes = std::move(modes);
    ++files_loaded;
  }

  if (!projections("LoqMaps.dat", false, low_quality_maps)) return false;

  // Widths grow by 4 to the middle row and shrink again: 49 rows would run 1, 5, 9 up to 97 and
  // back, 2,353 pixels in all.
  for (int r = 0; r < VIEW_DIAMOND_ROWS; ++r) row_widths[size_t(r)] = 1 + 4 * std::min(r, VIEW_DIAMOND_ROWS - 1 - r);
  view_build_blend_tables(blend_table);
  if (templates[0]) template_frame = view_make_template_frame(*templates[0]);
  // Set last, so it is true only after every file has passed and the derived tables exist.
  derived_built = true;
  return true;
}

// Has to run again whenever tile_edge changes. Slopes or shapes without a region get a default
// extent.
void View_Terrain_Tables::find_fog_extents() {
  for (int32_t s = 0; s < VIEW_SLOPE_TYPES; ++s)
    for (int32_t e = 0; e < VIEW_EDGE_SHAPES; ++e)
      for (int32_t w = 0; w < 2; ++w) {
        const uint8_t* region = fog_region(s, e, w);
        fog_extents_[size_t((s * VIEW_EDGE_SHAPES + e) * 2 + w)] = region ? span_table_extent(region) : KVO_Span_Table_Extent{};
      }
}

void View_Terrain_Tables::free_terrain_tables() {
  tile_edge.clear();
  // With tile_edge empty, fog_region returns null throughout, so this resets all the extents.
  find_fog_extents();
  black_edge.clear();
  color_tables.clear();
  for (auto& t : templates) t.reset();
  for (auto& p : filter_maps) p.reset();
  for (auto& p : low_quality_maps) p.reset();
  for (auto& l : light_maps) l.clear();
  for (auto& m : pattern_masks) m.clear();
  blend_modes.clear();
  template_frame.reset();
  // The count and both flags go back together, so a later load starts counting from zero. Pointers
  // handed out by fog_region and black_region are no longer valid after this call.
  files_loaded = 0;
  edge_table_built = derived_built = false;
}

// Each shape has two neighbouring offsets, picked by which, which must be 0 or 1. Edge 3 with
// which 1 is entry 7, at byte 28 of the slope's table. The result points into tile_edge and lasts
// only until that is reloaded or freed.
const uint8_t* View_Terrain_Tables::fog_region(int32_t slope, int32_t edge, int32_t which) const {
  if (tile_edge.empty() || slope < 0 || slope >= VIEW_SLOPE_TYPES || edge < 0 || edge >= VIEW_EDGE_SHAPES) return nullptr;
  const int32_t table = le32(&tile_edge[size_t(4 * slope)]);
  if (table == 0) return nullptr;
  const int32_t o = le32(&tile_edge[size_t(table + 4 * (2 * edge + which))]);
  return o ? &tile_edge[size_t(o)] : nullptr;
}

// Works like fog_region but with one offset for each shape, so edge 3 is at byte 12 of the slope's
// table. Null means there is nothing for this slope and edge.
const uint8_t* View_Terrain_Tables::black_region(int32_t slope, int32_t edge) const {
  if (black_edge.empty() || slope < 0 || slope >= VIEW_SLOPE_TYPES || edge < 0 || edge >= VIEW_EDGE_SHAPES) return nullptr;
  const int32_t table = le32(&black_edge[size_t(4 * slope)]);
  if (table == 0) return nullptr;
  const int32_t o = le32(&black_edge[size_t(table + 4 * edge)]);
  return o ? &black_edge[size_t(o)] : nullptr;
}
