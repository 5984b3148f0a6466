// The animated object: sprites through the attached list, the dying animation, the two
// standing sprites, and its saved speed.
#include "objects/kvo_animated_object.h"

#include "app/core/random.h"
#include "media/kvo_object_sprite_list.h"
#include "media/kvo_sprite.h"
#include "world/kvo_game_world.h"
#include "world/kvo_master_static_object.h"

KVO_Animated_Object::KVO_Animated_Object(KVO_Master_Static_Object* m, KVO_Player* p, float x, float y, float z,
                                         int flag)
    : KVO_Static_Object(m, p, x, y, z, 0) {
  if (flag) KVO_Animated_Object::setup(m, p, x, y, z);
}

KVO_Animated_Object::KVO_Animated_Object(KVO_Byte_Reader& in, KVO_Game_World* w, int flag)
    : KVO_Static_Object(in, w, 0) {
  if (flag) KVO_Animated_Object::load(in, w);
}

int KVO_Animated_Object::setup(KVO_Master_Static_Object* m, KVO_Player* p, float x, float y, float z) {
  KVO_Static_Object::setup(m, p, x, y, z);
  type_code = 20;
  speed = 0;
  set_asleep(0);
  // A repeated setup keeps the existing sprite list and the sprite shown; only a new list starts
  // with the standing sprite.
  if (!attached_sprites) {
    attached_sprites = make_attached_sprites();
    sprite = nullptr;
    set_sprite(m ? m->get_standing_sprite() : nullptr);
  }
  return 1;
}

void KVO_Animated_Object::reinitialize(KVO_Master_Static_Object* m, KVO_Player* p, float x, float y, float z) {
  KVO_Static_Object::reinitialize(m, p, x, y, z);
  type_code = 20;
  if (!attached_sprites) {
    attached_sprites = make_attached_sprites();
    KVO_Sprite* s = sprite;
    // The current sprite is cleared first, so set_sprite starts from none and applies s to the
    // newly made list.
    sprite = nullptr;
    set_sprite(s);
  }
  speed = 0;
  set_asleep(0);
}

int KVO_Animated_Object::update() {
  const int result = KVO_Static_Object::update();
  if (state == STATE_DYING) {
    // Without a dying sprite the object goes straight to its remains. With one, the end of the
    // animation is first tested on the next update.
    set_state((master && master->get_dying_sprite()) ? STATE_DYING_ANIMATION : STATE_REMAINS);
  } else if (state == STATE_DYING_ANIMATION) {
    // A missing list or sprite also ends the animation, so the object cannot stay stuck in this
    // state.
    if (!attached_sprites || !sprite || !attached_sprites->is_running(sprite)) {
      state = STATE_REMAINS;
      speed = 0;
    }
  }
  KVO_Game_World* w = world();
  // Outside a world the sprites advance by zero seconds.
  if (attached_sprites) attached_sprites->update(w ? w->get_step_seconds() : 0, speed);
  KVO_Sprite* second = master ? master->get_standing_sprite_2() : nullptr;
  if (second && attached_sprites) {
    KVO_Sprite* first = master->get_standing_sprite();
    if (sprite == first && attached_sprites->is_finished(sprite)) {
      // A roll of 16383 or less keeps the present sprite; the choice comes up again on any later
      // update that finds it finished.
      if (skarn_rand() > 16383) set_sprite(second);
    } else if (sprite == second && attached_sprites->is_finished(sprite)) {
      if (skarn_rand() > 16383) set_sprite(first);
    }
  }
  return result;
}

void KVO_Animated_Object::save(KVO_Byte_Writer& out) {
  KVO_Static_Object::save(out);
  // Follows the base record, where load expects it.
  out.f32(speed);
}

void KVO_Animated_Object::load(KVO_Byte_Reader& in, KVO_Game_World* w) {
  KVO_Static_Object::load(in, w);
  type_code = 20;
  speed = in.f32();
}

void KVO_Animated_Object::decrement_hold_count() {
  // An extra call at zero changes nothing, so the count never drops below it.
  if (hold_count > 0) --hold_count;
}
