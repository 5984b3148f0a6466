// Civilisations: the text line, the data-file record with its presence values, and the
// factories of both layers.
#include "world/kvo_civilization.h"

#include <gtest/gtest.h>

#include "app/core/record_io.h"
#include "world/kvo_master_animated_object.h"
#include "world/vorsk_master_combat_object.h"

namespace {

// One prototype line fills two slots under different type codes, so the record shows which class
// each factory makes. The first test only parses text; the second writes a civilisation to bytes,
// reads it back and writes it again, then tries the same bytes on the engine's class and a damaged
// copy on the game's. The kind byte in front is not read by the constructors, so each reader
// starts at byte 1.
const std::string STATIC_LINE =
    "Hut None 0 0 5001 5002 6 -1 -1 -1 -1 1 7 6.5 3 1.5 1.5 2.0 -1 1 0 17 2 99 1 -1 -1 -1 -1 1.5 1.5 "
    "1 0 0 -1 0 40 3.5 0.125 2 9 1 4 3 55 100000 200000 123456 1 0 2 2 7 0.0 0.0 0.0 0 100 1 -1 0 0 2 5 2 "
    "0 -1 -1 4 5 -1 1 2 3 64";

TEST(Civilization, TextLine) {
  // After the names come the effect 3, a -1, four unique ids, the attribute count 5, the pair
  // count 2, the pairs (1, 3.5) and (7, 9.0), and the style 4.
  const std::string line = "Northmen Second_Name 3 -1 40 41 42 43 5  2 1 3.5 7 9.0  4";
  KVO_Text_Scanner in(line);
  KVO_Civilization c(in);
  ASSERT_TRUE(c.text_ok());
  EXPECT_EQ(c.name, "Northmen");
  EXPECT_EQ(c.second_name, "Second Name");
  // Number 7 lies outside the five slots 0..4, but its value is still consumed; otherwise the
  // style below would not read as 4.
  EXPECT_EQ(c.attributes, (std::vector<float>{0, 3.5f, 0, 0, 0})) << "number 7 is passed over";
  EXPECT_EQ(c.style, 4);
  EXPECT_EQ(c.tech_tree_effect, 3);
  EXPECT_EQ(c.unique_ids[3], 43);
  EXPECT_TRUE(c.prototypes.empty());
  const std::string long_name = "A_name_of_twenty_char 2 -1 1 1 1 1 0 0 0";
  KVO_Text_Scanner bad(long_name);
  KVO_Civilization refused(bad);
  EXPECT_FALSE(refused.text_ok()) << "a name that does not fit its 20-byte field";
  const std::string cut = "Northmen X 3";
  KVO_Text_Scanner short_in(cut);
  EXPECT_FALSE(KVO_Civilization(short_in).text_ok());
}

TEST(Civilization, RecordRoundTripWithBothFactories) {
  Sprite_Table sprites;
  Sound_Table sounds;
  const Master_Refs refs{&sprites, &sounds, nullptr};
  const std::string line = "Northmen Second 3 -1 40 41 42 43 2  1 1 3.5  4";
  KVO_Text_Scanner in(line);
  VORSK_Civilization c(in);
  // Makes slots 0..3 first, as the prototypes are then put in at 1 and 3 and leave gaps at 0 and
  // 2.
  c.set_prototype_count(4);
  KVO_Text_Scanner p1(STATIC_LINE);
  ASSERT_NE(c.create_prototype_from_text(p1, 15, refs, 1), nullptr);
  KVO_Text_Scanner p3(STATIC_LINE);
  ASSERT_NE(c.create_prototype_from_text(p3, 10, refs, 3), nullptr);
  KVO_Text_Scanner bad(std::string_view("Hut None 1"));
  // A line that ends early gives null and must leave its slot empty.
  EXPECT_EQ(c.create_prototype_from_text(bad, 10, refs, 0), nullptr);
  EXPECT_EQ(c.prototypes[0], nullptr);
  KVO_Memory_Writer w;
  c.write(w);
  EXPECT_EQ(w.bytes[0], 1) << "kind first";
  // Presence values 0, 1, 0, 1 after the header.
  const size_t presence = 1 + 20 + 2 + 4 + 20 + 8 + 8 + 1 + 2;
  // The header sum is 66 and a presence value takes four bytes, so the slots' values start at 66,
  // 70, 74 and 78.
  EXPECT_EQ(w.bytes[presence], 0);
  EXPECT_EQ(w.bytes[presence + 4], 1);
  EXPECT_EQ(w.bytes[presence + 8], 0);
  KVO_Memory_Reader r(w.bytes.data() + 1, w.bytes.size() - 1);
  VORSK_Civilization back(r);
  // Goes on from where the constructor left the reader, so the two must run in this order on the
  // same reader.
  back.load_prototypes(r, refs);
  ASSERT_TRUE(r.ok());
  // The whole record is used up, with nothing left over.
  EXPECT_EQ(r.position(), w.bytes.size() - 1);
  ASSERT_EQ(back.prototypes.size(), 4u);
  EXPECT_EQ(back.prototypes[0], nullptr);
  ASSERT_NE(dynamic_cast<VORSK_Master_Static_Object*>(back.prototypes[1].get()), nullptr);
  EXPECT_EQ(back.prototypes[1]->type_code, 15);
  EXPECT_EQ(back.prototypes[3]->type_code, 10);
  EXPECT_EQ(dynamic_cast<VORSK_Master_Static_Object*>(back.prototypes[3].get()), nullptr);
  KVO_Memory_Writer again;
  back.write(again);
  // Comparing the bytes also covers the saved fields that are not checked one by one above.
  EXPECT_EQ(again.bytes, w.bytes);
  // The engine's civilisation knows no code 15: the record cannot be read on.
  KVO_Memory_Reader r2(w.bytes.data() + 1, w.bytes.size() - 1);
  KVO_Civilization engine(r2);
  engine.load_prototypes(r2, refs);
  EXPECT_FALSE(r2.ok());
  // A damaged table count.
  std::vector<uint8_t> damaged = w.bytes;
  // The count is the two bytes just before the presence values; FF 7F, low byte first, is 32767
  // slots, far more than the record holds, and the reader has to report it.
  damaged[presence - 2] = 0xFF;
  damaged[presence - 1] = 0x7F;
  KVO_Memory_Reader r3(damaged.data() + 1, damaged.size() - 1);
  VORSK_Civilization huge(r3);
  huge.load_prototypes(r3, refs);
  EXPECT_FALSE(r3.ok());
}

}  // namespace
