// The markers the map view shows on the ground: a move's destination, a waypoint and a
// building's gather point.
#pragma once

#include <string>

#include "tools/gen-world-art/scene.h"

namespace world_art {

bool is_marker_subject(const std::string& subject);
// Frame of a marker's animation (each has one facet and the role "stand").
void marker(const std::string& subject, int frame, int frames, Scene& scene);

}  // namespace world_art
