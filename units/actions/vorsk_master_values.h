// The game prototype values the conversion and transformation actions read, by the names
// their rules use, in one place: the data file keeps them in fields that the prototype
// classes only carry (their meaning is given by these readers).
//   regenerates flag       unit prototype flag l (0 or 1), as the game objects read it
//   conversion chance      static value k (a 16-bit chance in a 32-bit field)
//   conversion interval    unit prototype value b (seconds between rolls)
//   training time          unit prototype work time (whole seconds)
//   transform graphic      unit prototype value c: the id of a world graphic, above 0
//   linked prototype       building prototypes: their linked prototype; units: static value e,
//                          where only ids above 0 name one (the data file writes 0 for none)
#pragma once

#include <cstdint>

#include "world/world_tables.h"

class KVO_Master_Static_Object;
class KVO_Sprite;

bool master_regenerates(const KVO_Master_Static_Object* m);
int32_t master_conversion_chance(const KVO_Master_Static_Object* m);
float master_conversion_interval(const KVO_Master_Static_Object* m);
float master_training_time(const KVO_Master_Static_Object* m);
KVO_Sprite* master_transform_graphic(const KVO_Master_Static_Object* m, const Sprite_Table& sprites);
// -1 when the prototype names none.
int16_t master_linked_prototype(const KVO_Master_Static_Object* m);
// The prototype's maximum range (0 for one without combat values).
float master_max_range(const KVO_Master_Static_Object* m);
