// Tile sprite instances: pool, placing on sloped tiles, the timing wheel, drawing per tile,
// spawn-sound pan and volume, and the saved form.
#include "media/kvo_tile_sprite_list.h"

#include <algorithm>
#include <cstring>

#include "app/core/field_bytes.h"
#include "media/kvo_shape.h"
#include "media/span_renderer.h"

// Keeps sprites standing on map tiles, with or without a set lifetime. add_sprite takes an
// instance from a pool and links it into the active list, its tile's chain and, when it has a
// lifetime, one slot of a wheel that moves a slot per second of world time. draw_tile walks one
// tile's chain; update turns the wheel and hands run-out instances to remove_sprite, which undoes
// the links. last_tick is the world time the wheel has reached; it starts at the present time, or
// the first update would have to catch up from 0.
KVO_Tile_Sprite_List::KVO_Tile_Sprite_List(KVO_Sprite_World* w) : world(w) {
  last_tick = world ? world->world_time() : 0;
}

KVO_Tile_Sprite_List::~KVO_Tile_Sprite_List() = default;

uint32_t KVO_Tile_Sprite_List::clock_now() const {
  auto& svc = kvo_sprite_services();
  return svc.clock ? svc.clock() : 0;
}

int32_t KVO_Tile_Sprite_List::active_count() const {
  int32_t n = 0;
  for (KVO_Tile_Sprite* s = active; s; s = s->next) ++n;
  return n;
}

// fx and fy are the position inside the tile, 0 to 1, and the result is the height there. Forms 5
// to 8 are one tilted plane; the other sloped forms are two triangles, and the comparison picks
// the side. Forms 1 to 4 and 9 to 12 raise one corner, 13 to 16 three. Form 9 gives 0.5 at (0.2,
// 0.7) and 0 at (0.7, 0.2). step receives 0 or 1, which place uses to shift screen_y.
float KVO_Tile_Sprite_List::slope_height(int32_t type, float fx, float fy, int32_t* step) {
  float h = 0;
  int v = 0;
  switch (type) {
    case 1: h = (fx + fy < 1) ? fy : 1 - fx; break;
    case 2: h = (fx + fy < 1) ? fx : 1 - fy; v = 1; break;
    case 3: h = (fx > fy) ? 1 - fx : 1 - fy; break;
    case 4: h = (fx > fy) ? fy : fx; break;
    case 5: h = 1 - fx; break;
    case 6: h = 1 - fy; v = 1; break;
    case 7: h = fy; break;
    case 8: h = fx; v = 1; break;
    case 9: h = (fy - fx > 0) ? fy - fx : 0; break;
    case 10: h = (fx - fy > 0) ? fx - fy : 0; v = 1; break;
    case 11: h = (fx + fy < 1) ? 1 - fx - fy : 0; break;
    case 12: h = (fx + fy > 1) ? fx + fy - 1 : 0; break;
    case 13: h = (fx + fy >= 1) ? fy : 1 - fx; break;
    case 14: h = (fx + fy >= 1) ? fx : 1 - fy; v = 1; break;
    case 15: h = fx > fy ? fx : fy; v = 1; break;
    case 16: h = (fx > fy) ? 1 - fy : 1 - fx; v = 1; break;
    default: break;
  }
  if (step) *step = v;
  return h;
}

void KVO_Tile_Sprite_List::place(KVO_Tile_Sprite* s) {
  const int col = sprite_float_to_int(s->x), row = sprite_float_to_int(s->y);
  const float fx = s->x - float(col), fy = s->y - float(row);
  // Also serves moves, so the old tile's chain is closed up first; linking into the new one before
  // that would overwrite the neighbours needed for it.
  if (s->tile) {
    KVO_Sprite_Tile* t = s->tile;
    if (s->tile_prev) s->tile_prev->tile_next = s->tile_next;
    else t->sprite_chain = s->tile_next;
    if (s->tile_next) s->tile_next->tile_prev = s->tile_prev;
    --t->sprite_count;
    s->tile = nullptr;
  }
  s->tile_next = s->tile_prev = nullptr;
  KVO_Sprite_Tile* t = world ? world->tile(col, row) : nullptr;
  int32_t v = 0;
  float ground = 0;
  if (t) {
    s->tile = t;
    s->tile_next = t->sprite_chain;
    if (t->sprite_chain) t->sprite_chain->tile_prev = s;
    t->sprite_chain = s;
    ++t->sprite_count;
    ground = float(t->elevation) + slope_height(t->shape_type, fx, fy, &v);
  }
  // A sprite below the ground is lifted onto it, but one above is not lowered; KEEP_HEIGHT leaves
  // z as given. Without a tile the ground counts as 0.
  if (ground > s->z && !(s->flags & KEEP_HEIGHT)) s->z = ground;
  const int W = world ? world->tile_unit_w() : 0, H = world ? world->tile_unit_h() : 0;
  s->screen_x = sprite_float_to_int((fx + fy) * float(W));
  // An offset from the tile's own screen position, which draw_tile adds. With H = 24, on a flat
  // tile at elevation 2, fx = fy = 0.5 and z = 2 give (1 - 2) * 24 = -24.
  s->screen_y = sprite_float_to_int((float(v) + 1 + fy - fx - s->z) * float(H));
}

KVO_Tile_Sprite* KVO_Tile_Sprite_List::add_sprite(KVO_Sprite* sprite, float x, float y, float z, int32_t facet,
                                                  uint8_t flags, int32_t lifetime) {
  if (!sprite) return nullptr;
  const int mw = world ? world->map_width() : 1, mh = world ? world->map_height() : 1;
  if (!(x >= 0)) x = 0;   // also NaN
  if (x >= float(mw)) x = float(mw - 1);
  if (!(y >= 0)) y = 0;
  if (y >= float(mh)) y = float(mh - 1);
  // Blocks are kept as long as the list, and removed instances are reused. A pointer from here
  // must be dropped once the sprite is removed or runs out, as it may come to mean another sprite.
  if (!free_list) {
    auto block = std::make_unique<std::array<KVO_Tile_Sprite, BLOCK_SIZE>>();
    for (auto& n : *block) {
      n.next = free_list;
      free_list = &n;
    }
    blocks.push_back(std::move(block));
  }
  KVO_Tile_Sprite* s = free_list;
  free_list = s->next;
  *s = KVO_Tile_Sprite{};
  s->x = x;
  s->y = y;
  s->z = z;
  s->flags = uint8_t(flags | IN_USE);
  s->start_time = (flags & REAL_TIME) ? clock_now() : (world ? world->world_time() : 0);
  s->facet = facet;
  s->sprite = sprite;
  s->rounds = 0;
  const int F = sprite->frames_per_facet;
  const float d = sprite->frame_duration;
  s->frame_time = sprite_float_to_int(d * 1000.0f);
  place(s);
  s->next = active;
  if (active) active->prev = s;
  active = s;
  int32_t c = lifetime;
  // A negative lifetime asks for one run of the animation, in seconds rounded down plus one: 10
  // frames of 0.25 s give 2 + 1 = 3. Zero keeps the sprite until it is removed.
  if (c < 0) c = sprite_float_to_int(float(F) * d) + 1;
  bool wheel_ok = true;
  if (sprite->flags & KVO_Sprite::FLAG_RANDOM_FRAME) {
    // step_random stays the same within one world step, so the counter keeps sprites made together
    // from starting alike. The start moves back by part of a run and the lifetime loses the same:
    // with an 8 s run and r = 16384, about 4 s, a lifetime of 9 becomes 5.
    if (++random_counter > 100) random_counter = 0;
    int32_t r = (world ? world->step_random() : 0) + random_counter;
    if (r > 32767) r = 32767;
    const float o = float(F) * d * float(r) / 32767.0f;
    s->start_time -= uint32_t(sprite_float_to_int(o * 1000.0f));
    if (c <= 0) wheel_ok = false;
    else {
      c -= sprite_float_to_int(o);
      if (c < 1) c = 1;
    }
  }
  if (!wheel_ok || c <= 0 || (flags & REAL_TIME)) {
    s->wheel_slot = -1;
  } else {
    // A slot tells times apart only within one turn, so longer lifetimes also carry rounds, of
    // which update takes one per visit. 130 seconds on a wheel of 60 slots give 2 rounds and a
    // slot ten ahead, and the sprite goes on the third visit there.
    if (c > 60) s->rounds = c / 60;
    s->wheel_slot = (current_slot + c) % WHEEL_SLOTS;
    s->wheel_next = wheel[size_t(s->wheel_slot)];
    wheel[size_t(s->wheel_slot)] = s;
  }
  if (flags & SPAWN_SOUND) play_spawn_sound(s);
  return s;
}

KVO_Tile_Sprite* KVO_Tile_Sprite_List::add_sprite_by_index(int32_t number, float x, float y, float z, int32_t facet,
                                                           uint8_t flags, int32_t lifetime) {
  KVO_Sprite* s = world ? world->sprite(number) : nullptr;
  return s ? add_sprite(s, x, y, z, facet, flags, lifetime) : nullptr;
}

void KVO_Tile_Sprite_List::unlink_wheel(KVO_Tile_Sprite* s) {
  if (s->wheel_slot < 0 || s->wheel_slot >= WHEEL_SLOTS) return;
  for (KVO_Tile_Sprite** at = &wheel[size_t(s->wheel_slot)]; *at; at = &(*at)->wheel_next)
    if (*at == s) {
      *at = s->wheel_next;
      break;
    }
  s->wheel_slot = -1;
  s->wheel_next = nullptr;
}

// The IN_USE test makes a second removal do nothing while the instance lies in the pool. next is
// needed to mend the active list before it is reused for the free list.
void KVO_Tile_Sprite_List::remove_sprite(KVO_Tile_Sprite* s) {
  if (!s || !(s->flags & IN_USE)) return;
  s->flags = 0;
  if (KVO_Sprite_Tile* t = s->tile) {
    if (s->tile_prev) s->tile_prev->tile_next = s->tile_next;
    else t->sprite_chain = s->tile_next;
    if (s->tile_next) s->tile_next->tile_prev = s->tile_prev;
    --t->sprite_count;
  }
  s->tile = nullptr;
  s->tile_next = s->tile_prev = nullptr;
  unlink_wheel(s);
  if (s->prev) s->prev->next = s->next;
  else active = s->next;
  if (s->next) s->next->prev = s->prev;
  s->prev = nullptr;
  s->next = free_list;
  free_list = s;
}

void KVO_Tile_Sprite_List::set_position(KVO_Tile_Sprite* s, float x, float y, float z) {
  if (!s) return;
  s->x = x;
  s->y = y;
  s->z = z;
  place(s);
}

void KVO_Tile_Sprite_List::set_sprite_visible(KVO_Tile_Sprite* s, int visible) {
  if (!s) return;
  if (visible) s->flags = uint8_t(s->flags & ~HIDDEN);
  else s->flags = uint8_t(s->flags | HIDDEN);
}

void KVO_Tile_Sprite_List::play_spawn_sound(KVO_Tile_Sprite* s) {
  if (!world || !s->sprite) return;
  const float dx = s->x - world->view_x(), dy = s->y - world->view_y(), sc = world->sound_scale();
  int32_t pan = sprite_float_to_int((dx + dy) * sc);
  const int32_t dw = world->display_width();
  const int32_t g = int32_t((dw ? int64_t(s->screen_y) * 2000 / dw : 0) + sprite_float_to_int((dy - dx) * sc));
  // u is what is left of a margin of 1000 above or below the view and costs volume only when
  // negative: g = 1200 or -1200 gives u = -200 and volume -600. A pan beyond 1000 either way is
  // clamped and costs 6 per unit, so 1300 adds -1800. At -5000 or less nothing is played.
  const int32_t u = g > 0 ? 1000 - g : g + 1000;
  int64_t volume = u > 0 ? 0 : 3 * int64_t(u);
  if (pan < -1000) {
    volume += 6 * int64_t(pan) + 6000;
    pan = -1000;
  } else if (pan > 1000) {
    volume += 6 * (1000 - int64_t(pan));
    pan = 1000;
  }
  if (volume > -5000) s->sprite->play_frame_sounds(0, 1, s->facet, nullptr, pan, int32_t(volume));
}

// Advances the wheel over steps that would remove nothing and returns how many it passed, at most
// steps. With steps due, 0 means the current slot is occupied and has to be visited.
uint32_t KVO_Tile_Sprite_List::skip_quiet_steps(uint32_t steps, bool look_at_rounds) {
  // Whole turns in which no instance runs out: each only loses a round per turn.
  const uint32_t turns = steps / WHEEL_SLOTS;
  if (turns > 0 && look_at_rounds) {
    int64_t fewest = turns;
    for (KVO_Tile_Sprite* first : wheel)
      for (KVO_Tile_Sprite* s = first; s; s = s->wheel_next) fewest = std::min<int64_t>(fewest, std::max(s->rounds, 0));
    if (fewest > 0) {
      for (KVO_Tile_Sprite* first : wheel)
        for (KVO_Tile_Sprite* s = first; s; s = s->wheel_next) s->rounds -= int32_t(fewest);
      last_tick += uint32_t(fewest) * uint32_t(WHEEL_SLOTS) * 1000u;
      return uint32_t(fewest) * uint32_t(WHEEL_SLOTS);
    }
  }
  // Empty slots pass with nothing to do; with the whole wheel empty, so does every step.
  uint32_t empty = 0;
  while (empty < steps && empty < uint32_t(WHEEL_SLOTS) && !wheel[size_t((current_slot + int32_t(empty)) % WHEEL_SLOTS)])
    ++empty;
  if (empty == uint32_t(WHEEL_SLOTS)) empty = steps;
  current_slot = int32_t((uint32_t(current_slot) + empty) % uint32_t(WHEEL_SLOTS));
  last_tick += empty * 1000u;
  return empty;
}

void KVO_Tile_Sprite_List::update() {
  if (!world) return;
  // A clock far ahead of the wheel (a list saved long before its world's time) is up to two
  // million steps behind; the steps that change nothing are passed in bulk. The rounds are
  // looked at once a turn, which costs no more than the turn's own visits.
  uint32_t since_rounds = WHEEL_SLOTS;
  while (int32_t(world->world_time() - last_tick) > 1000) {
    // The wheel stays up to a second behind: 3000 ms give 2 steps, because the loop ends once 1000
    // remain. The signed difference survives a wrap of the clock, and a world time before
    // last_tick does nothing.
    const uint32_t steps = uint32_t(int32_t(world->world_time() - last_tick) - 1) / 1000u;
    const bool look_at_rounds = since_rounds >= uint32_t(WHEEL_SLOTS);
    if (look_at_rounds) since_rounds = 0;
    if (const uint32_t passed = skip_quiet_steps(steps, look_at_rounds)) {
      since_rounds += std::min(passed, uint32_t(WHEEL_SLOTS));
      continue;
    }
    ++since_rounds;
    for (KVO_Tile_Sprite** at = &wheel[size_t(current_slot)]; *at;) {
      KVO_Tile_Sprite* s = *at;
      if (s->rounds > 0) {
        --s->rounds;
        at = &s->wheel_next;
        continue;
      }
      *at = s->wheel_next;
      // Already out of the chain here, so remove_sprite finds slot -1 and leaves the wheel alone;
      // the pointer at stays valid for the next instance.
      s->wheel_slot = -1;
      s->wheel_next = nullptr;
      remove_sprite(s);
    }
    current_slot = (current_slot + 1) % WHEEL_SLOTS;
    last_tick += 1000;
  }
}

void KVO_Tile_Sprite_List::clear() {
  last_tick = world ? world->world_time() : 0;
  while (active) remove_sprite(active);
  wheel.fill(nullptr);
}

void KVO_Tile_Sprite_List::draw_tile(KVO_Tile_Sprite* first, int32_t tx, int32_t ty, KVO_Draw_Area* area,
                                     int32_t visibility) {
  for (KVO_Tile_Sprite* s = first; s; s = s->tile_next) {
    if ((visibility != 15 && !(s->flags & SHOW_UNSEEN)) || (s->flags & HIDDEN) || !s->sprite) continue;
    const int32_t px = tx + s->screen_x, py = ty + s->screen_y;
    uint32_t frame = 0;
    if (s->frame_time > 0) {
      const uint32_t now = (s->flags & REAL_TIME) ? clock_now() : (world ? world->world_time() : 0);
      // 1250 ms at 100 ms per frame is frame 12. With LOOP and 10 frames it becomes 2; without it
      // the test below skips the drawing, though the instance stays in the list until it is
      // removed.
      frame = (now - s->start_time) / uint32_t(s->frame_time);
      if ((s->flags & LOOP) && s->sprite->frames_per_facet > 0) frame %= uint32_t(s->sprite->frames_per_facet);
    }
    if (frame >= uint32_t(s->sprite->frames_per_facet < 0 ? 0 : s->sprite->frames_per_facet)) continue;
    span_set_player_color(16);
    shape_draw_row = py;
    s->sprite->draw(s->facet, int32_t(frame), px, py, px, py, nullptr, area, 0, 0);
  }
}

void KVO_Tile_Sprite_List::save(KVO_Byte_Writer& out) const {
  out.i32(int32_t(last_tick));
  out.i32(active_count());
  for (KVO_Tile_Sprite* s = active; s; s = s->next) {
    out.i32(int32_t(s->start_time));
    out.i32(s->facet);
    out.i32(s->rounds);
    out.i16(s->sprite ? s->sprite->id : int16_t(-1));
    out.f32(s->x);
    out.f32(s->y);
    out.f32(s->z);
    out.u8(s->flags);
  }
}

// Adds to what the list already holds. On a short read it returns false, and the sprites read so
// far stay.
bool KVO_Tile_Sprite_List::load(KVO_Byte_Reader& in) {
  last_tick = uint32_t(in.i32());
  const int32_t count = in.i32();
  if (!in.ok()) return false;
  // A game holds many sprites: each record is read in one piece and its fields taken from it.
  auto f32_at = [](const uint8_t* p) {
    const uint32_t u = load_le32(p);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
  };
  for (int32_t i = 0; i < count; ++i) {
    uint8_t rec[27];
    in.bytes(rec, sizeof rec);
    if (!in.ok()) return false;
    const uint32_t start = load_le32(rec);
    const int32_t facet = load_le_i32(rec + 4);
    const int32_t rounds = load_le_i32(rec + 8);
    const int16_t number = load_le_i16(rec + 12);
    const float x = f32_at(rec + 14), y = f32_at(rec + 18), z = f32_at(rec + 22);
    const uint8_t flags = rec[26];
    KVO_Sprite* sp = world ? world->sprite(number) : nullptr;
    // A number without a sprite gives null and the record is passed over; the stream stays in step
    // because its 27 bytes were already read.
    KVO_Tile_Sprite* s = add_sprite(sp, x, y, z, facet, uint8_t(flags & ~IN_USE), -1);
    if (!s) continue;
    s->start_time = start;
    s->rounds = rounds;
    // The saved start was taken from the real-time clock when the sprite was made, so a new one is
    // set from the present clock. With now = 5000 and world time 8000 it becomes 2000; when world
    // time is not ahead, the sprite starts now.
    if (flags & REAL_TIME) {
      const uint32_t now = clock_now();
      const uint32_t wt = world ? world->world_time() : 0;
      if (int32_t(wt - now) > 0) {
        const int64_t v = 2 * int64_t(now) - int64_t(wt);
        s->start_time = uint32_t(v < 0 ? 0 : v);
      } else {
        s->start_time = now;
      }
    }
  }
  return true;
}
