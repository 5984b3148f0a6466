// The sprite sheet: measured through the sprites, paved with grass tiles, drawn through the
// sprites into an off-screen draw area of a headless draw system, written as an 8-bit BMP.
#include "tools/skarn-tool/world_sheet.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/core/bitmap_file.h"
#include "app/core/resource_file.h"
#include "media/kvo_color_table.h"
#include "media/kvo_draw_area.h"
#include "media/kvo_draw_system.h"
#include "media/kvo_shape.h"
#include "media/kvo_sprite.h"
#include "media/palette_file.h"
#include "media/palette_resource.h"
#include "media/span_renderer.h"
#include "platform/backend.h"
#include "platform/window.h"
#include "tools/skarn-tool/commands.h"
#include "world/kvo_map.h"
#include "world/vorsk_world.h"

namespace skarn_tool {

namespace {

constexpr int SHEET_WIDTH = 4096;  // strips wrap at this width (a wider strip keeps its own)
constexpr int MARGIN = 6;
constexpr int TILE_HALF_W = 48, TILE_HALF_H = 24;

// One facet of one sprite: its frames side by side, each in the first colour and then the
// second, each cell as wide as its own frame.
struct Strip {
  KVO_Sprite* sprite = nullptr;
  int facet = 0;
  struct Cell {
    int frame = 0, colour = 0, width = 0, anchor_x = 0;
  };
  std::vector<Cell> cells;
  int width = 0, height = 0, anchor_y = 0;
  int x = 0, y = 0;
};

// The strip of a facet; false when none of its frames draws anything.
bool measure(KVO_Sprite* s, int facet, Strip& strip) {
  strip.sprite = s;
  strip.facet = facet;
  int top = 0, bottom = 0;
  bool any = false;
  for (int k = 0; k < std::max<int>(1, s->frames_per_facet); ++k) {
    int16_t l = 0, t = 0, r = 0, b = 0;
    if (!s->get_bounds(l, t, r, b, facet, k)) continue;
    top = any ? std::min<int>(top, t) : t;
    bottom = any ? std::max<int>(bottom, b) : b;
    any = true;
    for (int c = 0; c < 2; ++c) {
      strip.cells.push_back({k, c, r - l + 1 + MARGIN, -l + MARGIN / 2});
      strip.width += strip.cells.back().width;
    }
  }
  strip.height = bottom - top + 1 + MARGIN;
  strip.anchor_y = -top + MARGIN / 2;
  return any;
}

void pave(KVO_Draw_Area& area, KVO_Shape* grass, int width, int height) {
  if (!grass || grass->frame_count() < 4) return;
  // Tile (c, r) lies at ((c + r) * 48, (r - c) * 24); variant (r mod 2) * 2 + c mod 2, as
  // the map chooses them on a 2 x 2 pattern. The pattern repeats every 192 x 96 pixels:
  // tiles are drawn over the first 3 x 3 periods, then the middle period is copied on.
  constexpr int PERIOD_W = 4 * TILE_HALF_W, PERIOD_H = 4 * TILE_HALF_H;
  const int drawn_w = std::min(width, 3 * PERIOD_W), drawn_h = std::min(height, 3 * PERIOD_H);
  for (int a = -2; a <= drawn_w / TILE_HALF_W + 2; ++a)
    for (int d = -2; d <= drawn_h / TILE_HALF_H + 2; ++d) {
      if ((a + d) % 2) continue;
      const int c = (a - d) / 2, r = (a + d) / 2;
      const int variant = ((r % 2 + 2) % 2) * 2 + (c % 2 + 2) % 2;
      grass->draw(&area, a * TILE_HALF_W, d * TILE_HALF_H - TILE_HALF_H, variant, nullptr);
    }
  if (width < 3 * PERIOD_W || height < 3 * PERIOD_H) return;
  for (int y = 0; y < height; ++y) {
    const uint8_t* from = area.rows[PERIOD_H + y % PERIOD_H] + PERIOD_W;
    uint8_t* row = area.rows[y];
    for (int x = y < drawn_h ? drawn_w : 0; x < width; x += PERIOD_W)
      std::copy(from, from + std::min(PERIOD_W, width - x), row + x);
  }
}

}  // namespace

bool write_sprite_sheet(const Sheet_Inputs& in, const std::string& out, std::string& error) {
  std::vector<Strip> strips;
  for (KVO_Sprite* s : in.sprites) {
    if (!s || !s->shape_loadable) continue;
    for (int f = 0; f < std::max<int>(1, s->facet_count); ++f) {
      Strip strip;
      if (measure(s, f, strip)) strips.push_back(strip);
    }
  }
  if (strips.empty()) {
    error = "no sprite of the world has a picture to draw";
    return false;
  }
  // Shelves: strips left to right, a new shelf when the next one would pass the width.
  int x = 0, y = 0, shelf = 0, width = 0;
  for (Strip& st : strips) {
    if (x > 0 && x + st.width > SHEET_WIDTH) {
      x = 0;
      y += shelf;
      shelf = 0;
    }
    st.x = x;
    st.y = y;
    x += st.width;
    shelf = std::max(shelf, st.height);
    width = std::max(width, x);
  }
  const int height = y + shelf;
  width = (width + 3) & ~3;

  // A headless draw system (the caller chose the null backend) with an off-screen area of
  // the sheet's size.
  platform::Window_Desc desc;
  desc.class_name = desc.title = "world sheet";
  desc.rect = platform::Rect{0, 0, 64, 48};
  desc.visible = false;
  platform::Window window = platform::create_window(desc);
  if (!window) {
    error = "no headless window for drawing";
    return false;
  }
  auto system = std::make_unique<KVO_Draw_System>();
  system->enumerate_modes(0);
  if (system->setup(0, window, nullptr, KVO_Draw_System::DRAWING_DIRECT, KVO_Draw_System::SCREEN_WINDOWED, 64, 48,
                    0) != 1) {
    error = "the draw system did not come up";
    system.reset();
    platform::destroy_window(window);
    return false;
  }
  bool ok = false;
  {
    KVO_Draw_Area area("world sheet", 1);
    if (area.init(system.get(), width, height, 0, 0) != 1 || !area.lock("world sheet")) {
      error = "no drawing area of " + std::to_string(width) + " x " + std::to_string(height);
    } else {
      for (int r = 0; r < height; ++r) std::fill(area.rows[r], area.rows[r] + width, 0);
      span_set_draw_mode(0, 0);
      span_set_stipple_masks(0x00FF00FF, 0, 0xFF00FF00, 0);
      pave(area, in.grass, width, height);
      if (in.shadow_table) span_set_translation_table(in.shadow_table);
      for (const Strip& st : strips) {
        int cx = st.x;
        for (const Strip::Cell& c : st.cells) {
          const int px = cx + c.anchor_x, py = st.y + st.anchor_y;
          st.sprite->draw(st.facet, c.frame, px, py, px, py, in.colours[c.colour], &area, 0, 0);
          cx += c.width;
        }
      }
      ok = write_bmp8(out, width, height, area.rows[0], area.pitch, in.palette) == 1;
      if (!ok) error = "cannot write " + out;
      area.unlock("world sheet");
    }
  }
  system.reset();
  platform::destroy_window(window);
  return ok;
}

namespace {

const char* const sheet_usage =
    "usage: skarn-tool world sheet DATAFILE OUT.bmp\n"
    "\n"
    "  draws every sprite of the compiled world DATAFILE (every facet and frame, in the\n"
    "  first two player colours, over the first terrain's flat tiles) into one 8-bit BMP,\n"
    "  through the game's own sprite drawing. The archives, the palette and the shadow\n"
    "  table are taken from DATAFILE's folder.\n";

}  // namespace

int world_sheet_command(const Arguments& args) {
  if (wants_help(args)) {
    std::fputs(sheet_usage, stdout);
    return 0;
  }
  if (args.size() != 2) return usage_error("world sheet needs DATAFILE and OUT.bmp", sheet_usage);
  // Drawn off screen: no window, no display.
  platform::select_backend(platform::Backend::null);
  const std::string data_file = args[0];
  const size_t slash = data_file.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string("./") : data_file.substr(0, slash + 1);
  for (const char* archive : {"interfac.drs", "graphics.drs", "terrain.drs"})
    if (!open_resource_file(archive, "qmvh", folder, false))
      return fail("cannot open " + folder + archive);
  Sheet_Inputs in;
  std::string text;
  std::unique_ptr<platform::Gdi_Palette> palette;
  if (palette_resource_text(50500, text)) palette = parse_palette_text(text, 0);
  if (!palette || palette->entries().size() != 256) {
    close_all_resource_files();
    return fail("no game palette in " + folder + "interfac.drs");
  }
  std::copy(palette->entries().begin(), palette->entries().end(), in.palette.begin());
  unsigned char shadow[256];
  for (int i = 0; i < 256; ++i) shadow[i] = static_cast<unsigned char>(i);
  if (read_shadow_table((folder + "shadow.col").c_str(), shadow)) in.shadow_table = shadow;
  int rc = 0;
  {
    VORSK_World world;
    if (world.load_data_file(data_file.c_str(), nullptr, nullptr) != 1) {
      rc = fail("'" + data_file + "' is not a readable world data file");
    } else {
      for (const auto& s : world.sprites) in.sprites.push_back(s.get());
      for (int c = 0; c < 2 && c < static_cast<int>(world.color_tables.size()); ++c)
        in.colours[c] = world.color_tables[c].get();
      if (world.map && world.map->terrains[0].loaded) in.grass = world.map->terrains[0].shape;
      std::string error;
      if (!write_sprite_sheet(in, args[1], error)) rc = fail(error);
    }
  }
  close_all_resource_files();
  return rc;
}

}  // namespace skarn_tool
