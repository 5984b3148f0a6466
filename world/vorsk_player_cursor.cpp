// The cursor choice: which pointer and roll-over help the main view shows for the object
// under the mouse, from the interface mode, the object and what the selection can do
// (the selection class mask).
#include <array>
#include <initializer_list>

#include "app/basegame.h"
#include "app/vorsk_game.h"
#include "objects/kvo_static_object.h"
#include "platform/input.h"
#include "world/kvo_game_world.h"
#include "world/kvo_master_static_object.h"
#include "world/vorsk_master_combat_object.h"
#include "world/vorsk_player.h"

namespace {
// A (cursor, help) pair for each relation toward the object's owner: self, Gaia, ally,
// neutral, enemy.
struct Cursor_Pair {
  // In the selection tables this is not the pointer shown but the number of the rule that
  // choose_cursor runs, while help is the text id that rule may show. A result of 0 for both means
  // that nothing was found to show.
  int32_t cursor = 0, help = 0;
};
using Cursor_Row = std::array<Cursor_Pair, 5>;
using Cursor_Table = std::array<Cursor_Row, 62>;

// The argument order fixes the column order, and choose_cursor's index (self 0, Gaia 1, ally 2,
// neutral 3, enemy 4) has to match it.
Cursor_Row row(Cursor_Pair self, Cursor_Pair gaia, Cursor_Pair ally, Cursor_Pair neutral, Cursor_Pair enemy) {
  return {self, gaia, ally, neutral, enemy};
}

// Replaces the whole row of each listed class, so a later call wins over an earlier one. Class
// numbers are not checked here and must lie in 0 to 61.
void set(Cursor_Table& t, std::initializer_list<int> classes, const Cursor_Row& r) {
  for (int c : classes) t[size_t(c)] = r;
}

// The selection table of mouse style 1; style 2 adds 200 to every help id but for its own rows.
Cursor_Table selection_table(int style) {
  // Starts as all zeros, so a class that no row names, such as 19 or 41, falls to rule 0 without
  // help.
  Cursor_Table t{};
  set(t, {0}, row({0, 0}, {9, 0}, {0, 0}, {0, 0}, {0, 0}));
  set(t, {1}, row({9, 3729}, {9, 3729}, {9, 3729}, {0, 0}, {0, 0}));
  set(t, {2, 44, 50, 51, 52, 54, 55, 56, 57}, row({4, 3700}, {3, 0}, {4, 3700}, {8, 3701}, {8, 3701}));
  set(t, {3, 4, 5}, row({0, 0}, {9, 3710}, {0, 0}, {0, 0}, {0, 0}));
  set(t, {6}, row({5, 3713}, {3, 0}, {5, 3713}, {1, 3703}, {1, 3703}));
  set(t, {7}, row({6, 3727}, {0, 0}, {6, 3727}, {1, 3702}, {1, 3702}));
  set(t, {8}, row({5, 3735}, {3, 0}, {5, 3735}, {8, 3702}, {8, 3702}));
  set(t, {9, 10}, row({11, 3714}, {3, 0}, {11, 3714}, {8, 3701}, {8, 3701}));
  set(t, {11, 16, 32, 33, 34, 35, 36, 37, 38, 39, 47, 48}, row({5, 3735}, {3, 0}, {5, 3735}, {8, 3701}, {8, 3701}));
  set(t, {12, 40, 45}, row({5, 3735}, {0, 0}, {5, 3735}, {0, 0}, {0, 0}));
  set(t, {13, 43}, row({5, 3735}, {6, 0}, {5, 3735}, {0, 0}, {0, 0}));
  set(t, {14, 15}, row({5, 3735}, {3, 0}, {5, 3735}, {8, 3704}, {8, 3704}));
  set(t, {17}, row({2, 3706}, {3, 0}, {2, 3706}, {8, 3704}, {8, 3704}));
  set(t, {18}, row({11, 3714}, {3, 0}, {11, 3714}, {8, 3702}, {8, 3702}));
  set(t, {21}, row({0, 0}, {3, 0}, {0, 0}, {3, 0}, {3, 0}));
  set(t, {23, 24, 25}, row({0, 0}, {6, 3707}, {0, 0}, {0, 0}, {0, 0}));
  set(t, {27}, row({0, 0}, {6, 3709}, {0, 0}, {0, 0}, {0, 0}));
  set(t, {28}, row({0, 0}, {3, 3722}, {0, 0}, {0, 0}, {0, 0}));
  set(t, {29}, row({0, 0}, {6, 3712}, {0, 0}, {0, 0}, {0, 0}));
  set(t, {30}, row({0, 0}, {6, 3711}, {0, 0}, {0, 0}, {0, 0}));
  set(t, {31}, row({0, 0}, {6, 3708}, {0, 0}, {0, 0}, {0, 0}));
  set(t, {46}, row({4, 3700}, {3, 0}, {4, 3700}, {1, 3701}, {1, 3701}));
  set(t, {49}, row({4, 3735}, {6, 0}, {4, 3735}, {0, 0}, {0, 0}));
  set(t, {53}, row({12, 3706}, {3, 0}, {12, 3706}, {8, 3701}, {8, 3701}));
  set(t, {58}, row({5, 3700}, {3, 0}, {5, 3700}, {8, 3701}, {8, 3701}));
  set(t, {59}, row({2, 3706}, {3, 0}, {2, 3706}, {8, 3701}, {8, 3701}));
  set(t, {60, 61}, row({0, 3700}, {3, 0}, {0, 3700}, {8, 3701}, {8, 3701}));
  if (style == 1) return t;
  // Help 0 means no help and stays 0; any other id moves up, for example 3700 to 3900. The rows
  // set after this loop already hold their final ids, so setting them before it would add the 200
  // twice.
  for (Cursor_Row& r : t)
    for (Cursor_Pair& p : r)
      if (p.help) p.help += 200;
  set(t, {0}, row({0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}));
  set(t, {1}, row({9, 3929}, {9, 3929}, {9, 3929}, {9, 3929}, {9, 3929}));
  set(t, {8}, row({5, 3935}, {3, 0}, {5, 3935}, {1, 3902}, {1, 3902}));
  set(t, {9, 10, 18}, row({11, 3914}, {3, 0}, {11, 3914}, {8, 3902}, {8, 3902}));
  set(t, {11, 12, 13, 14, 15, 16, 37, 38, 39, 40}, row({5, 3935}, {3, 0}, {5, 3935}, {8, 3904}, {8, 3904}));
  set(t, {32, 33, 34, 35, 36, 43, 45, 47, 48}, row({5, 3935}, {3, 0}, {5, 3935}, {8, 3901}, {8, 3901}));
  set(t, {49}, row({4, 3935}, {3, 0}, {4, 3935}, {8, 3901}, {8, 3901}));
  set(t, {60, 61}, row({0, 3900}, {0, 0}, {0, 3900}, {0, 3901}, {0, 3901}));
  return t;
}

// The plain table: cursor 0 everywhere, help for the own and Gaia's objects only.
Cursor_Table plain_table() {
  Cursor_Table t{};
  // Fills whole rows with cursor 0, so each lookup in this table ends in rule 0 of choose_cursor.
  // The ids are used as they are in both mouse styles.
  auto help = [&](std::initializer_list<int> classes, int self, int gaia) {
    set(t, classes, row({0, self}, {0, gaia}, {0, 0}, {0, 0}, {0, 0}));
  };
  help({1, 4, 27}, 3829, 3829);
  help({6, 18}, 3801, 0);
  help({7}, 3827, 0);
  help({8}, 3810, 0);
  help({9, 10}, 3808, 0);
  help({11, 12, 13, 14, 15, 16, 17, 37, 38, 39, 40}, 3804, 0);
  help({23, 24, 25}, 0, 3821);
  help({28}, 3820, 3820);
  help({29}, 3825, 3825);
  help({30}, 3824, 3824);
  help({31}, 3822, 3822);
  help({32, 33, 35, 36}, 3805, 0);
  help({34}, 3809, 0);
  help({43, 44, 45, 46, 47, 48, 49, 52, 53, 54, 55, 56, 57, 59}, 3803, 0);
  help({50, 51}, 3806, 0);
  help({58}, 3800, 0);
  return t;
}

// Gives the ability bits that a selected object of class c adds to the mask; an unlisted class
// adds none. The bits are joined by OR: classes 1 and 58 together give 0x40000 | 0x10163 =
// 0x50163.
uint32_t class_flags(int32_t c) {
  switch (c) {
    case 1: return 0x40000;
    case 9: case 10: case 11: case 13: case 15: case 16: return 0x1;
    case 14: return 0x60;
    case 32: case 33: case 34: case 35: return 0x3;
    case 36: case 37: case 38: case 39: case 40: return 0x1;
    case 43: return 0x1;
    case 44: return 0x10103;
    case 46: return 0x10102;
    case 47: return 0x10103;
    case 48: return 0x1;
    case 49: return 0x10103;
    case 50: return 0x10187;
    case 51: return 0x10102;
    case 52: return 0x10103;
    case 53: return 0x103;
    case 54: return 0x10112;
    case 55: return 0x10103;
    case 56: return 0x10103;
    case 57: return 0x102;
    case 58: return 0x10163;
    default: return 0;
  }
}
}  // namespace

// Rebuilds selection_mask from nothing as the union over the selected objects, so one able object
// is enough to switch on a rule for a mixed selection.
void VORSK_Player::update_selection_flags() {
  uint32_t mask = 0;
  for (int32_t i = 0; i < MAX_SELECTED && i < selection_count; ++i) {
    const KVO_Static_Object* o = selection[size_t(i)];
    // Only the player's own objects count. With nothing but another player's objects selected the
    // mask stays 0, and choose_cursor then works from the plain table.
    if (!o || o->owner != this || !o->master) continue;
    const int32_t c = o->master->unit_class;
    if (c >= 0 && c <= 61) mask |= class_flags(c);
    // Class 58 also reports the kind of load it carries, which the delivery rule matches against
    // the building under the mouse. An empty load adds no bit.
    if (c == 58) {
      if (o->resource_amount > 0) {
        const int16_t t = o->resource_type;
        // These four resource types share one bit because delivery treats them alike.
        if (t == 0 || t == 15 || t == 16 || t == 17) mask |= 0x800;
        else if (t == 1) mask |= 0x1000;
        else if (t == 2) mask |= 0x2000;
        else if (t == 3) mask |= 0x20000;
      }
    } else {
      // These two bits serve one target each in the delivery rule: 0x4000 goes with prototype 45
      // and 0x8000 with prototype 104.
      if (o->master->id == 13 && o->resource_amount > 0) mask |= 0x4000;
      if (c == 51) mask |= 0x8000;
    }
    const int32_t p = o->master->id;
    // These four prototypes get bit 0x1 whatever their class gives.
    if (p == 79 || p == 234 || p == 235 || p == 236) mask |= 0x1;
  }
  selection_mask = mask;
}

// Returns 0 when there is no usable object or relation, with cursor and help left at 0. Otherwise
// returns 1 with the choice in both, though the last pass can return 1 with both still 0. The
// interface mode is tried first, then the object through the selection table, then the plain
// table.
int32_t VORSK_Player::choose_cursor(int found, int32_t object_id, int32_t, int32_t, int32_t, int32_t& cursor,
                                    int32_t& help) {
  basegame* g = world ? world->game_object : nullptr;
  // Without a game or its program info the style is 1; any mouse style other than 1 counts as 2.
  const int style = g && g->prog_info && g->prog_info->mouse_style != 1 ? 2 : 1;
  // The same shift of 200 as in the style 2 table, for help ids written directly. Mode 105 gives
  // 3715 in style 1 and 3915 in style 2.
  const int32_t H = style == 1 ? 0 : 200;
  const int mode = g ? g->interface_mode : 0;
  // These modes decide the pointer alone, so they answer even when no object was found.
  switch (mode) {
    case 7: case 104: cursor = 7, help = 0; return 1;
    case 100: cursor = 8, help = 0; return 1;
    case 105: cursor = 15, help = H + 3715; return 1;
    case 106: cursor = 11, help = H + 3719; return 1;
    case 107: cursor = 9, help = H + 3718; return 1;
    case 109: cursor = 18, help = H + 3721; return 1;
    case 111: cursor = 18, help = H + 3720; return 1;
    case 113: cursor = 14, help = 0; return 1;
    case 136: cursor = 10, help = H + 3717; return 1;
    default: break;
  }
  // Must be cleared before the rules run: both still 0 afterwards is the sign that no rule
  // applied.
  cursor = 0, help = 0;
  KVO_Static_Object* o = found && world ? world->get_object(object_id) : nullptr;
  if (!o) return 0;
  // An object that has a host is judged as that host, including its owner, state and hit points.
  if (o->host) o = o->host;
  KVO_Master_Static_Object* m = o->master;
  KVO_Player* owner = o->owner;
  uint8_t state = o->state;
  float hp = o->hit_points;
  // For type code 25 the state and hit points come from the source object, while the prototype,
  // class and owner remain those of the object itself.
  if (m && m->type_code == 25) {
    if (!o->source || !m) return 0;
    state = o->source->state;
    hp = o->source->hit_points;
  }
  if (!m || !owner || owner->player_number < 0 || owner->player_number >= player_count()) return 0;
  // Hit points are cut to whole numbers, so 0.6 becomes 0 and does not count as damaged below.
  const int32_t P = m->id, C = m->unit_class, S = state, HP = int32_t(hp), M = m->hit_points,
                G = m->garrison_capacity;
  const int32_t held = o->get_contained_count();
  // Built once, on the first call that gets this far, and shared by later calls.
  static const Cursor_Table selection_1 = selection_table(1), selection_2 = selection_table(2), plain = plain_table();
  // The mask is refreshed here so that the choice follows the present selection.
  update_selection_flags();
  uint32_t mask = selection_mask;
  bool use_selection = selection_count > 0 && mask != 0;
  VORSK_Game* vg = game();
  const bool one_click = vg && vg->one_click_garrisoning == 1;
  // The first pass uses the selection table if the selection has any ability bit. If its rule
  // writes nothing, the second pass looks the same object up in the plain table.
  for (int pass = 0; pass < 2; ++pass) {
    const Cursor_Table& table = use_selection ? (style == 1 ? selection_1 : selection_2) : plain;
    if (C < 0 || C > 61) return 0;
    // This is how the player sees the owner. Owner numbers from 9 up get -1, which matches no case
    // and ends with 0.
    const int32_t relation = owner->player_number < 9 ? relations[size_t(owner->player_number)] : -1;
    int index;
    switch (relation) {
      case RELATION_SELF: index = 0; break;
      case RELATION_GAIA: index = 1; break;
      case RELATION_ALLY: index = 2; break;
      case RELATION_NEUTRAL: index = 3; break;
      case RELATION_ENEMY: index = 4; break;
      default: return 0;
    }
    const Cursor_Pair pair = table[size_t(C)][size_t(index)];
    // Shift to an alternative help text, added by the rules to the id from the table. Class 2 of
    // an enemy has 3701, so rule 7 tried as the second choice shows 3751.
    int32_t A = 0;
    // Repair goes before the table rule. If bit 1 of the prototype's flags is set, a selection
    // with bit 0x2 does not get it.
    if ((mask & 0x20) && o->can_be_repaired_by(player_number) && (!(m->flags & 1) || !(mask & 0x2))) {
      cursor = 3, help = H + 3733;
      return 1;
    }
    auto write = [&](int32_t c, int32_t h) { cursor = c, help = h; };
    const bool damaged = HP > 0 && HP < M;
    auto rule1 = [&] {
      if ((mask & 0x1) && S <= 2) write(4, pair.help + A);
    };
    // Needs bit 0x80 in the mask. Classes 50 and 51 also need attribute 27 above 0, and class 18
    // needs attribute 87 above 0 and a prototype other than 109 and 276.
    auto rule7 = [&] {
      if (!(mask & 0x80)) return;
      if ((C == 50 || C == 51) && !(attribute(27) > 0)) return;
      if (C == 18 && (!(attribute(87) > 0) || P == 109 || P == 276)) return;
      write(5, pair.help + A);
    };
    // Called only with bit 0x40 set; bit 0x1 then splits the cases. Prototype 199 answers only
    // without 0x1, and so do classes 23 to 25 in their own branch. When nothing is written the
    // plain table gets its turn.
    auto work_rule = [&] {
      if (mask & 0x1) {
        if (P == 199) return;
        if (P == 50 && S == 0) write(3, H + 3755);
        else write(3, pair.help + A);
      } else if (P == 199) {
        write(3, S == 0 ? H + 3724 : H + 3728);
      } else if (C == 23 || C == 24 || C == 25) {
        write(3, pair.help + A);
      }
    };
    auto rule10 = [&] {
      if ((mask & 0x40000) && S == 2 && G > 0 && G > held) write(14, H + 3725);
    };
    // True means the answer is final. False goes on to the common ending, which keeps whatever
    // rule10 wrote for prototype 319 or else turns to the plain table.
    auto rule11 = [&]() -> bool {
      // Reads the owner's relation toward this player, the reverse of the one that chose the
      // column, so an ally's building answers only if the alliance is mutual.
      const bool friendly = owner == this || owner->relations[size_t(player_number)] == RELATION_ALLY;
      if (!friendly) return false;
      if (P == 319) {
        rule10();
        return false;
      }
      uint32_t m11 = mask;
      // Takes the garrison bit away for prototype 104 in a copy, leaving the mask itself whole for
      // the other rules.
      if (P == 104) m11 &= ~0x100u;
      auto delivery = [&]() -> bool {
        if (S == 2) {
          // Prototype 109 takes all four kinds of load carried by class 58, and each kind has one
          // further prototype that takes it.
          const bool drop = ((m11 & 0x800) && (P == 109 || P == 68)) || ((m11 & 0x1000) && (P == 109 || P == 562)) ||
                            ((m11 & 0x2000) && (P == 109 || P == 584)) || ((m11 & 0x20000) && (P == 109 || P == 323)) ||
                            ((m11 & 0x4000) && P == 45);
          if (drop) return write(3, H + 3723), true;
          if ((m11 & 0x8000) && P == 104) return write(3, H + 3732), true;
        }
        if (m11 & 0x20) {
          if (S == 0 && P != 199) return write(3, H + 3755), true;
          if (damaged) return write(3, H + 3705), true;
        }
        return false;
      };
      auto garrison = [&]() -> bool {
        // Needs state 2 and a free place: capacity 10 with 10 held fails. Without one-click
        // garrisoning, the Alt key decides between pointer 14 and the default pointer with the
        // same help.
        if (S == 2 && G > 0 && (m11 & 0x100) && G > held) {
          if (one_click) write(14, H + 3734);
          else if (platform::key_down(platform::VK_MENU)) write(14, pair.help + A);
          else write(0, pair.help + A);
          return true;
        }
        return false;
      };
      // The setting decides which action wins when both fit. For a loaded class 58 object over
      // prototype 109 with room, one-click gives pointer 14 and the other order gives pointer 3.
      return one_click ? (garrison() || delivery()) : (delivery() || garrison());
    };
    switch (pair.cursor) {
      case 0:
        if (owner != this) write(0, pair.help);
        else if (P == 357) (mask & 0x40) && (mask & 0x1) ? write(3, H + 3730) : write(0, 3830);
        else if (P == 278) (mask & 0x40) && !(mask & 0x1) ? write(3, H + 3731) : write(0, 3831);
        else write(0, pair.help + (P == 199 ? 1 : 0));
        break;
      case 1: rule1(); break;
      case 8:
        rule1();
        // Rule 7 is only the second choice, tried when rule 1 wrote nothing, and has its own help
        // text 50 higher.
        if (!cursor && !help) {
          A = 50;
          rule7();
        }
        break;
      case 2:
        if ((mask & 0x2) && G > 0 && G > held) write(16, pair.help + A);
        break;
      case 3:
        if (mask & 0x4) write(5, pair.help + A);
        break;
      case 4:
        if ((mask & 0x10) && damaged) write(5, pair.help + A);
        break;
      case 5:
        if (mask & 0x20) {
          // State 0 selects the other help text, but the object must still be damaged for anything
          // to show.
          if (S == 0) A = 50;
          if (damaged) write(3, pair.help + A);
        }
        break;
      case 6:
        if (mask & 0x40) work_rule();
        break;
      case 9:
        if (mask & 0x40) work_rule();
        else {
          A = 50;
          rule1();
        }
        break;
      case 7: rule7(); break;
      case 10: rule10(); break;
      case 11:
        if (rule11()) return 1;
        break;
      case 12:
        if ((mask & 0x10000) && C == 53 && G > 0 && G > held) write(16, pair.help + A);
        break;
      default: break;
    }
    // Clearing the mask as well keeps the ability rules out of the plain pass, and with
    // use_selection false this branch cannot be taken again.
    if (use_selection && cursor == 0 && help == 0) {
      mask = 0;
      use_selection = false;
      continue;
    }
    return 1;
  }
  return 1;
}
