// The sprites attached to one object: an ordered list of plain and timed attachment
// nodes with reference counts, their animation arithmetic and their saved form.
#pragma once

#include <cstdint>

#include "media/kvo_sprite.h"

// An attachment of one sprite to an object.
class KVO_Attachment_Node {
 public:
  virtual ~KVO_Attachment_Node() = default;
  virtual void set_offset(int32_t x, int32_t y) {
    x_offset = x;
    y_offset = y;
  }
  virtual void save(KVO_Byte_Writer& out) const;
  virtual int update(float elapsed, float speed) = 0;
  // Final: no node kind draws differently (they differ in after_draw), so the list's loop
  // calls it directly.
  virtual void draw(int32_t facet, int32_t rx, int32_t ry, int32_t gx, int32_t gy, KVO_Color_Table* table,
                    KVO_Draw_Area* area, KVO_Sprite_Owner* owner) final;
  virtual void draw_top_layer(int32_t facet, int32_t x, int32_t y, KVO_Color_Table* table, KVO_Draw_Area* area,
                              KVO_Sprite_Owner* owner);
  virtual void draw_lower_layers(int32_t facet, int32_t x, int32_t y, KVO_Color_Table* table, KVO_Draw_Area* area,
                                 int32_t excluded_layer);
  virtual int32_t get_frame() const { return frame; }
  virtual bool is_running() const = 0;
  virtual void set_frame(int32_t f) = 0;
  virtual void facet_changed(int32_t facet, KVO_Sprite_Owner* owner) = 0;
  virtual bool has_passed_frame(int32_t f) const = 0;
  virtual bool is_finished() const = 0;
  virtual int32_t get_frame_index(int32_t facet) const;
  virtual int get_bounds(int16_t& l, int16_t& t, int16_t& r, int16_t& b, int32_t facet);
  virtual void restart() = 0;

  uint8_t node_kind = 1;
  KVO_Sprite* sprite = nullptr;
  int32_t x_offset = 0, y_offset = 0;
  int16_t frame = 0;
  uint8_t owner_only = 0;

  // Drawn only when the owner is the viewing player's, when the world says so.
  static KVO_Sprite_World* world;

 protected:
  virtual void after_draw(int32_t, KVO_Sprite_Owner*) {}
  // After a draw with drawing flags set (in fog): the frame change counts as seen.
  virtual void after_flagged_draw() {}
};

class KVO_Sprite_Node : public KVO_Attachment_Node {
 public:
  KVO_Sprite_Node(KVO_Sprite* s, int32_t facet, KVO_Sprite_Owner* owner, bool play_start);
  int update(float, float) override { return 0; }
  bool is_running() const override { return false; }
  void set_frame(int32_t f) override { frame = int16_t(f); }
  void facet_changed(int32_t facet, KVO_Sprite_Owner* owner) override;
  bool has_passed_frame(int32_t) const override { return true; }
  bool is_finished() const override { return false; }
  int32_t get_frame_index(int32_t facet) const override;
  int get_bounds(int16_t& l, int16_t& t, int16_t& r, int16_t& b, int32_t facet) override;
  void restart() override {}
};

class KVO_Animated_Sprite_Node : public KVO_Attachment_Node {
 public:
  KVO_Animated_Sprite_Node(KVO_Sprite* s, int32_t facet, KVO_Sprite_Owner* owner);
  KVO_Animated_Sprite_Node() = default;   // for loading
  void save(KVO_Byte_Writer& out) const override;
  int update(float elapsed, float speed) override;
  bool is_running() const override { return state != 0 && sprite && (sprite->flags & KVO_Sprite::FLAG_ANIMATED); }
  void set_frame(int32_t f) override {
    frame = int16_t(f);
    previous_frame = int16_t(f);
  }
  void facet_changed(int32_t, KVO_Sprite_Owner*) override {}
  bool has_passed_frame(int32_t f) const override {
    return changed && (finished || (previous_frame < f && f <= frame));
  }
  bool is_finished() const override { return finished != 0; }
  void draw_top_layer(int32_t facet, int32_t x, int32_t y, KVO_Color_Table* table, KVO_Draw_Area* area,
                      KVO_Sprite_Owner* owner) override;
  void restart() override {
    previous_frame = frame;
    frame = 0;
    changed = 1;
    sounded = 0;
  }

  float frame_duration = 0.001f;
  float accumulated = 0;
  int16_t previous_frame = 0;
  uint8_t changed = 0;   // the last update moved the frame (world state: saved, never drawn away)
  uint8_t finished = 0;
  uint8_t state = 0;
  float last_speed = 0;
  // This machine has drawn the change, and played its frame sounds, already. What a screen
  // shows differs between peers, so it is kept apart from the change itself and not saved.
  uint8_t sounded = 0;

 protected:
  void after_draw(int32_t facet, KVO_Sprite_Owner* owner) override;
  void after_flagged_draw() override { sounded = 1; }
};

struct KVO_Sprite_List_Node {
  KVO_Attachment_Node* node = nullptr;   // owned
  uint8_t order = 0;
  uint8_t flags = 0;      // bit 0: remove when finished; bit 1: hide the rest of the order group
  uint8_t ref_count = 0;  // extra attachments of the same sprite
  KVO_Sprite_List_Node* next = nullptr;
};

class KVO_Object_Sprite_List {
 public:
  explicit KVO_Object_Sprite_List(KVO_Sprite_Owner* owner) : owner_(owner) {}
  virtual ~KVO_Object_Sprite_List();
  KVO_Object_Sprite_List(const KVO_Object_Sprite_List&) = delete;
  KVO_Object_Sprite_List& operator=(const KVO_Object_Sprite_List&) = delete;

  virtual int32_t get_frame(KVO_Sprite* s);
  virtual void update(float elapsed, float speed);
  virtual void draw(int32_t facet, int32_t rx, int32_t ry, int32_t gx, int32_t gy, KVO_Color_Table* table,
                    KVO_Draw_Area* area);
  virtual void draw_top_layer(int32_t facet, int32_t x, int32_t y, KVO_Color_Table* table, KVO_Draw_Area* area);
  virtual void draw_lower_layers(int32_t facet, int32_t x, int32_t y, KVO_Color_Table* table, KVO_Draw_Area* area,
                                 int32_t excluded_layer);
  virtual bool is_running(KVO_Sprite* s);
  virtual void set_frame(KVO_Sprite* s, int32_t frame);
  virtual void set_facet(int32_t facet, int32_t tile_x, int32_t tile_y);
  virtual bool has_passed_frame(KVO_Sprite* s, int32_t frame);
  virtual bool is_finished(KVO_Sprite* s);
  virtual int32_t get_frame_index(KVO_Sprite* s, int32_t facet);
  virtual bool load_node(uint8_t kind, KVO_Byte_Reader& in, KVO_Sprite_World* world);

  void remove_all();
  void add_sprite(KVO_Sprite* s, uint8_t order, int32_t x, int32_t y, int32_t facet);
  void remove_sprite(KVO_Sprite* s);
  KVO_Sprite_List_Node* copy_nodes();
  void replace_nodes(KVO_Sprite_List_Node* chain);
  int get_sprite_rect(int16_t& l, int16_t& t, int16_t& r, int16_t& b, KVO_Sprite* s, int32_t facet);
  bool has_sprite(KVO_Sprite* s) { return find(s) != nullptr; }
  void set_sprite_flag(KVO_Sprite* s, uint8_t flag);
  bool reset_frame(KVO_Sprite* s);
  int32_t get_lowest_layer() const;
  void save(KVO_Byte_Writer& out) const;
  void load(KVO_Byte_Reader& in, KVO_Sprite_World* world);

  KVO_Sprite_List_Node* head() const { return head_; }

 private:
  KVO_Sprite_List_Node* find(KVO_Sprite* s) const;
  static void free_chain(KVO_Sprite_List_Node* n);
  KVO_Sprite_List_Node* head_ = nullptr;
  KVO_Sprite_Owner* owner_ = nullptr;
};
