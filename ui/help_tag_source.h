// Where help-text tags get their numbers: the world installs a provider that looks up an
// object prototype (mode 0) or a research (mode 1) of the current player, or of the
// world's defaults when there is no current player.
#pragma once

#include <functional>

namespace ui {

struct help_tag_values {
  bool prototype = false;   // a prototype of type 70 or 80 was found (mode 0)
  bool research = false;    // a research was found (mode 1)
  int costs[4] = {};        // summed amounts of resource types 0 to 3
  int hit_points = 0, attack = 0, armor = 0, pierce_armor = 0, garrison = 0;
  float range = 0;
};

using help_tag_provider = std::function<void(int object_index, int mode, help_tag_values& out)>;
void set_help_tag_provider(help_tag_provider provider);
void get_help_tag_values(int object_index, int mode, help_tag_values& out);

}  // namespace ui
