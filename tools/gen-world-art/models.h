// The world's objects as solids: people, animals, boats, buildings, resources and missiles,
// posed per facet and frame.
#pragma once

#include <string>
#include <vector>

#include "tools/gen-world-art/scene.h"

namespace world_art {

// One shape of the art table: what it shows (subject), which picture of it (role), its
// facet count and mirroring, and the frames of one facet.
struct Shape_Request {
  std::string subject;
  std::string role;
  int facets = 1;
  bool mirrored = false;
  int frames = 1;
};

// The facets a shape stores: with mirroring of n facets only n/4 .. n/4 + n/2 (the others
// are drawn as their mirror images).
std::vector<int> stored_facets(int facets, bool mirrored);

// Whether the generator knows the subject and role; error names what is wrong.
bool known_shape(const Shape_Request& request, std::string& error);

// Builds the solids of one frame of one facet; options get the outline and shadow choice.
void build_frame(const Shape_Request& request, int facet, int frame, Scene& scene, Scene::Options& options);

// What a subject is, for the build's encoder options and the tests: "unit", "building",
// "resource", "missile", "shadow" (a missile's shadow: shadow pixels only) or "marker".
std::string subject_class(const std::string& subject);

// Every subject of the generator, by class (for the tests and the table's check).
std::vector<std::string> unit_subjects();
std::vector<std::string> building_subjects();

// Roles each kind of subject has.
std::vector<std::string> unit_roles(const std::string& subject);

}  // namespace world_art
