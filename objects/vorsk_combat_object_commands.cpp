// The game unit's commands and the choice of its unit AI by object class.
#include "objects/vorsk_combat_object.h"

#include <algorithm>

#include "units/unit_ai/unit_ai_module.h"
#include "world/kvo_master_static_object.h"

// Until the game's unit-AI classes exist every unit that has a mind gets the engine's.
void VORSK_Combat_Object::create_unit_ai() {
  delete unit_ai;
  unit_ai = nullptr;
  const int32_t cls = master ? master->unit_class : -1;
  const bool none = cls == 3 || cls == 20 || (cls >= 22 && cls <= 27) || cls == 29 || cls == 30 || cls == 31 ||
                    cls == 41 || cls == 42;
  if (!none) unit_ai = new UnitAIModule(this, cls == 21 || cls == 28 ? 5 : 10);
}

int VORSK_Combat_Object::get_action_progress(int16_t& out_type, int16_t& out_value1, int16_t& out_value2,
                                             uint8_t& out_flag) {
  out_type = int16_t(std::max<int32_t>(0, get_top_action_type()));
  out_value1 = -1;
  out_value2 = 0;
  out_flag = 0;
  return 0;
}
