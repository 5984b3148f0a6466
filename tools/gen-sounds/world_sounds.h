// The default world's sounds ('wav ' resources of sounds.drs with the ids its sound table
// names): voices of selection and acknowledgement, blows, work and the world around.
#pragma once

#include <vector>

#include "synth.h"

namespace world_sounds {

std::vector<synth::Recipe> recipes();

}  // namespace world_sounds
