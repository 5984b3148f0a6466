// Object prototypes read from arbitrary bytes: data-file records and compact records of every
// type code, and text lines. The first byte picks the reader, the second the class.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "media/kvo_sprite.h"
#include "world/kvo_master_animated_object.h"
#include "world/vorsk_master_combat_object.h"

namespace {
// Puts ten prototype classes through the same three readers: the entry point turns the second byte
// into the type T, and mode selects the constructor, which does the reading. Only the data-file
// form stops on a damaged reader; the other two write whatever the constructor left. Nothing
// written is read back.
template <class T>
void read_all(int mode, const uint8_t* body, size_t n, const Master_Refs& refs, const Master_Table& civ) {
  if (mode == 0) {
    KVO_Memory_Reader in(body, n);
    T m(in, refs);
    if (!in.ok()) return;
    KVO_Memory_Writer out;
    m.write(out);
    std::unique_ptr<KVO_Master_Static_Object> c(m.clone());
    // The index is 0 for any n above zero, so the first body byte is the attribute number; the
    // change falls on the clone, after the original was written.
    c->multiply_attribute(1.5f, body[0 % n]);
  } else if (mode == 1) {
    KVO_Memory_Reader in(body, n);
    T m(in, civ, 0, 0);
    KVO_Memory_Writer out;
    m.write_compact(out);
  } else {
    const std::string text(reinterpret_cast<const char*>(body), n);
    KVO_Text_Scanner in(text);
    T m(in, refs, 3);
    KVO_Memory_Writer out;
    m.write(out);
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Two selector bytes and at least one body byte: n must not be 0, as read_all takes a remainder
  // by it.
  if (size < 3) return 0;
  const int mode = data[0] % 3;
  const int kind = data[1] % 10;
  const uint8_t* body = data + 2;
  const size_t n = size - 2;
  static Sprite_Table sprites = [] {
    Sprite_Table t;
    for (int16_t i = 0; i < 4; ++i) t.push_back(std::make_unique<KVO_Sprite>(i));
    return t;
  }();
  static Sound_Table sounds;
  // Eight slots with only 3 and 4 filled, so compact records can meet both present and empty
  // prototypes.
  static Master_Table civ = [] {
    Master_Table t(8);
    t[3] = std::make_unique<VORSK_Master_Building_Object>();
    t[4] = std::make_unique<KVO_Master_Missile_Object>();
    return t;
  }();
  const Master_Refs refs{&sprites, &sounds, nullptr};
  // For example, a second byte of 27 gives kind 7, VORSK_Master_Static_Object.
  switch (kind) {
    case 0: read_all<KVO_Master_Static_Object>(mode, body, n, refs, civ); break;
    case 1: read_all<KVO_Master_Animated_Object>(mode, body, n, refs, civ); break;
    case 2: read_all<KVO_Master_Doppleganger_Object>(mode, body, n, refs, civ); break;
    case 3: read_all<KVO_Master_Moving_Object>(mode, body, n, refs, civ); break;
    case 4: read_all<KVO_Master_Action_Object>(mode, body, n, refs, civ); break;
    case 5: read_all<KVO_Master_Combat_Object>(mode, body, n, refs, civ); break;
    case 6: read_all<KVO_Master_Missile_Object>(mode, body, n, refs, civ); break;
    case 7: read_all<VORSK_Master_Static_Object>(mode, body, n, refs, civ); break;
    case 8: read_all<VORSK_Master_Combat_Object>(mode, body, n, refs, civ); break;
    default: read_all<VORSK_Master_Building_Object>(mode, body, n, refs, civ); break;
  }
  return 0;
}
