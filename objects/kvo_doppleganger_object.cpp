// Ghosts: made from their source objects, merged, killed when seen again, saved; the death
// rules every object runs; and the players' watch lists.
#include "objects/kvo_doppleganger_object.h"

#include <algorithm>
#include <climits>

#include "media/kvo_object_sprite_list.h"
#include "media/kvo_sprite.h"
#include "media/kvo_sprite_world.h"
#include "objects/kvo_object_host.h"
#include "objects/kvo_object_list.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_master_animated_object.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"
#include "world/kvo_visible_map.h"
#include "world/vorsk_master_combat_object.h"

namespace {
// The players' bits in a visibility cell: player n is bit n of the low half (sees) and of
// the high half (explored).
uint32_t sees_bit(int32_t n) { return n >= 0 && n < 16 ? 1u << n : 0; }
// Player 3's bit is 1 << 19. A number outside 0 to 15 gives 0, so a test against it fails and the
// shift stays inside the word.
uint32_t explored_bit(int32_t n) { return n >= 0 && n < 16 ? 1u << (16 + n) : 0; }

// The sign is tested before the conversion, because truncation would turn -0.5 into tile 0.
uint32_t* cell_at(float x, float y) { return (x >= 0 && y >= 0) ? object_visibility_cell(int32_t(x), int32_t(y)) : nullptr; }
// Ghosts are a running game's: none while a world is set up, loaded or torn down.
bool ghosts_wanted(const KVO_Static_Object& o) {
  KVO_Game_World* w = o.world();
  const uint8_t mode = kvo_object_host().visibility_mode;
  return w && w->world_state == KVO_Game_World::STATE_RUNNING && (mode == 0 || mode == 3);
}
}  // namespace

KVO_Static_Object* make_ghost_for(KVO_Player* p, KVO_Static_Object* source) {
  if (!p || !source) return nullptr;
  // The cast gives null for a missing prototype and for one of another class alike, so both end in
  // no ghost.
  auto* gm = dynamic_cast<KVO_Master_Doppleganger_Object*>(p->get_master(243));
  return gm ? gm->make_ghost(p, source->x, source->y, source->z, source) : nullptr;
}

KVO_Doppleganger_Visibility_List* watch_list_of(KVO_Player* p) {
  if (!p) return nullptr;
  if (!p->ghost_watch_list) p->ghost_watch_list = std::make_unique<KVO_Doppleganger_Visibility_List>(p, 100);
  return p->ghost_watch_list.get();
}

// ---- the death rules of every object ----------------------------------------------------------

void KVO_Static_Object::leave_watch_list() {
  // Tests the list pointer instead of calling watch_list_of, which would create a list just to
  // remove nothing from it.
  if (owner && master && master->ghost_mode == 2 && owner->ghost_watch_list) owner->ghost_watch_list->remove(this);
}

// Settles the ghosts of an object at its end: players who explored the place but do not see it now
// get one at once, and the object's watch entry is dropped.
void KVO_Static_Object::ghost_on_death() {
  if (id < 0 || !owner || !master) return;
  // Without ghosts the entry must still go, as the list holds a bare pointer to this object.
  if (!ghosts_wanted(*this)) {
    leave_watch_list();
    return;
  }
  if (master->ghost_mode != 1 && master->ghost_mode != 2 && !master->visible_list_flag) return;
  KVO_Game_World* w = world();
  if (const uint32_t* cell = tile ? cell_at(x, y) : nullptr) {
    // One copy of the word judges all players, so a ghost made in the loop that changes the cell
    // cannot alter the answer for the next player.
    const uint32_t v = *cell;
    for (int32_t i = 0; i < int32_t(w->players.size()); ++i) {
      // A player who has not explored the tile has nothing to remember. With bit 18 set and bit 2
      // clear, player 2 knows the place but does not see it, and gets the ghost.
      if (!(v & explored_bit(i))) continue;
      // The visible-object lists drop the id with the map's indexes.
      if (master->ghost_mode == 1 && i > 0 && !(v & sees_bit(i))) make_ghost_for(w->get_player(i), this);
    }
  }
  leave_watch_list();
}

// The counterpart of ghost_on_death that puts the object on its owner's watch list instead of
// taking it off. Players already out of sight get their ghost here; those still watching get
// theirs from the list's update, when their bit goes out.
void KVO_Static_Object::ghost_watch_on_death() {
  if (id < 0 || !owner || !master || !ghosts_wanted(*this)) return;
  KVO_Game_World* w = world();
  uint32_t* cell = tile ? cell_at(x, y) : nullptr;
  if (cell) {
    const uint32_t v = *cell;
    for (int32_t i = 1; i < int32_t(w->players.size()); ++i)
      if ((v & explored_bit(i)) && !(v & sees_bit(i))) make_ghost_for(w->get_player(i), this);
  }
  if (KVO_Doppleganger_Visibility_List* list = watch_list_of(owner)) list->add(this, cell);
}

void watch_again_after_load(KVO_Static_Object* o) {
  if (!o || o->id < 0 || !o->owner || !o->master || o->master->ghost_mode != 2) return;
  // Both ends are excluded: a living object and one already dead take no entry.
  if (o->state <= KVO_Static_Object::STATE_ALIVE || o->state >= KVO_Static_Object::STATE_DEAD) return;
  const uint8_t mode = kvo_object_host().visibility_mode;
  // The mode is tested without the world's state, unlike in ghosts_wanted, because a world being
  // loaded is not yet running.
  if (mode != 0 && mode != 3) return;
  if (KVO_Doppleganger_Visibility_List* list = watch_list_of(o->owner)) list->add(o, o->tile ? cell_at(o->x, o->y) : nullptr);
}

// ---- the ghost -----------------------------------------------------------------------------------

void KVO_Doppleganger_Object::clear_ghost_fields() {
  // Runs ahead of each setup or load, so an object used again keeps nothing of its earlier source.
  // The id is cleared to -1 because 0 is a valid object id.
  source = nullptr;
  source_owner = nullptr;
  source_master = nullptr;
  source_owner_number = 0;
  visibility_cell = nullptr;
  seen_bits = hidden_from = 0;
  minimap_mode = minimap_colour = footprint_kind = remove_pending = 0;
  source_id = -1;
}

// The base is built with flag 0 and this level runs its own setup when its flag is set. The call
// is qualified, so it stays at this class. Without a source the ghost has nothing to show and is
// killed at once.
KVO_Doppleganger_Object::KVO_Doppleganger_Object(KVO_Master_Static_Object* gm, KVO_Player* p, float x, float y,
                                                 float z, int flag, KVO_Static_Object* s)
    : KVO_Animated_Object(gm, p, x, y, z, 0) {
  clear_ghost_fields();
  if (flag) KVO_Doppleganger_Object::setup(gm, p, x, y, z);
  if (s) {
    copy_from_source(s);
  } else {
    source_id = -1;
    source_master = nullptr;
    source_owner_number = 0;
    kill();
  }
}

KVO_Doppleganger_Object::KVO_Doppleganger_Object(KVO_Byte_Reader& in, KVO_Game_World* w, int flag)
    : KVO_Animated_Object(in, w, 0) {
  clear_ghost_fields();
  if (flag) KVO_Doppleganger_Object::load(in, w);
}

int KVO_Doppleganger_Object::setup(KVO_Master_Static_Object* m, KVO_Player* p, float x, float y, float z) {
  KVO_Animated_Object::setup(m, p, x, y, z);
  type_code = 25;
  visibility_cell = cell_at(this->x, this->y);
  // With a zero word as the last one seen, the first update finds a difference on any cell that
  // has a bit set, and so examines it.
  seen_bits = hidden_from = 0;
  return 1;
}

void KVO_Doppleganger_Object::setup_from_object(KVO_Master_Static_Object* gm, KVO_Player* p, float x, float y,
                                                float z, KVO_Static_Object* s) {
  // Must come before the copy, which fills these same fields.
  clear_ghost_fields();
  KVO_Animated_Object::reinitialize(gm, p, x, y, z);
  type_code = 25;
  if (s) copy_from_source(s);
  visibility_cell = cell_at(this->x, this->y);
  seen_bits = hidden_from = 0;
  if (!s) {
    kill();
    return;
  }
  // Comes last because it compares the source id set by the copy and writes hidden_from, which is
  // zeroed just above.
  merge_ghosts();
}

// Takes over the look, owner and prototype of the source, so that the ghost can still be drawn and
// saved once the source is gone.
void KVO_Doppleganger_Object::copy_from_source(KVO_Static_Object* s) {
  source = s;
  source_master = s->master;
  source_owner_number = s->owner ? s->owner->player_number : 0;
  source_id = s->id;
  KVO_Sprite* look = s->sprite;
  bool foundation = false;
  if (s->master && s->master->type_code == 80 && s->master->unit_class != 8 && s->owner) {
    // A building site shows its foundation.
    const auto* b = dynamic_cast<const VORSK_Master_Building_Object*>(s->master);
    // With no linked prototype the id stays -1, the lookup is skipped and the building's own
    // sprite is kept.
    const int32_t fid = b ? b->linked_id : -1;
    if (KVO_Master_Static_Object* f = fid >= 0 ? s->owner->get_master(fid) : nullptr) {
      look = f->get_standing_sprite();
      foundation = true;
    }
  }
  if (!attached_sprites) attached_sprites = make_attached_sprites();
  // A foundation replaces the whole set of attached sprites with its single picture; the nodes of
  // the finished building would otherwise show as well.
  if (!s->attached_sprites || foundation) {
    attached_sprites->remove_all();
    if (look) attached_sprites->add_sprite(look, 0, 0, 0, facet);
  } else {
    attached_sprites->replace_nodes(s->attached_sprites->copy_nodes());
  }
  sprite = look;
  facet = s->facet;
  // A source without attached sprites shows the picture it draws (a cliff piece, a tree).
  set_sprite_frame(s->attached_sprites ? s->get_sprite_frame() : s->drawn_frame());
  source_owner = s->owner;
  minimap_mode = s->master ? s->master->minimap_mode : 0;
  // The colour is taken just for mini-map mode 3; other modes store 0.
  minimap_colour = (s->master && minimap_mode == 3) ? s->master->minimap_colour : 0;
  if (s->master && s->master->type_code > 49) footprint_kind = 0;   // the combat objects' visibility mode
  // A source past state 6 lends its look but is not kept as a link. This stands last since the
  // owner and prototype copied above must survive it; update applies the same limit.
  if (s->state > 6) {
    source = nullptr;
    source_id = -1;
  }
}

uint32_t KVO_Doppleganger_Object::read_cells() const {
  uint32_t v = visibility_cell ? *visibility_cell : 0;
  // Footprint kinds name the map's footprint tables, which come with the combat objects.
  return v;
}

// Drops a source that has gone, then compares the cell's word with the last one read. The ghost
// ends when its own player sees the place, and is hidden from others who do.
int KVO_Doppleganger_Object::update() {
  const int result = KVO_Animated_Object::update();
  // Carries out a removal that an earlier update put off. The state test keeps a ghost that is
  // already going from being killed again.
  if (remove_pending == 1 && state < 3) {
    kill();
    return result;
  }
  // The pointer is compared with what the world holds under the id before it is followed: the
  // source may have been deleted, or its id given to another object. The next test reads its state
  // and relies on this.
  if (source && (world() ? world()->get_object(source_id) != source : true)) source = nullptr;
  if (!source || source->state >= 7) {
    source = nullptr;
    source_id = -1;
  }
  const uint32_t v = read_cells();
  // An unchanged word means no one's sight of the place changed, so the rest can be skipped.
  if (v == seen_bits) return result;
  const int32_t me = owner ? owner->player_number : -1;
  if ((v & sees_bit(me)) && state < 3) {
    const uint32_t own_cell = visibility_cell ? *visibility_cell : 0;
    if (footprint_kind > 0 && source && !(own_cell & sees_bit(me))) remove_pending = 1;
    else kill();
  }
  // Bits are added here and not taken away: once player 2 sees the place, bit 2 (value 4) stays
  // set, and the ghost does not come back for that player when sight is lost again.
  for (int32_t k = 1; k < 16; ++k)
    if (v & sees_bit(k)) hidden_from |= 1u << k;
  seen_bits = v;
  return result;
}

// Settles this ghost with others of the same source on its tile, so that a player is not shown two
// of them.
void KVO_Doppleganger_Object::merge_ghosts() {
  if (!tile || !tile->objects) return;
  for (int32_t i = 0; i < tile->object_count; ++i) {
    KVO_Static_Object* o = tile->objects[i];
    if (o == this || o->type_code != 25 || o->id == id || o->state != STATE_ALIVE) continue;
    auto* g = static_cast<KVO_Doppleganger_Object*>(o);
    if (g->source_id != source_id) continue;
    if (g->owner == owner) {
      // The same player already had a ghost of this source; the newer one, with the later look,
      // takes its place.
      g->kill();
    } else {
      // Ghosts of different players both stay, each hidden from the other's owner. If players 1
      // and 3 each have one, player 1's gets bit 3 and player 3's gets bit 1.
      if (g->owner) hidden_from |= sees_bit(g->owner->player_number);
      if (owner) g->hidden_from |= sees_bit(owner->player_number);
    }
  }
}

void KVO_Doppleganger_Object::draw(KVO_Draw_Area* area, int32_t sx, int32_t sy, int32_t) {
  KVO_Game_World* w = world();
  if (w && (hidden_from & sees_bit(w->local_player))) return;
  draw_as(area, sx, sy, source ? source_id : -1);
}

void KVO_Doppleganger_Object::save(KVO_Byte_Writer& out) {
  KVO_Animated_Object::save(out);
  // Object ids are not negative, so the negative range can carry the owner: owner 2 is written as
  // -3, and -1 - (-3) gives 2 back.
  out.i32(source ? source->id : -1 - source_owner_number);
  out.u8(minimap_mode);
  // Four bytes from the mini-map colour on: the colour, the footprint kind, the remove flag
  // and the lowest byte of the source id.
  out.u8(minimap_colour);
  out.u8(footprint_kind);
  out.u8(remove_pending);
  out.u8(uint8_t(source_id & 0xFF));
  out.i32(source_master ? source_master->id : -1);
  out.i32(source_owner_number);
  out.i32(int32_t(hidden_from));
  // Written a second time; the load takes this value and passes over the one among the four bytes.
  out.u8(footprint_kind);
}

void KVO_Doppleganger_Object::load(KVO_Byte_Reader& in, KVO_Game_World* w) {
  KVO_Animated_Object::load(in, w);
  type_code = 25;
  visibility_cell = nullptr;
  seen_bits = hidden_from = 0;
  // Kept as a number, since the object it names may not be loaded yet. rebuild_after_load turns
  // it, and the prototype id below, into pointers.
  loaded_source = in.i32();
  minimap_mode = in.u8();
  uint8_t four[4];
  in.bytes(four, 4);
  minimap_colour = four[0];
  loaded_master = in.i32();
  source_owner_number = in.i32();
  hidden_from = uint32_t(in.i32());
  footprint_kind = in.u8();
  source_id = -1;
}

// Second half of the load, run when the world can look up ids; it finds the cell, source, owner
// and prototype again.
void KVO_Doppleganger_Object::rebuild_after_load() {
  KVO_Animated_Object::rebuild_after_load();
  visibility_cell = cell_at(x, y);
  KVO_Game_World* w = world();
  if (loaded_source < 0) {
    source = nullptr;
    source_id = -1;
    source_owner_number = -1 - loaded_source;
    source_owner = w ? w->get_player(source_owner_number) : nullptr;
  } else {
    source = w ? w->get_object(loaded_source) : nullptr;
    if (source) {
      source_id = source->id;
      source_owner = source->owner;
    }
  }
  // Looked up after the branch above, which may have replaced the owner number with the one packed
  // into the source field.
  KVO_Player* so = w ? w->get_player(source_owner_number) : nullptr;
  source_master = (so && loaded_master >= 0) ? so->get_master(loaded_master) : nullptr;
  // A ghost whose source prototype cannot be found is ended.
  if (!source_master) kill();
}

// ---- the watch list ---------------------------------------------------------------------------------

KVO_Doppleganger_Visibility_List::KVO_Doppleganger_Visibility_List(KVO_Player* p, int32_t cap) : player(p) {
  grow(cap);
}

// Keeps the vector's size equal to capacity, so a slot below capacity can be indexed directly.
// Resizing may move the entries, so references to them do not outlive it.
void KVO_Doppleganger_Visibility_List::grow(int32_t n) {
  if (n <= 0) return;
  capacity += n;
  entries.resize(size_t(capacity));
}

// Returns 0 and changes nothing for a null object, one of another player, or one already listed.
int KVO_Doppleganger_Visibility_List::add(KVO_Static_Object* o, uint32_t* cell) {
  if (!o || o->owner != player) return 0;
  for (int32_t i = 0; i < count; ++i)
    if (entries[size_t(i)].object == o) return 0;
  if (count >= capacity) grow(GROW);
  // Taken after the growth, which could have left an earlier reference dangling.
  Entry& e = entries[size_t(count++)];
  e.object = o;
  e.watched = cell;
  // The present word is the starting point, so just the sight lost from here on leaves ghosts.
  e.seen = cell ? *cell : 0;
  e.id = o->id;
  return 1;
}

int KVO_Doppleganger_Visibility_List::watch(KVO_Static_Object* o, uint32_t* cell) {
  for (int32_t i = 0; i < count; ++i)
    if (Entry& e = entries[size_t(i)]; e.object == o) {
      e.watched = cell;
      e.seen = cell ? *cell : 0;
      return 1;
    }
  return 0;
}

int KVO_Doppleganger_Visibility_List::remove(KVO_Static_Object* o) {
  for (int32_t i = 0; i < count; ++i)
    if (entries[size_t(i)].object == o) {
      // The last entry fills the gap, so the order is not kept. If the object is itself the last,
      // it is copied onto itself and then cleared.
      entries[size_t(i)] = entries[size_t(count - 1)];
      entries[size_t(--count)] = Entry{};
      return 1;
    }
  return 0;
}

// Compares each watched cell with the word read last time, and gives a ghost to players whose
// sight bit went out in between.
void KVO_Doppleganger_Visibility_List::update() {
  KVO_Game_World* w = player ? player->world : nullptr;
  if (!w) return;
  int32_t gone = -1;
  for (int32_t i = 0; i < count; ++i) {
    Entry& e = entries[size_t(i)];
    const uint32_t now = e.watched ? *e.watched : 0;
    if (now == e.seen) continue;
    // The stored pointer may be stale, so it is first checked against the object the world has
    // under that id.
    if (w->get_object(e.id) == e.object) {
      for (int32_t n = 1; n < 16; ++n) {
        // With bits 2 and 3 seen before and just bit 3 now, player 2 has lost sight. The owner's
        // own sight does not count.
        if (n == player->player_number || !(e.seen & sees_bit(n)) || (now & sees_bit(n))) continue;
        KVO_Player* lost = w->get_player(n);
        if (!lost) continue;
        make_ghost_for(lost, e.object);
        if (lost->is_computer_player()) lost->notify(-1, n, 525, e.id, 0, 0);
      }
    } else {
      // One index is held, so an update drops at most one entry. The removal waits until after the
      // loop, because moving the last entry would disturb the walk.
      gone = i;
    }
    e.seen = now;
  }
  if (gone >= 0) {
    KVO_Static_Object* o = entries[size_t(gone)].object;
    entries[size_t(gone)] = entries[size_t(count - 1)];
    entries[size_t(--count)] = Entry{};
    (void)o;
  }
}

// Works in three passes: tidy and sort each list, collect the living ghosts that have sight, then
// take from each entry's word the sight those ghosts added after it was read.
void settle_watch_lists(KVO_Game_World& w) {
  for (auto& p : w.players) {
    if (!p || !p->ghost_watch_list) continue;
    KVO_Doppleganger_Visibility_List& l = *p->ghost_watch_list;
    int32_t kept = 0;
    for (int32_t i = 0; i < l.count; ++i) {
      KVO_Doppleganger_Visibility_List::Entry e = l.entries[size_t(i)];
      if (!e.object || w.get_object(e.id) != e.object) continue;
      e.watched = e.object->tile ? cell_at(e.object->x, e.object->y) : nullptr;
      e.seen = e.watched ? *e.watched : 0;
      // The write position is never ahead of the read position, so no unread entry is overwritten.
      l.entries[size_t(kept++)] = e;
    }
    // Clears the tail while count still holds the old length; setting count first would leave
    // stale pointers behind.
    for (int32_t i = kept; i < l.count; ++i) l.entries[size_t(i)] = {};
    l.count = kept;
    std::stable_sort(l.entries.begin(), l.entries.begin() + kept,
                     [](const auto& a, const auto& b) { return a.id < b.id; });
  }
  // A living ghost and where the update that made it stood: the list (by player number) and
  // the entry of its source. A ghost no entry made came after every list's update.
  struct Made {
    int32_t list = INT32_MAX, entry = 0;
    int32_t player = 0, x = 0, y = 0, radius = 0;
  };
  std::vector<Made> made;
  // Records entry positions, so all lists must already be in their final order.
  for (auto& p : w.players) {
    if (!p || !p->doppleganger_objects) continue;
    for (KVO_Static_Object* o : p->doppleganger_objects->listed()) {
      auto* g = dynamic_cast<KVO_Doppleganger_Object*>(o);
      if (!g || g->state != KVO_Static_Object::STATE_ALIVE || !g->tile || !g->master) continue;
      const int32_t r = std::min(sprite_float_to_int(g->master->line_of_sight), max_sight_radius);
      if (r <= 0) continue;
      Made m;
      m.player = p->player_number;
      m.x = int32_t(g->x), m.y = int32_t(g->y), m.radius = r;
      if (KVO_Static_Object* s = g->source; s && s->owner && s->owner != p.get() && s->owner->ghost_watch_list) {
        const KVO_Doppleganger_Visibility_List& l = *s->owner->ghost_watch_list;
        for (int32_t i = 0; i < l.count; ++i)
          if (l.entries[size_t(i)].object == s) {
            m.list = s->owner->player_number, m.entry = i;
            break;
          }
      }
      made.push_back(m);
    }
  }
  if (made.empty()) return;
  auto covers = [](const Made& m, int32_t x, int32_t y) {
    for (const KVO_Sight_Row& row : KVO_Visible_Map::get_sight_table(m.radius, false)) {
      if (row.dy == sight_table_end) break;
      // Both ends of a row count: a ghost at 10, 10 with a row dy 1, first -2, last 2 covers x 8
      // to 12 on y 11.
      if (m.y + row.dy == y) return x >= m.x + row.first && x <= m.x + row.last;
    }
    return false;
  };
  for (auto& p : w.players) {
    if (!p || !p->ghost_watch_list) continue;
    KVO_Doppleganger_Visibility_List& l = *p->ghost_watch_list;
    for (int32_t i = 0; i < l.count; ++i) {
      KVO_Doppleganger_Visibility_List::Entry& e = l.entries[size_t(i)];
      if (!e.object || !e.watched || cell_at(e.object->x, e.object->y) != e.watched) continue;
      const int32_t x = int32_t(e.object->x), y = int32_t(e.object->y);
      for (int32_t n = 1; n < 16 && n < int32_t(w.players.size()); ++n) {
        KVO_Player* seer = w.get_player(n);
        if (!seer || !seer->visible_map || !(e.seen & sees_bit(n))) continue;
        if (x >= seer->visible_map->get_width() || y >= seer->visible_map->get_height()) continue;
        // The tile's count of what gives player n sight of it, less the ghosts still to come.
        int32_t sources = seer->visible_map->get_byte(x, y);
        // This value is a marker and not a count, so it must be ruled out before anything is
        // subtracted.
        if (sources == KVO_Visible_Map::unexplored) continue;
        // Lists count as updated by player number, then by entry. A ghost made by entry 5 of list
        // 2 was not there when entry 3 was read, so it is subtracted; entry 6 was read after it
        // and keeps it. An entry's own ghost also came after its reading.
        for (const Made& m : made)
          if (m.player == n && (m.list > p->player_number || (m.list == p->player_number && m.entry >= i)) &&
              covers(m, x, y))
            --sources;
        // No other sight remains, so the bit is cleared. Losing the ghost's sight later will then
        // not look like a loss and make another ghost.
        if (sources <= 0) e.seen &= ~sees_bit(n);
      }
    }
  }
}
