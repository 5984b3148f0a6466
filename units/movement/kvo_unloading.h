// Setting carried objects down round their carrier, and a drop site's search for the
// nearest object of the resource classes it receives that a unit can reach. Both work on
// the carrier's (or the drop site's) contents and tiles; the carrying itself (entering,
// leaving, room) is the static object's.
#pragma once

#include <cstdint>

class KVO_Static_Object;
class KVO_Master_Static_Object;

// Places the carrier's contents, last first, round it and round what it has already put
// down; gives the number placed. What finds no spot stays inside. zone -1: any zone.
int32_t unload_contents(KVO_Static_Object* carrier, int32_t zone);
// One spot beside the anchor (its centre and radii) where the carried object can stand:
// up to 50 random tries along the four sides.
bool find_unload_spot(KVO_Static_Object* carrier, int32_t zone, float& out_x, float& out_y,
                      KVO_Master_Static_Object* carried_master, KVO_Static_Object* carried, float anchor_x,
                      float anchor_y, float radius_x, float radius_y);
// The object of the drop site's class groups nearest to it that the unit can reach within
// range tiles of it; null for a master that receives nothing or when nothing qualifies.
KVO_Static_Object* find_nearest_of_classes(KVO_Static_Object* drop_site, KVO_Static_Object* unit, int32_t range);
