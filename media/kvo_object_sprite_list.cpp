// Attachment nodes and the object sprite list: ordering, reference counts, timing,
// drawing with the group-hiding flag, and the saved form.
#include "media/kvo_object_sprite_list.h"

#include "media/kvo_shape.h"

// Shared by all nodes. While it is null, owner-only nodes are not drawn.
KVO_Sprite_World* KVO_Attachment_Node::world = nullptr;

namespace {
// Returns 0 when no generator is installed, which makes random start frames come out as frame 0.
// Callers treat 32767 as the top of the range.
int32_t shared_random() {
  auto& svc = kvo_sprite_services();
  return svc.random ? svc.random() : 0;
}
}  // namespace

// The animated flag alone decides the node class. A plain node plays its start sounds while it is
// being built; an animated one plays sounds only once it is drawn. The caller owns the result.
KVO_Attachment_Node* KVO_Sprite::make_node(KVO_Sprite_Owner* owner, int32_t facet) {
  if (flags & FLAG_ANIMATED) return new KVO_Animated_Sprite_Node(this, facet, owner);
  return new KVO_Sprite_Node(this, facet, owner, true);
}

// --- nodes ---

void KVO_Attachment_Node::save(KVO_Byte_Writer& out) const {
  // The kind goes first because load_node needs it to choose the class. The fields after it must
  // stay in the order load_node reads them.
  out.u8(node_kind);
  // The sprite is stored by its id and looked up again in the world on loading; -1 stands for a
  // node without a sprite.
  out.i16(sprite ? sprite->id : int16_t(-1));
  out.i32(x_offset);
  out.i32(y_offset);
  out.i16(frame);
  out.u8(owner_only);
}

// Inline in the list's loop, the one place that calls it.
[[gnu::always_inline]] inline void KVO_Attachment_Node::draw(int32_t facet, int32_t rx, int32_t ry, int32_t gx,
                                                             int32_t gy, KVO_Color_Table* table, KVO_Draw_Area* area,
                                                             KVO_Sprite_Owner* owner) {
  int32_t top_only = 0;
  if (owner) {
    // The class first: it is one field, the terrain a walk through the map.
    const int32_t c = owner->get_master_class();
    // Class 48 on terrain 16 gives top_only 1; on other terrain, or with no owner, it stays 0.
    if ((c == 43 || c == 48 || c == 59) && owner->get_terrain() == 16) top_only = 1;
  }
  // Returning here also skips after_draw, so this pass plays no frame sounds for the node.
  if (owner_only && !(owner && world && owner->get_player_number() == world->viewing_player())) return;
  if (sprite) sprite->draw(facet, frame, rx + x_offset, ry + y_offset, gx, gy, table, area, 0, top_only);
  if (shape_draw_flags == 0) after_draw(facet, owner);
  else after_flagged_draw();
}

void KVO_Attachment_Node::draw_top_layer(int32_t facet, int32_t x, int32_t y, KVO_Color_Table* table,
                                         KVO_Draw_Area* area, KVO_Sprite_Owner*) {
  if (sprite) sprite->draw_top_layer(facet, frame, x + x_offset, y + y_offset, table, area);
}

void KVO_Attachment_Node::draw_lower_layers(int32_t facet, int32_t x, int32_t y, KVO_Color_Table* table,
                                            KVO_Draw_Area* area, int32_t excluded) {
  if (sprite) sprite->draw_lower_layers(facet, frame, x, y, table, area, excluded);
}

int32_t KVO_Attachment_Node::get_frame_index(int32_t facet) const {
  int32_t index = 0;
  if (sprite) sprite->get_frame_index(facet, frame, index);
  return index;
}

// Without a sprite the result is 0 and the four bounds are left untouched.
int KVO_Attachment_Node::get_bounds(int16_t& l, int16_t& t, int16_t& r, int16_t& b, int32_t facet) {
  return sprite ? sprite->get_bounds(l, t, r, b, facet, frame) : 0;
}

KVO_Sprite_Node::KVO_Sprite_Node(KVO_Sprite* s, int32_t facet, KVO_Sprite_Owner* owner, bool play_start) {
  node_kind = 1;
  sprite = s;
  frame = 0;
  if (s && (s->flags & KVO_Sprite::FLAG_RANDOM_FRAME)) {
    // Scales the random number to the frame count, in 64 bits so that the product cannot overflow.
    // With 10 frames, 16384 gives frame 5, while 32767 gives 10 and is pulled back to 9.
    int32_t f = int32_t(int64_t(shared_random()) * s->frames_per_facet / 32767);
    if (f > s->frames_per_facet - 1) f = s->frames_per_facet - 1;
    // A sprite with no frames reaches this line as -1 and is stored as 0.
    frame = int16_t(f < 0 ? 0 : f);
  }
  if (play_start && s) s->play_frame_sounds(0, 1, facet, owner, 0, 0);
}

void KVO_Sprite_Node::facet_changed(int32_t facet, KVO_Sprite_Owner* owner) {
  if (sprite) sprite->play_frame_sounds(0, 1, facet, owner, 0, 0);
}

// Asks for frame 0 whatever frame the node holds, so the answer depends only on the facet.
int32_t KVO_Sprite_Node::get_frame_index(int32_t facet) const {
  int32_t index = 0;
  if (sprite) sprite->get_frame_index(facet, 0, index);
  return index;
}

int KVO_Sprite_Node::get_bounds(int16_t& l, int16_t& t, int16_t& r, int16_t& b, int32_t facet) {
  return sprite ? sprite->get_bounds(l, t, r, b, facet, 0) : 0;
}

// For a sprite with the random-frame flag, the temporary plain node takes one random number and
// the code below takes another. Removing that node would shift the shared random sequence for
// everything that draws from it later.
KVO_Animated_Sprite_Node::KVO_Animated_Sprite_Node(KVO_Sprite* s, int32_t facet, KVO_Sprite_Owner* owner) {
  // Built as a plain node without start sounds, then set up.
  KVO_Sprite_Node plain(s, facet, owner, false);
  node_kind = 2;
  sprite = s;
  frame = plain.frame;
  if (!s) return;
  const float d = s->frame_duration, r = s->replay_delay;
  const int F = s->frames_per_facet;
  // The lower limit keeps update() from dividing by zero.
  frame_duration = d < 0.001f ? 0.001f : d;
  previous_frame = 0;
  last_speed = 0;
  if (!(s->flags & KVO_Sprite::FLAG_RANDOM_FRAME)) {
    frame = 0;
  } else if (d <= 0) {
    frame = int16_t(int64_t(shared_random()) * F / 32767);
    previous_frame = frame;
  } else {
    // Picks a random moment in one whole cycle, made up of all the frames plus the replay delay.
    // With 10 frames of 0.1 and a delay of 0.5 the cycle is 1.5; a moment of 1.3 is past the last
    // frame, so the node takes frame 9 with a duration of 1.3 - 0.9 = 0.4.
    const float t = float(shared_random()) * (float(F) * d + r) * (1.0f / 32767.0f);
    int f = sprite_float_to_int(t / d);
    if (f >= F) {
      f = F - 1;
      frame_duration = t - float(F - 1) * d;
    }
    frame = int16_t(f);
    previous_frame = frame;
  }
  accumulated = 0;
  changed = 0;
  finished = 0;
  // State 1 is running, 2 is holding the last frame during the replay delay, and 0 is stopped for
  // good after a single play.
  state = 1;
}

// Must match the order in load_node. sounded is not written; loading sets it itself.
void KVO_Animated_Sprite_Node::save(KVO_Byte_Writer& out) const {
  KVO_Attachment_Node::save(out);
  out.f32(frame_duration);
  out.f32(accumulated);
  out.i16(previous_frame);
  out.u8(changed);
  out.u8(finished);
  out.u8(state);
  out.f32(last_speed);
}

// Advances the animation by the elapsed time and returns whether it finished during this call.
// changed and finished describe this one update only, so they have to be read before the next.
int KVO_Animated_Sprite_Node::update(float e, float v) {
  changed = 0;
  sounded = 0;
  finished = 0;
  if (!sprite || state == 0) return finished;
  const int F = sprite->frames_per_facet;
  // A loaded frame can lie beyond what the sprite has now, so it is brought back to the last one.
  if (frame >= F) frame = int16_t(F - 1);
  if (!(sprite->flags & KVO_Sprite::FLAG_ANIMATED)) return finished;
  const float s = sprite->reference_speed, d = sprite->frame_duration, r = sprite->replay_delay;
  // Frames shorten as speed rises above the sprite's reference speed: 0.1 at reference 2 and speed
  // 4 becomes 0.05. If either speed is 0, the sprite's own duration is used.
  auto duration_for = [&](float speed) {
    float fd = (s != 0 && speed != 0) ? d * s / speed : d;
    return fd < 0.001f ? 0.001f : fd;
  };
  accumulated += e;
  if (v != last_speed) {
    frame_duration = duration_for(v);
    last_speed = v;
  }
  if (accumulated < frame_duration) return finished;
  // A long step can cover several frames. With 0.21 accumulated and a duration of 0.1, two frames
  // pass and 0.01 is carried over, so no time is lost.
  const int n = sprite_float_to_int(accumulated / frame_duration);
  changed = 1;
  previous_frame = frame;
  accumulated -= float(n) * frame_duration;
  // A sprite with a reference speed holds its frame while the speed is 0, although the time is
  // still used up.
  if (v > 0 || s == 0) {
    frame = int16_t(frame + (n & 0xFF));
    if (frame >= F) finished = 1;
  }
  frame_duration = duration_for(v);
  last_speed = v;
  if (finished) {
    // Running past the end first starts the replay delay, and finished is held back until that is
    // over. With 10 frames of 0.1, a delay of 0.5 and frame 11 reached, the node shows frame 9 for
    // 0.5 - 0.1 = 0.4.
    if (r > 0 && state != 2) {
      frame_duration = r - float(frame - F) * d;
      frame = int16_t(F - 1);
      state = 2;
      finished = 0;
    } else {
      // Either there is no delay or it has just ended, so the frame wraps round: 10 of 10 becomes
      // 0. The test for F above 0 keeps the loop from running forever.
      state = 1;
      while (F > 0 && frame >= F) frame = int16_t(frame - F);
    }
  }
  // Comes after the wrap so that the last frame stays on show instead of the first. This call
  // still returns 1, but later updates stop early and return 0.
  if (finished && (sprite->flags & KVO_Sprite::FLAG_PLAY_ONCE)) {
    state = 0;
    frame = int16_t(F - 1);
  }
  return finished;
}

// Sounds wait until the node is drawn, so a frame change that is never drawn is silent. sounded
// keeps a second draw between two updates, such as the top-layer pass, from playing them again.
void KVO_Animated_Sprite_Node::after_draw(int32_t facet, KVO_Sprite_Owner* owner) {
  if (changed && !sounded && sprite) sprite->play_frame_sounds(previous_frame, frame, facet, owner, 0, 0);
  sounded = 1;
}

void KVO_Animated_Sprite_Node::draw_top_layer(int32_t facet, int32_t x, int32_t y, KVO_Color_Table* table,
                                              KVO_Draw_Area* area, KVO_Sprite_Owner* owner) {
  KVO_Attachment_Node::draw_top_layer(facet, x, y, table, area, owner);
  after_draw(facet, owner);
}

// --- the list ---

KVO_Object_Sprite_List::~KVO_Object_Sprite_List() { remove_all(); }

void KVO_Object_Sprite_List::free_chain(KVO_Sprite_List_Node* n) {
  while (n) {
    KVO_Sprite_List_Node* next = n->next;
    delete n->node;
    delete n;
    n = next;
  }
}

void KVO_Object_Sprite_List::remove_all() {
  // The owner is told before the chain is freed, because the test reads the sprites through the
  // nodes.
  for (KVO_Sprite_List_Node* n = head_; n; n = n->next)
    if (owner_ && n->node && n->node->sprite && n->node->sprite->has_low_layer_part()) owner_->invalidate_map_area();
  free_chain(head_);
  head_ = nullptr;
}

KVO_Sprite_List_Node* KVO_Object_Sprite_List::find(KVO_Sprite* s) const {
  for (KVO_Sprite_List_Node* n = head_; n; n = n->next)
    if (n->node && n->node->sprite == s) return n;
  return nullptr;
}

void KVO_Object_Sprite_List::add_sprite(KVO_Sprite* s, uint8_t order, int32_t x, int32_t y, int32_t facet) {
  if (!s) return;
  if (s->has_low_layer_part() && owner_) owner_->invalidate_map_area();
  if (KVO_Sprite_List_Node* n = find(s)) {
    // A sprite already in the list keeps its node, order and offset; the values passed this time
    // are ignored. Each such repeat takes one more remove_sprite call to undo.
    ++n->ref_count;
    return;
  }
  auto* ln = new KVO_Sprite_List_Node;
  ln->node = s->make_node(owner_, facet);
  ln->node->set_offset(x, y);
  ln->order = order;
  // Keeps the list in ascending order, with a new node placed ahead of those of equal order:
  // adding 20 to 10, 20, 30 puts it straight after the 10. draw() relies on equal orders being
  // adjacent.
  KVO_Sprite_List_Node** at = &head_;
  while (*at && (*at)->order < order) at = &(*at)->next;
  ln->next = *at;
  *at = ln;
}

void KVO_Object_Sprite_List::remove_sprite(KVO_Sprite* s) {
  for (KVO_Sprite_List_Node** at = &head_; *at; at = &(*at)->next) {
    KVO_Sprite_List_Node* n = *at;
    if (!n->node || n->node->sprite != s) continue;
    if (n->ref_count > 0) {
      --n->ref_count;
      return;
    }
    *at = n->next;
    if (owner_ && s && s->has_low_layer_part()) owner_->invalidate_map_area();
    delete n->node;
    delete n;
    return;
  }
}

// Builds the copy by emptying the list for a moment and letting add_sprite fill it, then puts the
// real chain back. The copies are newly made nodes at facet 0, so frames, flags and reference
// counts do not carry over. The caller owns the returned chain.
KVO_Sprite_List_Node* KVO_Object_Sprite_List::copy_nodes() {
  KVO_Sprite_List_Node* mine = head_;
  head_ = nullptr;
  for (KVO_Sprite_List_Node* n = mine; n; n = n->next)
    if (n->node && n->node->sprite) add_sprite(n->node->sprite, n->order, n->node->x_offset, n->node->y_offset, 0);
  KVO_Sprite_List_Node* copy = head_;
  head_ = mine;
  return copy;
}

// Takes ownership of the chain. It must not share nodes with the current list, which is freed
// first.
void KVO_Object_Sprite_List::replace_nodes(KVO_Sprite_List_Node* chain) {
  remove_all();
  head_ = chain;
}

// A result of 0 can mean the first frame or that the sprite is not in the list.
int32_t KVO_Object_Sprite_List::get_frame(KVO_Sprite* s) {
  KVO_Sprite_List_Node* n = find(s);
  return n ? n->node->get_frame() : 0;
}

void KVO_Object_Sprite_List::update(float elapsed, float speed) {
  for (KVO_Sprite_List_Node** at = &head_; *at;) {
    KVO_Sprite_List_Node* n = *at;
    n->node->update(elapsed, speed);
    // Flag 1 marks a node that goes away by itself when its animation ends, whatever its reference
    // count. The test follows the update directly because the next one clears finished.
    if ((n->flags & 1) && n->node->is_finished()) {
      *at = n->next;
      if (owner_ && n->node->sprite && n->node->sprite->has_low_layer_part()) owner_->invalidate_map_area();
      delete n->node;
      delete n;
      continue;
    }
    at = &n->next;
  }
}

void KVO_Object_Sprite_List::draw(int32_t facet, int32_t rx, int32_t ry, int32_t gx, int32_t gy,
                                  KVO_Color_Table* table, KVO_Draw_Area* area) {
  for (KVO_Sprite_List_Node* n = head_; n;) {
    n->node->draw(facet, rx, ry, gx, gy, table, area, owner_);
    // Flag 2 hides the rest of the same order. With orders 10, 20 flagged, 20 and 30, the third
    // node is skipped, and its after_draw does not run either.
    if (n->flags & 2) {
      const uint8_t order = n->order;
      n = n->next;
      while (n && n->order == order) n = n->next;
    } else {
      n = n->next;
    }
  }
}

void KVO_Object_Sprite_List::draw_top_layer(int32_t facet, int32_t x, int32_t y, KVO_Color_Table* table,
                                            KVO_Draw_Area* area) {
  for (KVO_Sprite_List_Node* n = head_; n; n = n->next) n->node->draw_top_layer(facet, x, y, table, area, owner_);
}

void KVO_Object_Sprite_List::draw_lower_layers(int32_t facet, int32_t x, int32_t y, KVO_Color_Table* table,
                                               KVO_Draw_Area* area, int32_t excluded) {
  for (KVO_Sprite_List_Node* n = head_; n; n = n->next) n->node->draw_lower_layers(facet, x, y, table, area, excluded);
}

bool KVO_Object_Sprite_List::is_running(KVO_Sprite* s) {
  KVO_Sprite_List_Node* n = find(s);
  return n && n->node->is_running();
}

void KVO_Object_Sprite_List::set_frame(KVO_Sprite* s, int32_t frame) {
  for (KVO_Sprite_List_Node* n = head_; n; n = n->next)
    if (n->node->sprite == s) n->node->set_frame(frame);
}

void KVO_Object_Sprite_List::set_facet(int32_t facet, int32_t, int32_t) {
  for (KVO_Sprite_List_Node* n = head_; n; n = n->next) n->node->facet_changed(facet, owner_);
}

bool KVO_Object_Sprite_List::has_passed_frame(KVO_Sprite* s, int32_t frame) {
  KVO_Sprite_List_Node* n = find(s);
  return n && n->node->has_passed_frame(frame);
}

bool KVO_Object_Sprite_List::is_finished(KVO_Sprite* s) {
  KVO_Sprite_List_Node* n = find(s);
  return n && n->node->is_finished();
}

int32_t KVO_Object_Sprite_List::get_frame_index(KVO_Sprite* s, int32_t facet) {
  KVO_Sprite_List_Node* n = find(s);
  return n ? n->node->get_frame_index(facet) : 0;
}

int KVO_Object_Sprite_List::get_sprite_rect(int16_t& l, int16_t& t, int16_t& r, int16_t& b, KVO_Sprite* s,
                                            int32_t facet) {
  KVO_Sprite_List_Node* n = find(s);
  return n ? n->node->get_bounds(l, t, r, b, facet) : 0;
}

// Replaces all the flags, so passing 2 drops a flag 1 set earlier; pass 3 to have both.
void KVO_Object_Sprite_List::set_sprite_flag(KVO_Sprite* s, uint8_t flag) {
  if (KVO_Sprite_List_Node* n = find(s)) n->flags = flag;
}

bool KVO_Object_Sprite_List::reset_frame(KVO_Sprite* s) {
  KVO_Sprite_List_Node* n = find(s);
  if (!n) return false;
  n->node->set_frame(0);
  return true;
}

int32_t KVO_Object_Sprite_List::get_lowest_layer() const {
  // 20 is the answer for an empty list and also the ceiling, since only lower layers replace it.
  int32_t lowest = 20;
  for (KVO_Sprite_List_Node* n = head_; n; n = n->next) {
    const int32_t l = n->node->sprite ? n->node->sprite->get_lowest_layer() : 20;
    if (l < lowest) lowest = l;
  }
  return lowest;
}

void KVO_Object_Sprite_List::save(KVO_Byte_Writer& out) const {
  for (KVO_Sprite_List_Node* n = head_; n; n = n->next) {
    n->node->save(out);
    out.u8(n->order);
    out.u8(n->flags);
    out.u8(n->ref_count);
  }
  // The closing 0 stands where the next node's kind would be, and load_node takes it as the end of
  // the list.
  out.u8(0);
}

// Reads one node after its kind byte and puts it at the head of the list. False ends the loop in
// load(), either at the closing 0 or when the reader fails.
bool KVO_Object_Sprite_List::load_node(uint8_t kind, KVO_Byte_Reader& in, KVO_Sprite_World* w) {
  if (kind == 0 || !in.ok()) return false;
  if (kind != 1 && kind != 2) return true;   // unknown kinds carry nothing we can read
  const int16_t number = in.i16();
  // A missing sprite still gets a node, so the remaining fields are read and the stream stays in
  // step.
  KVO_Sprite* s = (number == -1 || !w) ? nullptr : w->sprite(number);
  KVO_Attachment_Node* node;
  if (kind == 1) {
    // Built without a sprite so that no random number is drawn and no start sound plays; the saved
    // values are filled in below.
    node = new KVO_Sprite_Node(nullptr, 0, nullptr, false);
  } else {
    node = new KVO_Animated_Sprite_Node();
  }
  node->node_kind = kind;
  node->sprite = s;
  node->x_offset = in.i32();
  node->y_offset = in.i32();
  node->frame = in.i16();
  node->owner_only = in.u8();
  if (kind == 2) {
    auto* t = static_cast<KVO_Animated_Sprite_Node*>(node);
    t->frame_duration = in.f32();
    t->accumulated = in.f32();
    t->previous_frame = in.i16();
    t->changed = in.u8();
    // The saving machine played the saved change's sounds when it drew it, if at all.
    t->sounded = 1;
    t->finished = in.u8();
    t->state = in.u8();
    t->last_speed = in.f32();
  }
  auto* ln = new KVO_Sprite_List_Node;
  ln->node = node;
  ln->order = in.u8();
  ln->flags = in.u8();
  ln->ref_count = in.u8();
  ln->next = head_;
  head_ = ln;
  // The node is already linked, so it stays in the list and is freed with it even if the reader
  // failed partway.
  return in.ok();
}

void KVO_Object_Sprite_List::load(KVO_Byte_Reader& in, KVO_Sprite_World* w) {
  for (;;) {
    const uint8_t kind = in.u8();
    if (!load_node(kind, in, w)) break;
  }
  // Nodes were added at the head, so A, B, C now stands as C, B, A and is turned back to the saved
  // drawing order. The list should be empty before loading, as older nodes would be reversed along
  // with the new ones.
  KVO_Sprite_List_Node* reversed = nullptr;
  while (head_) {
    KVO_Sprite_List_Node* n = head_;
    head_ = n->next;
    n->next = reversed;
    reversed = n;
  }
  head_ = reversed;
}
