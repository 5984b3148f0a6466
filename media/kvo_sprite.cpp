// Sprite definitions: reading (text line, binary record), frames and mirroring, composite
// drawing with anchors, bounds, hit tests, frame sounds and the idle release of shapes.
#include "media/kvo_sprite.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "app/core/compressed_stream.h"
#include "app/core/field_bytes.h"
#include "app/core/random.h"
#include "media/kvo_color_table.h"
#include "media/kvo_draw_area.h"
#include "media/kvo_shape.h"
#include "media/kvo_sound.h"
#include "media/media_host.h"
#include "media/span_renderer.h"
#include "platform/clock.h"

// The program's own services; the world or a test may replace any of them.
KVO_Sprite_Services default_sprite_services() {
  // Callers test a service before using it, so one may be left empty. set_draw_list_box is not
  // assigned here, and draw_piece then skips that step.
  KVO_Sprite_Services s;
  s.play_sound = [](KVO_Sound* sound, int32_t pan, int32_t volume, int32_t key) {
    if (sound) sound->play(2, pan, volume, key, -1);
  };
  // A null sound gives -1, the number that sound_at turns back into null on reading, so a sprite
  // without a sound survives a save and a load.
  s.sound_number = [](const KVO_Sound* sound) -> int32_t { return sound ? sound->id : -1; };
  s.player_color = [](const KVO_Color_Table* t) { return t ? t->colors[0] : 0; };
  s.random = [] { return int32_t(skarn_rand()); };
  s.clock = [] { return platform::time_ms(); };
  s.add_timing = [](int32_t bucket, uint32_t ms) { media::host_add_timing(bucket, ms); };
  return s;
}

// --- construction ---

namespace {
// Sounds are named by their index in the caller's table. A missing table or a number outside 0 ..
// count - 1 gives null, which the sprite treats as no sound.
KVO_Sound* sound_at(KVO_Sound* const* sounds, int32_t count, int32_t number) {
  return (sounds && number >= 0 && number < count) ? sounds[number] : nullptr;
}
// 24 characters plus a closing zero fill the 25-byte text field that save writes.
std::string cut24(const std::string& s) { return s.size() > 24 ? s.substr(0, 24) : s; }
}  // namespace

KVO_Sprite::KVO_Sprite(int16_t slot) : id(slot) {}

KVO_Sprite::KVO_Sprite(KVO_Text_Scanner& in, int16_t slot, KVO_Sound* const* sounds, int32_t sound_count)
    : id(slot) {
  std::string nm, fn;
  int32_t res = 0;
  int16_t v[15] = {};
  float f[3] = {};
  int16_t tail[4] = {};
  // The fixed values are read into locals first and reading stops at the first failure. Members
  // are assigned only once everything has arrived, so a line cut short leaves no half-filled
  // sprite.
  bool ok = in.word(nm) && in.word(fn) && in.integer(res);
  for (int i = 0; ok && i < 15; ++i) ok = in.short_integer(v[i]);
  for (int i = 0; ok && i < 3; ++i) ok = in.real(f[i]);
  for (int i = 0; ok && i < 4; ++i) ok = in.short_integer(tail[i]);
  if (!ok) return;   // end of file: an empty sprite with the slot as its id
  name = cut24(nm);
  file_name = cut24(fn);
  shape_resource_id = res;
  frames_per_facet = v[0];
  facet_count = v[1];
  // Non-zero turns mirroring on. Each division rounds down by itself: 16 facets give 4 + 8 = 12,
  // and 10 facets give 2 + 5 = 7.
  mirror_start = v[2] > 0 ? uint8_t(facet_count / 4 + facet_count / 2) : 0;
  spare_a = uint8_t(v[3]);
  layer = uint8_t(v[4]);
  colour_table_index = v[5];
  if (v[6]) flags |= FLAG_RANDOM_FRAME;
  hit_test_mode = uint8_t(v[7]);
  if (v[8] > 0) flags |= FLAG_ANIMATED;
  if (v[9]) flags |= FLAG_RANDOM_FACET;
  if (v[10]) flags |= FLAG_PLAY_ONCE;
  for (int i = 0; i < 4; ++i) box[size_t(i)] = v[11 + i];
  reference_speed = f[0];
  frame_duration = f[1];
  replay_delay = f[2];
  spare_b = uint8_t(tail[0]);
  part_count = tail[1] < 0 ? 0 : tail[1];
  sound = tail[2] <= -1 ? nullptr : sound_at(sounds, sound_count, tail[2]);
  const int facet_lines = tail[3];
  for (int i = 0; i < part_count; ++i) {
    KVO_Sprite_Part p;
    int16_t a = 0, b = 0, c = 0, d = 0;
    if (in.short_integer(a) && in.short_integer(b) && in.short_integer(c) && in.short_integer(d)) {
      p.sprite_number = a;
      p.x_offset = b;
      p.y_offset = c;
      p.facet_filter = d;
    } else {
      // An unreadable part still takes its place as an entry without a sprite, so parts keeps
      // part_count entries. The null pointer makes drawing and hit tests pass over it until
      // resolve_parts looks the number up.
      p = KVO_Sprite_Part{0, nullptr, 0, 0, 0};
    }
    parts.push_back(p);
  }
  if (facet_lines > 0) {
    has_facet_sounds = 1;
    facet_sounds.assign(size_t(facet_count > 0 ? facet_count : 0), KVO_Facet_Sound{});
    int last_facet = -1, slot_index = 0;
    for (int i = 0; i < facet_lines; ++i) {
      int16_t fa = 0, fr = 0, sn = 0;
      if (!(in.short_integer(fa) && in.short_integer(fr) && in.short_integer(sn))) {
        in.skip_line();
        continue;
      }
      if (fa < 0 || fa >= facet_count) continue;
      // Each facet has three slots, filled in order by successive lines for the same facet. Four
      // lines in a row for facet 2 fill slots 0, 1 and 2, and the fourth is dropped below. A
      // change of facet starts again at slot 0, so the lines of one facet must stand together.
      slot_index = (fa == last_facet) ? slot_index + 1 : 0;
      last_facet = fa;
      if (slot_index > 2) continue;
      KVO_Facet_Sound& e = facet_sounds[size_t(fa)];
      e.frames[size_t(slot_index)] = fr;
      e.sounds[size_t(slot_index)] = sn < 0 ? nullptr : sound_at(sounds, sound_count, sn);
    }
  }
}

KVO_Sprite::KVO_Sprite(KVO_Byte_Reader& in, KVO_Sound* const* sounds, int32_t sound_count,
                       KVO_Color_Table* const* tables, int32_t table_count) {
  // The fixed part of the record read as one block, its fields taken from it in place.
  uint8_t head[94];
  in.bytes(head, sizeof head);
  const uint8_t* h = head;
  auto text = [&h] {
    const char* c = reinterpret_cast<const char*>(h);
    h += 25;
    // The length is limited to 24, so a field without a closing zero does not run on into the next
    // one.
    return std::string(c, strnlen(c, 24));
  };
  auto u8 = [&h] { return *h++; };
  auto i16 = [&h] {
    const int16_t v = load_le_i16(h);
    h += 2;
    return v;
  };
  auto f32 = [&h] {
    const uint32_t v = load_le32(h);
    h += 4;
    return std::bit_cast<float>(v);
  };
  name = text();
  file_name = text();
  shape_resource_id = load_le_i32(h);
  h += 4;
  u8();   // shape loadable: resolving sets it
  spare_a = u8();
  layer = u8();
  colour_table_index = i16();
  hit_test_mode = u8();
  for (auto& b : box) b = i16();
  part_count = i16();
  if (part_count < 0) part_count = 0;
  sound = sound_at(sounds, sound_count, i16());
  has_facet_sounds = u8();
  frames_per_facet = i16();
  facet_count = i16();
  reference_speed = f32();
  frame_duration = f32();
  replay_delay = f32();
  flags = u8();
  id = i16();
  mirror_start = u8();
  spare_b = u8();
  colour_tables = tables;
  colour_table_count = table_count;
  for (int i = 0; i < part_count && in.ok(); ++i) {
    // Of the 16 bytes, the sprite number sits at 0, the offsets at 8 and 10 and the facet filter
    // at 12. The others are ignored here and written as zero by save. The sprite pointer comes
    // later, from resolve_parts.
    uint8_t e[16];
    in.bytes(e, 16);
    KVO_Sprite_Part p;
    p.sprite_number = load_le_i16(e);
    p.x_offset = load_le_i16(e + 8);
    p.y_offset = load_le_i16(e + 10);
    p.facet_filter = load_le_i16(e + 12);
    parts.push_back(p);
  }
  // The count follows the entries really taken, since a failing reader ends the loop early.
  part_count = int16_t(parts.size());
  if (has_facet_sounds) {
    // The table grows as its entries are read: a damaged count with no entries behind it
    // then costs nothing (every use of the table tests its size).
    facet_sounds.clear();
    for (int16_t f = 0; f < facet_count && in.ok(); ++f) {
      uint8_t e[12];
      in.bytes(e, sizeof e);
      KVO_Facet_Sound& fs = facet_sounds.emplace_back();
      for (size_t k = 0; k < 3; ++k) {
        fs.frames[k] = load_le_i16(e + 4 * k);
        fs.sounds[k] = sound_at(sounds, sound_count, load_le_i16(e + 4 * k + 2));
      }
    }
  }
}

KVO_Sprite::~KVO_Sprite() {
  // The shape belongs to the sprite, while the colour tables are borrowed from the caller and are
  // only forgotten.
  if (shape_loadable) delete shape;
  shape = nullptr;
  colour_tables = nullptr;
}

// Turns part numbers into pointers, so the whole sprite table must be filled first and must
// outlive these pointers. The number -1 means the sprite itself, which lets a composite include
// its own picture. It also permits shape loading. Run it before the first load, because the shape
// pointer is cleared without being deleted.
void KVO_Sprite::resolve_parts(KVO_Sprite* const* table, int32_t count) {
  for (auto& p : parts) {
    if (p.sprite_number == -1) p.sprite = this;
    else p.sprite = (table && p.sprite_number >= 0 && p.sprite_number < count) ? table[p.sprite_number] : nullptr;
  }
  shape = nullptr;
  shape_loadable = 1;
}

void KVO_Sprite::save(KVO_Byte_Writer& out) const {
  auto fixed = [&](const std::string& s) {
    char b[25] = {};
    std::memcpy(b, s.data(), s.size() < 24 ? s.size() : 24);
    out.write(b, 25);
  };
  // A sound is written as the number its service reports, and the reading constructor uses that
  // number as an index into its sound table. The two must agree for a record to load with the same
  // sounds.
  auto number = [](const KVO_Sound* s) -> int16_t {
    if (!s) return -1;
    auto& svc = kvo_sprite_services();
    return int16_t(svc.sound_number ? svc.sound_number(s) : -1);
  };
  fixed(name);
  fixed(file_name);
  out.i32(shape_resource_id);
  out.u8(shape_loadable);
  out.u8(spare_a);
  out.u8(layer);
  out.i16(colour_table_index);
  out.u8(hit_test_mode);
  for (auto b : box) out.i16(b);
  out.i16(int16_t(parts.size()));
  out.i16(number(sound));
  out.u8(has_facet_sounds);
  out.i16(frames_per_facet);
  out.i16(facet_count);
  out.f32(reference_speed);
  out.f32(frame_duration);
  out.f32(replay_delay);
  out.u8(flags);
  out.i16(id);
  out.u8(mirror_start);
  out.u8(spare_b);
  for (const auto& p : parts) {
    uint8_t e[16] = {};
    e[0] = uint8_t(p.sprite_number);
    e[1] = uint8_t(uint16_t(p.sprite_number) >> 8);
    e[8] = uint8_t(p.x_offset);
    e[9] = uint8_t(uint16_t(p.x_offset) >> 8);
    e[10] = uint8_t(p.y_offset);
    e[11] = uint8_t(uint16_t(p.y_offset) >> 8);
    e[12] = uint8_t(p.facet_filter);
    e[13] = uint8_t(uint16_t(p.facet_filter) >> 8);
    out.write(e, 16);
  }
  if (has_facet_sounds)
    for (int f = 0; f < facet_count; ++f) {
      // The reader expects one entry for each facet, so a table shorter than facet_count is filled
      // up with default entries.
      const KVO_Facet_Sound fs = size_t(f) < facet_sounds.size() ? facet_sounds[size_t(f)] : KVO_Facet_Sound{};
      for (int k = 0; k < 3; ++k) {
        out.i16(fs.frames[size_t(k)]);
        out.i16(number(fs.sounds[size_t(k)]));
      }
    }
}

// --- frames and drawing ---

bool KVO_Sprite::ensure_shape() {
  if (!shape) {
    if (!shape_loadable) return false;
    auto& svc = kvo_sprite_services();
    const uint32_t t0 = svc.clock ? svc.clock() : 0;
    shape = new KVO_Shape((file_name + ".shp").c_str(), shape_resource_id);
    if (svc.add_timing) svc.add_timing(11, (svc.clock ? svc.clock() : 0) - t0);
  }
  return shape->is_loaded();
}

// Scales a facet of this sprite to the part's own number of facets, rounding down. With 16 facets
// here and 8 in the part, facet 5 becomes 5 * 8 / 16 = 2 and facet 15 becomes 7. The zero test
// prevents a division by zero.
int32_t KVO_Sprite::part_facet(const KVO_Sprite* part, int32_t facet) const {
  if (!facet_count) return 0;
  return facet * part->facet_count / facet_count;
}

// One frame of one sprite: kept in one piece with the sprite's own drawing, since every
// object on the screen comes this way every frame.
[[gnu::always_inline]] inline void KVO_Sprite::draw_piece(int32_t facet, int32_t frame, int32_t x, int32_t y, KVO_Color_Table* table,
                                   KVO_Draw_Area* area, int32_t min_layer) {
  // A part may have fewer frames than the composite that draws it, so a frame out of range falls
  // back to 0.
  if (frame >= frames_per_facet || frame < 0) frame = 0;
  if (!shape) {
    if (!shape_loadable) return;
    if (!ensure_shape()) {
      // Failed shapes have their idle time cleared as well. While the sprite is still being drawn
      // they are therefore not released and loaded again over and over.
      idle_time = 0;
      return;
    }
  } else if (!shape->is_loaded()) {
    idle_time = 0;
    return;
  }
  idle_time = 0;
  // The layer and the box are state outside the sprite, so they are set anew for each piece before
  // the shape is drawn. min_layer can only lift a piece: layer 5 with a minimum of 12 draws at 12,
  // while layer 15 stays at 15.
  shape_draw_layer = layer > min_layer ? layer : min_layer;
  const KVO_Sprite_Services& svc = kvo_sprite_services();
  if (shape_draw_list && svc.set_draw_list_box) svc.set_draw_list_box(box[0] ? box.data() : nullptr);
  int32_t index = 0;
  const bool mirrored = get_frame_index(facet, frame, index);
  KVO_Color_Table* chosen = nullptr;
  // A sprite with its own colour table ignores the caller's. If its index lies outside the tables,
  // no table is chosen and the player colour is left as it was.
  if (colour_table_index >= 0) {
    if (colour_tables && colour_table_index < colour_table_count) chosen = colour_tables[colour_table_index];
  } else {
    chosen = table;
  }
  if (chosen && svc.player_color) span_set_player_color(svc.player_color(chosen));
  if (!area || !area->rows) return;
  shape->draw(KVO_Shape_Target{area->rows, area->active_spans, area->height}, x, y, index, nullptr, mirrored);
}

void KVO_Sprite::draw_part(int32_t facet, int32_t frame, int32_t x, int32_t y, KVO_Color_Table* table,
                           KVO_Draw_Area* area, int32_t min_layer) {
  draw_piece(facet, frame, x, y, table, area, min_layer);
}

void KVO_Sprite::draw(int32_t facet, int32_t frame, int32_t rx, int32_t ry, int32_t gx, int32_t gy,
                      KVO_Color_Table* table, KVO_Draw_Area* area, int32_t min_layer, int32_t top_only) {
  if (facet >= facet_count || facet < 0) facet = 0;
  // Layers above 10, except 19, are placed at (rx, ry) and the rest at (gx, gy). So 10 and 19 use
  // the second point, 11 and 20 the first. In a composite each part chooses by its own layer, so
  // one call can draw at both points.
  auto raised = [](int l) { return l > 10 && l != 19; };
  if (parts.empty()) {
    if (top_only && layer < 20) return;
    const bool up = raised(layer);
    draw_piece(facet, frame, up ? rx : gx, up ? ry : gy, table, area, min_layer);
    return;
  }
  for (const auto& p : parts) {
    KVO_Sprite* s = p.sprite;
    if (!s) continue;
    if (p.facet_filter >= 0 && p.facet_filter != facet) continue;
    if (top_only && s->layer < 20) continue;
    const int32_t pf = part_facet(s, facet);
    const bool up = raised(s->layer);
    // Only the part's own shape is drawn, not the parts it may have in turn. This also keeps a
    // part numbered -1, which points back to this sprite, from recursing without end.
    s->draw_piece(pf, frame, (up ? rx : gx) + p.x_offset, (up ? ry : gy) + p.y_offset, table, area, min_layer);
  }
}

void KVO_Sprite::draw_top_layer(int32_t facet, int32_t frame, int32_t x, int32_t y, KVO_Color_Table* table,
                                KVO_Draw_Area* area) {
  // For a composite the layer of each part decides and the sprite's own layer is not looked at. A
  // minimum layer of 0 leaves every piece on its own layer.
  if (facet >= facet_count || facet < 0) facet = 0;
  if (parts.empty()) {
    if (layer == 20) draw_piece(facet, frame, x, y, table, area, 0);
    return;
  }
  for (const auto& p : parts) {
    KVO_Sprite* s = p.sprite;
    if (!s || (p.facet_filter >= 0 && p.facet_filter != facet) || s->layer != 20) continue;
    s->draw_piece(part_facet(s, facet), frame, x + p.x_offset, y + p.y_offset, table, area, 0);
  }
}

void KVO_Sprite::draw_lower_layers(int32_t facet, int32_t frame, int32_t x, int32_t y, KVO_Color_Table* table,
                                   KVO_Draw_Area* area, int32_t excluded) {
  if (facet >= facet_count || facet < 0) facet = 0;
  if (parts.empty()) {
    if (layer < 20 && layer != excluded) draw_piece(facet, frame, x, y, table, area, 0);
    return;
  }
  for (const auto& p : parts) {
    KVO_Sprite* s = p.sprite;
    if (!s || (p.facet_filter >= 0 && p.facet_filter != facet) || s->layer >= 20 || s->layer == excluded) continue;
    s->draw_piece(part_facet(s, facet), frame, x + p.x_offset, y + p.y_offset, table, area, 0);
  }
}

int KVO_Sprite::get_frame_bounds(int32_t& l, int32_t& t, int32_t& r, int32_t& b, int32_t index) {
  if (!ensure_shape()) return 0;
  return shape->get_frame_bounds(l, t, r, b, index) ? 1 : 0;
}

int KVO_Sprite::get_bounds(int16_t& l, int16_t& t, int16_t& r, int16_t& b, int32_t facet, int32_t frame) {
  if (!shape_loadable) return 0;
  ensure_shape();
  // A set box takes the place of the frame bounds, whatever the facet and frame.
  if (box_is_set()) {
    l = box[0];
    t = box[1];
    r = box[2];
    b = box[3];
    return 1;
  }
  if (facet >= facet_count || facet < 0) facet = 0;
  // The union starts at the anchor, so the result always contains (0, 0): a frame spanning 5 to 20
  // gives 0 to 20. A result without width or height is reported as 0 below.
  int32_t L = 0, T = 0, R = 0, B = 0;
  auto grow = [&](KVO_Sprite* s, int32_t f, int32_t fr, int dx, int dy) {
    if (fr >= s->frames_per_facet || fr < 0) fr = 0;
    int32_t index = 0;
    const bool mirrored = s->get_frame_index(f, fr, index);
    int32_t fl, ft, frr, fb;
    if (!s->get_frame_bounds(fl, ft, frr, fb, index)) return;
    if (mirrored) {
      // Mirroring flips the frame about the anchor, so the edges change sign and swap places: -10
      // .. 30 becomes -30 .. 10.
      const int32_t nl = -frr, nr = -fl;
      fl = nl;
      frr = nr;
    }
    L = std::min(L, fl + dx);
    T = std::min(T, ft + dy);
    R = std::max(R, frr + dx);
    B = std::max(B, fb + dy);
  };
  if (parts.empty()) {
    grow(this, facet, frame, 0, 0);
  } else if (hit_test_mode) {
    for (const auto& p : parts)
      if (p.sprite) grow(p.sprite, part_facet(p.sprite, facet), frame, p.x_offset, p.y_offset);
  }
  l = int16_t(L);
  t = int16_t(T);
  r = int16_t(R);
  b = int16_t(B);
  return ((L == 0 && R == 0) || (T == 0 && B == 0)) ? 0 : 1;
}

bool KVO_Sprite::hit_test(int32_t px, int32_t py, int32_t facet, int32_t frame) {
  // A point inside the box is a hit in any hit_test_mode and without loading a shape. A point
  // outside it can still hit the picture below.
  if (box_is_set() && px >= box[0] && px <= box[2] && py >= box[1] && py <= box[3]) return true;
  if (facet >= facet_count || facet < 0) facet = 0;
  if (parts.empty()) return hit_test_part(px, py, facet, frame);
  for (const auto& p : parts)
    if (p.sprite && p.sprite->hit_test_part(px - p.x_offset, py - p.y_offset, part_facet(p.sprite, facet), frame))
      return true;
  return false;
}

bool KVO_Sprite::hit_test_part(int32_t px, int32_t py, int32_t facet, int32_t frame) {
  if (!ensure_shape()) return false;
  if (frame >= frames_per_facet || frame < 0) frame = 0;
  if (facet >= facet_count || facet < 0) facet = 0;
  int32_t index = 0;
  const bool mirrored = get_frame_index(facet, frame, index);
  // Mode 1 leaves the decision to the shape, mode 2 accepts the whole frame rectangle, edges
  // included, and other modes never hit. For a part it is the part's own mode that counts.
  if (hit_test_mode == 1) return shape->hit_test(px, py, index, mirrored, false, true);
  if (hit_test_mode == 2) {
    int32_t l, t, r, b;
    if (!shape->get_frame_bounds(l, t, r, b, index)) return false;
    if (mirrored) return px >= -r && px <= -l && py >= t && py <= b;
    return px >= l && px <= r && py >= t && py <= b;
  }
  return false;
}

void KVO_Sprite::play_frame_sounds(int32_t from, int32_t to, int32_t facet, KVO_Sprite_Owner* source, int32_t pan,
                                   int32_t volume) {
  if (facet >= facet_count || facet < 0) facet = 0;
  if (from == to) return;
  auto& svc = kvo_sprite_services();
  if (!svc.play_sound) return;
  int32_t opan = 0, ovol = 0, key = -1;
  if (source) {
    // An owner that gives no pan and volume silences the whole step, the facet sounds included.
    if (!source->get_sound_pan_volume(opan, ovol)) return;
    key = source->get_player_color();
  }
  // The main sound belongs to frame 0 and plays when a step leaves it or wraps past it. A step
  // from 8 to 0 is silent because the next one, starting at 0, plays the sound; a step from 8 to 2
  // plays it at once.
  if (sound && (from == 0 || (to < from && to != 0))) {
    if (source) svc.play_sound(sound, opan, ovol, key);
    else svc.play_sound(sound, pan, volume, -1);
  }
  if (!has_facet_sounds || size_t(facet) >= facet_sounds.size()) return;
  const KVO_Facet_Sound& fs = facet_sounds[size_t(facet)];
  // The first frame of -1 ends the list, so later slots are not looked at.
  for (int k = 0; k < 3 && fs.frames[size_t(k)] != -1; ++k) {
    const int f = fs.frames[size_t(k)];
    KVO_Sound* s = fs.sounds[size_t(k)];
    if (!s) continue;
    // A step covers from up to but not including to, so steps 3 to 5 and 5 to 7 play a sound on
    // frame 5 once, in the second. When the animation wraps, both ends count: 8 to 2 covers 8 and
    // above, then 0 and 1.
    if (from < to) {
      if (from <= f && f < to) {
        if (source) svc.play_sound(s, opan, ovol, -1);
        else svc.play_sound(s, 0, 0, -1);
      }
    } else if (f >= from || f < to) {
      if (source) svc.play_sound(s, opan, ovol, key);
      else svc.play_sound(s, pan, volume, -1);
    }
  }
}

int32_t KVO_Sprite::get_lowest_layer() const {
  if (parts.empty()) return layer;
  // Starting at 20 caps the answer for a composite, which is also 20 when no part has a sprite.
  int32_t lowest = 20;
  for (const auto& p : parts)
    if (p.sprite && p.sprite->layer < lowest) lowest = p.sprite->layer;
  return lowest;
}

bool KVO_Sprite::has_low_layer_part() const {
  if (parts.empty()) return layer <= 5;
  for (const auto& p : parts)
    if (p.sprite && p.sprite->layer <= 5) return true;
  return false;
}

void KVO_Sprite::release_idle_shape(uint32_t now) {
  if (!shape_loadable || !shape) return;
  // Drawing sets the idle time to 0, and the first check after that only notes the time and marks
  // the count as started with 1. Later checks add the time passed: checks at 1000, 1500 and 2200
  // give 1, 501 and 1201. Hit tests and bounds do not reset the count.
  if (idle_time == 0) {
    last_check_time = now;
    idle_time = 1;
    return;
  }
  idle_time += now - last_check_time;
  last_check_time = now;
  if (idle_time >= IDLE_RELEASE_MS) {
    // The null pointer lets ensure_shape load the shape again when it is next needed.
    delete shape;
    shape = nullptr;
  }
}
