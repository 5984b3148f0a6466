// The game's transform pairs: each pair names a unit prototype and the prototype it turns
// into (and back). Units that consume or leave something behind change through this table.
#pragma once

#include <cstdint>

// The partner of a first-member id, and of a second-member id; an id without a pair maps to
// itself.
int32_t convert_unit_id(int32_t id);
int32_t unconvert_unit_id(int32_t id);
