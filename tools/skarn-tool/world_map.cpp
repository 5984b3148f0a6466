// skarn-tool world map: the default world's map drawn through the game's own map view, off
// screen, into one 8-bit BMP, so that the terrain, the fog and the units can be looked at
// before the Game Screen shows them.
#include <cstdio>
#include <memory>
#include <string>

#include "media/kvo_draw_system.h"
#include "platform/backend.h"
#include "platform/window.h"
#include "tools/skarn-tool/commands.h"
#include "view/view.h"
#include "view/view_review.h"

namespace skarn_tool {

namespace {

// Draws a map with units and buildings through the game's view into a BMP, without a display. All
// arguments are checked first; then the null backend, a window, the draw system and a View_Review
// are set up in that order, each needing the one before. Once the window exists, a failure is kept
// in rc instead of returned, so the teardown at the end runs in every case.
const char* const map_usage =
    "usage: skarn-tool world map DATAFILE OUT.bmp [options]\n"
    "\n"
    "  draws a map of every terrain with hills through the map view (terrain tables, blends,\n"
    "  lit slopes, fog of war, units and buildings) into an 8-bit BMP. The archives, the\n"
    "  palette and the nine terrain tables are taken from DATAFILE's folder.\n"
    "\n"
    "  --size WxH      the view's size (default 1024x768)\n"
    "  --detail N      graphics detail 0 to 3 (default 3)\n"
    "  --sight all     everything seen (default: a circle seen, a ring explored, fog beyond)\n"
    "  --objects N     units and buildings placed near the middle (default 60)\n";

}  // namespace

int world_map_command(const Arguments& args) {
  if (wants_help(args)) {
    std::fputs(map_usage, stdout);
    return 0;
  }
  std::vector<std::string> rest;
  int width = 1024, height = 768, detail = 3, sight = 1, objects = 60;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.rfind("--", 0) != 0) {
      rest.push_back(a);
      continue;
    }
    if (i + 1 >= args.size()) return usage_error(a + " needs a value", map_usage);
    const std::string& v = args[++i];
    char tail = 0;
    // The branches below both store the value and judge it. A number is refused when text follows
    // it: "800x600" converts two items, "800x600k" three. For --sight a comma expression stores 0
    // for "all" or 1 for "part" and then yields true.
    bool ok = true;
    if (a == "--size") ok = std::sscanf(v.c_str(), "%dx%d%c", &width, &height, &tail) == 2 && width >= 64 &&
                            height >= 64 && width <= 4096 && height <= 4096;
    else if (a == "--detail") ok = std::sscanf(v.c_str(), "%d%c", &detail, &tail) == 1 && detail >= 0 && detail <= 3;
    else if (a == "--sight") ok = (v == "all" || v == "part") && ((sight = v == "all" ? 0 : 1), true);
    else if (a == "--objects") ok = std::sscanf(v.c_str(), "%d%c", &objects, &tail) == 1 && objects >= 0 && objects <= 5000;
    else return usage_error("unknown option " + a, map_usage);
    if (!ok) return usage_error("bad value '" + v + "' for " + a, map_usage);
  }
  if (rest.size() != 2) return usage_error("world map needs DATAFILE and OUT.bmp", map_usage);
  // Drawn off screen: no window, no display.
  platform::select_backend(platform::Backend::null);
  // The folder keeps its closing slash: "data/world.dat" gives "data/", and a bare file name gives
  // "./".
  const size_t slash = rest[0].find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string("./") : rest[0].substr(0, slash + 1);
  platform::Window_Desc desc;
  desc.class_name = desc.title = "world map";
  // Only the size of the hidden window, repeated in the setup call below; the picture's size goes
  // to the review separately.
  desc.rect = platform::Rect{0, 0, 64, 48};
  desc.visible = false;
  platform::Window window = platform::create_window(desc);
  if (!window) return fail("no headless window for drawing");
  auto system = std::make_unique<KVO_Draw_System>();
  system->enumerate_modes(0);
  int rc = 0;
  if (system->setup(0, window, nullptr, KVO_Draw_System::DRAWING_DIRECT, KVO_Draw_System::SCREEN_WINDOWED, 64, 48, 0) != 1) {
    rc = fail("the draw system did not come up");
  } else {
    // Set before the review is made, so that its construction and its drawing both find the detail
    // asked for.
    view_game_state().graphics_detail = detail;
    // The review works on a plain pointer to the draw system; its scope ends with this block,
    // before the system is deleted.
    View_Review review(system.get(), folder, width, height, 64, sight);
    if (!review.ok()) {
      rc = fail(review.error);
    } else {
      review.place_objects(objects, 32, 32, 6, 1);
      review.draw();
      if (!review.write_bmp(rest[1])) rc = fail("cannot write " + rest[1]);
    }
  }
  // Deleted by hand because the draw system was set up on this window; left to the end of the
  // function, it would go only after the window was destroyed.
  system.reset();
  platform::destroy_window(window);
  return rc;
}

}  // namespace skarn_tool
