// Technology effects: data-file and text forms, and applying them to a player.
#include "world/kvo_effects.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/core/record_io.h"
#include "platform/files.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"

// Fills a table of effects, indexed by effect number, from binary data or a text file, and replays
// an effect's commands in list order as calls on a player. Either constructor leaves the table
// empty after a failed read, and write produces the layout the binary one takes. Both apply
// methods look the effect up through get_effect, so an unknown number or a null player changes
// nothing. Codes 101 to 103 reach the player's research state through the derived class; the
// engine's switch passes over them.
KVO_Effects::KVO_Effects(KVO_Byte_Reader& in) {
  const int32_t count = in.i32();
  if (count > MAX_RECORDS) {
    in.fail();
    return;
  }
  if (count <= 0) return;
  effects.resize(size_t(count));
  for (int32_t i = 0; i < count && in.ok(); ++i) {
    KVO_Effect& e = effects[size_t(i)];
    e.index = int16_t(i);
    char name[KVO_Effect::NAME_SIZE] = {};
    in.bytes(name, KVO_Effect::NAME_SIZE);
    e.name.assign(name, strnlen(name, KVO_Effect::NAME_SIZE));
    const int16_t n = in.i16();
    for (int16_t k = 0; k < n && in.ok(); ++k) {
      KVO_Effect_Command c;
      c.code = in.u8();
      c.a = in.i16();
      c.b = in.i16();
      c.c = in.i16();
      c.d = in.f32();
      e.commands.push_back(c);
    }
  }
  if (!in.ok()) effects.clear();
}

KVO_Effects::KVO_Effects(const char* file) {
  auto bytes = file ? platform::read_whole_file(file) : std::nullopt;
  if (!bytes) {
    text_error_ = std::string(file ? file : "") + ": cannot be read";
    return;
  }
  const std::string text(bytes->begin(), bytes->end());
  KVO_Text_Scanner in(text);
  auto fail = [&](const char* what) {
    char b[32];
    std::snprintf(b, sizeof b, ":%d: ", in.line());
    text_error_ = std::string(file) + b + what;
    effects.clear();
  };
  int32_t size = 0, definitions = 0;
  if (!in.integer(size) || !in.integer(definitions) || size < 0 || size > MAX_RECORDS) {
      fail("bad effect counts");
      return;
    }
  effects.resize(size_t(size));
  // Indexes are set for the whole table because the definitions may cover only part of it. With
  // size 10 and 2 definitions of different numbers, eight effects stay nameless and without
  // commands.
  for (int32_t i = 0; i < size; ++i) effects[size_t(i)].index = int16_t(i);
  for (int32_t k = 0; k < definitions; ++k) {
    int32_t number = 0;
    int16_t n = 0;
    std::string name;
    // Text that ends between two definitions is accepted even if fewer came than announced; ending
    // inside one is an error.
    if (in.at_end()) break;
    if (!in.integer(number) || !in.word(name, KVO_Effect::NAME_SIZE - 1) || !in.short_integer(n))
      {
      fail("bad effect line");
      return;
    }
    if (number < 0 || number >= size) {
      fail("effect number outside the table");
      return;
    }
    KVO_Effect& e = effects[size_t(number)];
    // If a number is defined twice, the later definition replaces the earlier commands instead of
    // adding to them.
    e.commands.clear();
    for (int16_t c = 0; c < n; ++c) {
      int16_t code;
      KVO_Effect_Command cmd;
      if (!in.short_integer(code) || !in.short_integer(cmd.a) || !in.short_integer(cmd.b) ||
          !in.short_integer(cmd.c) || !in.real(cmd.d))
        {
      fail("bad effect command");
      return;
    }
      cmd.code = uint8_t(code);
      e.commands.push_back(cmd);
    }
    std::replace(name.begin(), name.end(), '_', ' ');
    e.name = name;
  }
}

void KVO_Effects::write(KVO_Byte_Writer& w) const {
  w.i32(int32_t(effects.size()));
  for (const KVO_Effect& e : effects) {
    char name[KVO_Effect::NAME_SIZE] = {};
    // Copies at most 30 characters into the zeroed buffer, so the 31st byte always ends the name.
    std::memcpy(name, e.name.data(), std::min(e.name.size(), KVO_Effect::NAME_SIZE - 1));
    w.write(name, KVO_Effect::NAME_SIZE);
    w.i16(int16_t(e.commands.size()));
    for (const KVO_Effect_Command& c : e.commands) {
      w.u8(c.code);
      w.i16(c.a);
      w.i16(c.b);
      w.i16(c.c);
      w.f32(c.d);
    }
  }
}

void KVO_Effects::apply(int16_t effect, KVO_Player* p) {
  const KVO_Effect* e = get_effect(effect);
  if (!e || !p) return;
  for (const KVO_Effect_Command& c : e->commands) {
    switch (c.code) {
      case 0: p->set_master_attribute(c.a, c.b, c.d, uint8_t(c.c)); break;
      case 1:
        // Only the low byte of b selects the mode: 1 and 257 both pass true. A negative a skips
        // codes 1, 2 and 6, while codes 0, 3, 4 and 5 hand it on to the player.
        if (c.a >= 0) p->modify_resource(c.a, c.d, (c.b & 255) == 1);
        break;
      case 2:
        if (c.a >= 0) p->set_master_enabled(c.a, uint8_t(c.b & 255));
        break;
      case 3: p->upgrade_master(c.a, c.b); break;
      case 4: p->add_master_attribute(c.a, c.b, c.d, uint8_t(c.c)); break;
      case 5: p->multiply_master_attribute(c.a, c.b, c.d, uint8_t(c.c)); break;
      case 6:
        if (c.a >= 0) p->multiply_resource(c.a, c.d);
        break;
      default: break;
    }
  }
}

void VORSK_Effects::apply(int16_t effect, KVO_Player* p) {
  const KVO_Effect* e = get_effect(effect);
  if (!e || !p) return;
  // A player without research state skips this pass but still gets the engine commands below.
  if (VORSK_Research_Changes* r = p->research_changes())
    for (const KVO_Effect_Command& c : e->commands)
      if (c.code == 102 && master_trunc(c.d) != -1) r->disable(master_trunc(c.d));
  KVO_Effects::apply(effect, p);
}

void VORSK_Effects::apply_research_commands(int16_t effect, KVO_Player* p) {
  const KVO_Effect* e = get_effect(effect);
  VORSK_Research_Changes* r = p ? p->research_changes() : nullptr;
  if (!e || !r) return;
  for (const KVO_Effect_Command& c : e->commands) {
    // Here a is the research, b the resource, d the amount, and a low byte of 1 in c asks for
    // adding. With a 12, b 0, c 1 and d 25, the cost change is 25 of resource 0 for research 12,
    // with add true.
    if (c.code == 101) r->set_cost_change(c.a, c.b, master_trunc(c.d), (c.c & 255) == 1);
    if (c.code == 102 && master_trunc(c.d) != -1) r->disable(master_trunc(c.d));
    if (c.code == 103) r->set_time_change(c.a, master_trunc(c.d), (c.c & 255) == 1);
  }
}
