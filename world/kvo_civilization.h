// Civilisations: a people's names, style, initial player attributes, two technology effects
// and its own table of object prototypes, made by type code. The game layer's civilisation
// makes the game's prototype classes (15, 70, 80) and hands the rest to the engine's factory.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "world/kvo_master_static_object.h"

class KVO_Civilization {
 public:
  static constexpr size_t NAME_SIZE = 20;   // zero-terminated fields of the data file

  KVO_Civilization() = default;
  // One line of the civilisations text file; text_ok() tells whether it read whole (a name
  // longer than 19 characters is refused).
  explicit KVO_Civilization(KVO_Text_Scanner& in);
  // The data-file header after its kind byte; the prototypes follow through load_prototypes.
  explicit KVO_Civilization(KVO_Byte_Reader& in);
  virtual ~KVO_Civilization() = default;
  KVO_Civilization(const KVO_Civilization&) = delete;
  KVO_Civilization& operator=(const KVO_Civilization&) = delete;

  // Slots 1-5.
  virtual void load_prototypes(KVO_Byte_Reader& in, const Master_Refs& refs);
  virtual KVO_Master_Static_Object* create_prototype(KVO_Byte_Reader& in, uint8_t type_code, const Master_Refs& refs,
                                                     int16_t index);
  virtual void set_prototype_count(int16_t n);
  virtual KVO_Master_Static_Object* create_prototype_from_text(KVO_Text_Scanner& in, uint8_t type_code,
                                                               const Master_Refs& refs, int16_t index);
  virtual void write(KVO_Byte_Writer& out) const;

  bool text_ok() const { return text_ok_; }

  std::string name;
  std::string second_name;
  Master_Table prototypes;          // indexed by prototype id; entries may be empty
  std::vector<float> attributes;    // initial player attributes
  uint8_t style = 0;
  uint8_t kind = 0;                 // 0 engine, 1 game layer
  int16_t tech_tree_effect = -1;
  int16_t team_bonus_effect = -1;
  std::array<int16_t, 4> unique_ids{{-1, -1, -1, -1}};   // unit, elite unit, upgrade, research

 protected:
  // The engine's factory: type codes 10, 20, 25, 30, 40, 50, 60; none for others.
  KVO_Master_Static_Object* make_engine_prototype(KVO_Byte_Reader* in, KVO_Text_Scanner* text, uint8_t type_code,
                                                  const Master_Refs& refs, int16_t index);
  bool text_ok_ = true;
};

class VORSK_Civilization : public KVO_Civilization {
 public:
  VORSK_Civilization() { kind = 1; }
  explicit VORSK_Civilization(KVO_Text_Scanner& in) : KVO_Civilization(in) { kind = 1; }
  explicit VORSK_Civilization(KVO_Byte_Reader& in) : KVO_Civilization(in) { kind = 1; }
  KVO_Master_Static_Object* create_prototype(KVO_Byte_Reader& in, uint8_t type_code, const Master_Refs& refs,
                                             int16_t index) override;
  KVO_Master_Static_Object* create_prototype_from_text(KVO_Text_Scanner& in, uint8_t type_code,
                                                       const Master_Refs& refs, int16_t index) override;
};
