// The game's hotkey groups, default keys and command look-ups.
#include "app/core/vorsk_hotkey_table.h"

#include "platform/input.h"

namespace {

using namespace platform;

// Static tables describe the hotkey groups, their default bindings and the codes that lead to each
// entry; the methods copy them into the base class or search them. Construction sizes and names
// the groups, writes descriptions and default keys, then loads the profile over the result. The
// three look-up methods turn a code into a group and entry through a Binding table, then ask the
// base class for the key held there now, so a rebound key shows at once. find_key goes the other
// way, from a key press to the entry holding it. Group and entry numbers tie the tables together
// and must agree.
struct Group_Layout {
  // May exceed the number of rows the group has in DEFAULTS: group 2 has 16 entries but only
  // entries 0 to 3 are listed there.
  int entries;
  int name_text;
};

// The position in this array is the group number used by DEFAULTS and the Binding tables, so rows
// can't be reordered alone. Too many rows fail to compile, but a missing one would be zero-filled
// silently, giving a group with no entries.
constexpr Group_Layout GROUPS[VORSK_Hotkey_Table::GROUP_COUNT] = {
    {16, 20000}, {73, 20001}, {16, 20002}, {15, 20003}, {7, 20016}, {7, 20017},
    {5, 20004},  {6, 20007},  {3, 20008},  {4, 20009},  {4, 20010}, {3, 20011},
    {3, 20012},  {1, 20013},  {12, 20014}, {3, 20015},  {1, 20005}};

constexpr int NO_KEY = -1;  // an entry with a description but no default key

// One row for each described entry. The group and entry pair is unique, which lets set_default_key
// stop at its first match, and entry stays below the group's count in GROUPS: group 1 has 73
// entries and its last row is 72.
struct Default {
  int group, entry;
  int key;  // NO_KEY: no default
  bool ctrl, alt;
  // Letter keys carry a text id here; the VK_, CODE_ and NO_KEY rows carry -1.
  int key_text;  // -1: the listed key stands
  // Two entries may share a description when one is the second binding of the other, as entries 23
  // and 24 of group 1 do with 19023.
  int text;
};

// C and A are both plain true, so only the column decides the meaning: Ctrl comes first, then Alt.
// A letter in the wrong column compiles and binds the wrong modifier.
constexpr bool C = true;   // Ctrl
constexpr bool A = true;   // Alt
constexpr bool _ = false;

// The second bindings beside the entry before them.
constexpr int CODE_251 = 251, CODE_252 = 252, CODE_253 = 253;

// Entry numbers have gaps, such as 3 and 4 in group 0 or 44 in group 1. Those entries are still
// created by their group's count, but get neither a description nor a key from this table.
constexpr Default DEFAULTS[] = {
    // group 0
    {0, 0, 'B', _, _, 4151, 19214}, {0, 1, 'V', _, _, 4154, 19215},
    {0, 2, 'R', _, _, 4173, 19224}, {0, 5, 'S', _, _, 4152, 19216},
    {0, 6, 'L', _, _, 4174, 19225}, {0, 7, 'P', _, _, 4171, 19241},
    {0, 8, 'U', _, _, 4172, 19242}, {0, 9, 'Y', _, _, 4168, 19221},
    {0, 10, 'C', _, _, 4169, 19222}, {0, 11, 'G', _, _, 4188, 19012},
    {0, 12, VK_DELETE, _, _, -1, 19000}, {0, 13, 'I', _, _, 4156, 19002},
    {0, 14, 'T', _, _, 4158, 19220}, {0, 15, 'N', _, _, 4181, 19212},
    // group 1
    {1, 20, VK_RETURN, _, _, -1, 19001}, {1, 21, VK_ADD, _, _, -1, 19004},
    {1, 22, VK_SUBTRACT, _, _, -1, 19005}, {1, 23, VK_OEM_PERIOD, _, _, -1, 19023},
    {1, 24, CODE_251, _, _, -1, 19023}, {1, 25, VK_HOME, _, _, -1, 19024},
    {1, 26, CODE_253, _, _, -1, 19024}, {1, 27, VK_SPACE, _, _, -1, 19025},
    {1, 28, 'H', _, _, 4159, 19026}, {1, 29, CODE_252, _, _, -1, 19026},
    {1, 30, 'S', C, _, 4163, 19027}, {1, 31, VK_PRIOR, _, _, -1, 19028},
    {1, 32, VK_NEXT, _, _, -1, 19029}, {1, 33, VK_F4, _, _, -1, 19268},
    {1, 34, 'V', C, _, 4161, 19269}, {1, 35, 'T', C, _, 4153, 19270},
    {1, 36, 'M', C, _, 4165, 19271}, {1, 37, 'H', C, _, 4164, 19272},
    {1, 38, 'Y', C, _, 4162, 19273}, {1, 39, 'J', C, _, 4166, 19274},
    {1, 40, 'W', C, _, 4184, 19275}, {1, 41, 'F', C, _, 4185, 19276},
    {1, 42, 'R', C, _, 4167, 19277}, {1, 43, VK_F2, _, _, -1, 19282},
    {1, 45, VK_F11, _, _, -1, 19010}, {1, 46, VK_OEM_COMMA, _, _, -1, 19068},
    {1, 47, NO_KEY, _, _, -1, 19068}, {1, 48, 'F', _, A, 4170, 19289},
    {1, 49, 'D', C, _, 4183, 19290}, {1, 50, 'O', C, _, 4187, 19291},
    {1, 51, 'C', C, _, 4189, 19292}, {1, 52, 'C', _, A, 4192, 19293},
    {1, 53, 'R', _, A, 4193, 19294}, {1, 54, 'N', _, A, 4194, 19295},
    {1, 57, 'D', _, A, 4195, 19298}, {1, 59, 'O', _, A, 4196, 19300},
    {1, 60, 'T', _, A, 4197, 19301}, {1, 61, VK_F3, _, _, -1, 19323},
    {1, 62, VK_F12, _, _, -1, 19325}, {1, 63, 'G', _, A, 4700, 19328},
    {1, 64, VK_BACK, _, _, -1, 19326}, {1, 65, VK_F9, _, _, -1, 19329},
    {1, 66, 'J', _, _, 4198, 19327}, {1, 67, VK_OEM_2, _, _, -1, 19022},
    {1, 68, NO_KEY, _, _, -1, 19022}, {1, 69, 'N', C, _, 4190, 19266},
    {1, 70, 'A', C, _, 4199, 19265}, {1, 71, 'M', _, A, 4200, 19331},
    {1, 72, 'B', C, _, 4150, 19281},
    // group 2
    {2, 0, VK_LEFT, _, _, -1, 19006}, {2, 1, VK_RIGHT, _, _, -1, 19007},
    {2, 2, VK_UP, _, _, -1, 19008}, {2, 3, VK_DOWN, _, _, -1, 19009},
    // group 3
    {3, 0, 'Q', _, _, 16313, 19213}, {3, 1, 'W', _, _, 16301, 19236},
    {3, 2, 'A', _, _, 16353, 19064}, {3, 3, 'Z', _, _, 16346, 19237},
    {3, 4, 'E', _, _, 16376, 19200}, {3, 5, 'V', _, _, 16319, 19238},
    {3, 6, 'C', _, _, 16344, 19208}, {3, 7, 'T', _, _, 16339, 19209},
    {3, 8, 'S', _, _, 16309, 19283}, {3, 9, 'D', _, _, 16305, 19288},
    {3, 10, 'G', _, _, 16377, 19202}, {3, 11, 'B', _, _, 4155, 19243},
    {3, 12, 'R', _, _, 16302, 19217}, {3, 13, 'F', _, _, 16303, 19218},
    {3, 14, 'X', _, _, 16340, 19063},
    // group 4
    {4, 0, 'W', _, _, 16349, 19067}, {4, 1, 'Q', _, _, 16364, 19062},
    {4, 2, 'A', _, _, 16361, 19206}, {4, 3, 'S', _, _, 16357, 19065},
    {4, 4, 'Z', _, _, 16367, 19205}, {4, 5, 'V', _, _, 16317, 19066},
    {4, 6, 'X', _, _, 16350, 19207},
    // group 5
    {5, 0, 'A', _, _, 16371, 19210}, {5, 1, 'S', _, _, 16369, 19211},
    {5, 2, 'W', _, _, 16372, 19201}, {5, 3, 'E', _, _, 16375, 19204},
    {5, 4, 'D', _, _, 16304, 19264}, {5, 5, 'Q', _, _, 16318, 19203},
    {5, 6, 'Z', _, _, 16306, 19233},
    // group 6
    {6, 0, 'A', _, _, 16092, 19054}, {6, 1, 'B', _, _, 4191, 19319},
    {6, 2, 'W', _, _, 4709, 19324}, {6, 3, 'S', _, _, 16091, 19057},
    {6, 4, 'D', _, _, 16090, 19058},
    // group 7
    {7, 0, 'Q', _, _, 16200, 19045}, {7, 1, 'D', _, _, 16201, 19044},
    {7, 2, 'S', _, _, 16202, 19059}, {7, 3, 'F', _, _, 16204, 19280},
    {7, 4, 'A', _, _, 16205, 19279}, {7, 5, 'W', _, _, 16707, 19320},
    // group 8
    {8, 0, 'A', _, _, 16008, 19035}, {8, 1, 'S', _, _, 16013, 19034},
    {8, 2, 'D', _, _, 16006, 19036},
    // group 9
    {9, 0, 'F', _, _, 16068, 19038}, {9, 1, 'A', _, _, 16071, 19043},
    {9, 2, 'D', _, _, 16057, 19040}, {9, 3, 'S', _, _, 16032, 19041},
    // group 10
    {10, 0, 'A', _, _, 16003, 19060}, {10, 1, 'S', _, _, 16049, 19031},
    {10, 2, 'D', _, _, 16046, 19030}, {10, 3, 'F', _, _, 16047, 19032},
    // group 11
    {11, 0, 'A', _, _, 16081, 19056}, {11, 1, 'S', _, _, 16080, 19047},
    {11, 2, 'D', _, _, 16087, 19049},
    // group 12
    {12, 0, 'A', _, _, 16033, 19051}, {12, 1, NO_KEY, _, _, -1, 19050},
    {12, 2, 'S', _, _, 16035, 19048},
    // group 13
    {13, 0, 'A', _, _, 16038, 19286},
    // group 14
    {14, 1, 'W', _, _, 4701, 19303}, {14, 2, 'Q', _, _, 4702, 19304},
    {14, 3, 'E', _, _, 4703, 19305}, {14, 4, 'F', _, _, 4704, 19306},
    {14, 5, 'Z', _, _, 4180, 19312}, {14, 6, 'X', _, _, 4178, 19313},
    {14, 7, 'K', _, _, 4179, 19314}, {14, 8, 'A', _, _, 4175, 19315},
    {14, 9, 'D', _, _, 4176, 19316}, {14, 10, 'M', _, _, 4157, 19317},
    {14, 11, 'O', _, _, 4177, 19318},
    // group 15
    {15, 0, 'S', _, _, 16065, 19321}, {15, 1, 'A', _, _, 16004, 19322},
    {15, 2, 'F', _, _, 16001, 19330},
    // group 16
    {16, 0, 'F', _, _, 4710, 19069},
};

struct Binding {
  // Both ends are included, so a single code is written twice, as in {16301, 16301, 3, 1}.
  int first, last;  // an id or action code, or a range of them
  int group, entry;
};

// These ids can't be derived from key_text in DEFAULTS: 16351 leads to group 3, entry 13, whose
// key_text is 16303. A new id needs its own row here.
constexpr Binding BUILD_KEYS[] = {
    {16301, 16301, 3, 1},  {16305, 16305, 3, 9},  {16309, 16309, 3, 8},  {16313, 16313, 3, 0},
    {16317, 16317, 4, 5},  {16318, 16318, 5, 5},  {16319, 16319, 3, 5},  {16339, 16339, 3, 7},
    {16340, 16340, 3, 14}, {16344, 16344, 3, 6},  {16346, 16346, 3, 3},  {16349, 16349, 4, 0},
    {16350, 16350, 4, 6},  {16351, 16351, 3, 13}, {16352, 16352, 3, 12}, {16353, 16353, 3, 2},
    {16354, 16354, 5, 6},  {16357, 16357, 4, 3},  {16361, 16361, 4, 2},  {16364, 16364, 4, 1},
    {16367, 16367, 4, 4},  {16369, 16369, 5, 1},  {16371, 16371, 5, 0},  {16372, 16372, 5, 2},
    {16375, 16375, 5, 3},  {16376, 16376, 3, 4},  {16377, 16377, 3, 10}, {16378, 16378, 5, 4},
};

// The ranges don't overlap, so row order doesn't affect the result. Gaps are possible: 16852 lies
// between two ranges of group 15, entry 1 and matches neither.
constexpr Binding PRODUCTION_KEYS[] = {
    {16001, 16001, 6, 0},  {16037, 16042, 8, 2},  {16043, 16043, 6, 4},  {16044, 16049, 15, 0},
    {16217, 16217, 7, 0},  {16223, 16228, 7, 5},  {16241, 16246, 7, 4},  {16259, 16264, 7, 2},
    {16271, 16276, 7, 1},  {16283, 16288, 7, 3},  {16614, 16619, 12, 0}, {16620, 16620, 12, 1},
    {16630, 16634, 12, 1}, {16635, 16640, 12, 2}, {16641, 16646, 9, 1},  {16665, 16670, 9, 3},
    {16677, 16682, 9, 2},  {16695, 16700, 9, 0},  {16705, 16710, 10, 0}, {16717, 16722, 10, 1},
    {16729, 16734, 10, 2}, {16747, 16752, 10, 3}, {16765, 16770, 11, 1}, {16783, 16788, 11, 0},
    {16801, 16806, 11, 2}, {16813, 16818, 8, 1},  {16831, 16836, 8, 0},  {16849, 16851, 15, 1},
    {16853, 16855, 15, 1}, {16869, 16869, 13, 0}, {16881, 16886, 6, 3},  {16887, 16892, 15, 2},
};

// Several codes may lead to one entry: 7, 78 and 172 all give group 0, entry 6. The rows aren't
// sorted by code, so a binary search would not work on them.
constexpr Binding COMMAND_KEYS[] = {
    {5, 5, 0, 5},      {7, 7, 0, 6},      {78, 78, 0, 6},    {172, 172, 0, 6},  {10, 10, 14, 0},
    {12, 12, 3, 11},   {13, 13, 1, 60},   {14, 14, 1, 57},   {22, 22, 14, 10},  {23, 23, 0, 14},
    {24, 24, 1, 33},   {28, 28, 0, 9},    {29, 29, 0, 10},   {31, 31, 0, 2},    {33, 33, 14, 8},
    {34, 34, 14, 9},   {35, 35, 14, 11},  {36, 36, 14, 6},   {37, 37, 14, 7},   {38, 38, 14, 5},
    {40, 40, 1, 54},   {41, 41, 1, 52},   {42, 42, 1, 53},   {44, 44, 1, 71},   {49, 49, 0, 12},
    {167, 167, 0, 12}, {50, 50, 1, 48},   {51, 51, 0, 13},   {84, 84, 14, 1},   {85, 85, 14, 2},
    {86, 86, 14, 3},   {87, 87, 14, 4},   {100, 100, 0, 15}, {110, 110, 0, 7},  {111, 111, 0, 8},
    {115, 115, 0, 1},  {116, 116, 0, 0},  {123, 123, 0, 11}, {149, 149, 1, 43}, {161, 161, 1, 23},
    {163, 163, 6, 1},  {168, 168, 1, 59}, {171, 171, 6, 2},  {173, 173, 16, 0},
};

// Takes the array by reference so that its length comes from the type and no count has to be kept
// in step. The result points into a static table and stays valid; null means no row covers the
// value. For example, 16040 falls in 16037 to 16042 and gives group 8, entry 2.
template <std::size_t N>
const Binding* find_binding(const Binding (&table)[N], int value) {
  for (const Binding& b : table)
    if (value >= b.first && value <= b.last) return &b;
  return nullptr;
}

}  // namespace

VORSK_Hotkey_Table::VORSK_Hotkey_Table(std::string folder, const KVO_Game_Info* info,
                                       Text_Source texts)
    : KVO_Hotkey_Table(std::move(folder), info, std::move(texts)) {
  setup_groups();
  load();
}

void VORSK_Hotkey_Table::setup_groups() {
  set_group_count_names(GROUP_COUNT);
  // Each group gets its size before the loops below write descriptions and keys into its entries.
  for (int g = 0; g < GROUP_COUNT; ++g) {
    ensure_group(g, GROUPS[g].entries);
    set_group_name(g, GROUPS[g].name_text);
  }
  // Includes the NO_KEY rows: an entry without a default key still gets its description.
  for (const Default& d : DEFAULTS) set_entry_text(d.group, d.entry, d.text);
  set_defaults();
}

// Rows with NO_KEY and entries without a row are passed over, not cleared, so this loop asks for
// no change to them.
void VORSK_Hotkey_Table::set_defaults() {
  for (const Default& d : DEFAULTS)
    if (d.key != NO_KEY) set_key(d.group, d.entry, d.key, d.ctrl, d.alt, false, d.key_text);
}

void VORSK_Hotkey_Table::set_default_key(int group, int index) {
  for (const Default& d : DEFAULTS) {
    if (d.group == group && d.entry == index) {
      if (d.key != NO_KEY) set_key(d.group, d.entry, d.key, d.ctrl, d.alt, false, d.key_text);
      // The pair occurs once, so the search ends here even when the row has no key to set.
      return;
    }
  }
}

// Reads the entry's present binding, not DEFAULTS: 16301 leads to group 3, entry 1, which is W
// until the player changes it. An id without a row gives 0.
std::uint32_t VORSK_Hotkey_Table::get_build_key(int text_id) const {
  const Binding* b = find_binding(BUILD_KEYS, text_id);
  return b ? get_key(b->group, b->entry) : 0;
}

// Every id in a range shows the same key: 16037 to 16042 all read group 8, entry 2, by default D.
std::uint32_t VORSK_Hotkey_Table::get_production_key(int text_id) const {
  const Binding* b = find_binding(PRODUCTION_KEYS, text_id);
  return b ? get_key(b->group, b->entry) : 0;
}

// Codes without a row give 0, just as in the other two look-ups, so callers can treat all three
// results alike.
std::uint32_t VORSK_Hotkey_Table::get_command_key(int action_code) const {
  const Binding* b = find_binding(COMMAND_KEYS, action_code);
  return b ? get_key(b->group, b->entry) : 0;
}

int VORSK_Hotkey_Table::find_key(int& group, int key, bool alt, bool ctrl, bool shift) const {
  // Drops any bits above the key code, so 0x141 is searched as 0x41, the letter A. The CODE_
  // values still fit, as they are below 256.
  key &= 0xFF;
  // From the interface-wide group 1 every command group is searched; from a command group,
  // only that group. Then the first 73 entries of group 1 and the first 16 of group 2
  // (scrolling): the keys every screen shares. The groups not searched may share a key.
  struct Range {
    int group, count;
  };
  // The order decides which entry wins when several groups hold the key. With the default keys,
  // plain S from group 4 finds entry 3 there, while from group 1 it finds group 0, entry 5. Plain
  // H from group 4 isn't found there and falls through to group 1, entry 28.
  std::vector<Range> order;
  if (group == 1) {
    for (int g = 0; g < GROUP_COUNT; ++g)
      if (g != 1) order.push_back({g, get_entry_count(g)});
  } else {
    order.push_back({group, get_entry_count(group)});
  }
  order.push_back({1, 73});
  order.push_back({2, 16});
  for (const Range& r : order) {
    // The second limit keeps the fixed counts 73 and 16 within the group's real size.
    for (int i = 0; i < r.count && i < get_entry_count(r.group); ++i) {
      const KVO_Hotkey_Entry* e = entry(r.group, i);
      // All three modifiers must match exactly, the absent ones too: with the default keys, Ctrl+S
      // finds group 1, entry 30 and never the plain S of group 0.
      if (e && e->key == key && (e->ctrl != 0) == ctrl && (e->alt != 0) == alt && (e->shift != 0) == shift) {
        // Written only on a match, so after -1 the caller still has the group it passed in.
        group = r.group;
        return i;
      }
    }
  }
  return -1;
}
