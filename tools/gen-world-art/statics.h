// Things that stand still: buildings with their construction stages and rubble,
// resources (trees, stumps, ore, nova, bushes, carcasses) and the loads people carry.
#pragma once

#include <string>
#include <vector>

#include "tools/gen-world-art/people.h"
#include "tools/gen-world-art/scene.h"

namespace world_art {

std::vector<std::string> building_subjects();
std::vector<std::string> building_roles(const std::string& subject);
// "finished" (one frame), "build" (frame 0 the foundation, then rising stages), "rubble".
void building(const std::string& subject, const std::string& role, int frame, int frames, Scene& scene);

bool is_resource_subject(const std::string& subject);
std::vector<std::string> resource_roles(const std::string& subject);
// Frames of a resource are its kinds (trees) or its stages from full to nearly gone.
void resource(const std::string& subject, const std::string& role, int frame, int frames, Scene& scene);

enum class Load { none, wood, ore, food, meat, nova };
void basket(Scene& scene, const Placement& at, double scale, Load contents);
void carried_load(Scene& scene, const Figure_Joints& joints, double scale, Load load);

}  // namespace world_art
