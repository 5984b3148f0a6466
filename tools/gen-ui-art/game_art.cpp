// The Game Screen's pictures: command and portrait icons, button faces and borders, the game
// buttons of the three screen sizes, the resource panel's icons, the object panel's value
// icons, halo and progress dial, the rollover backing and the backdrops of each size and
// culture. Each shape's frames are written as PGMs with an encode list for skarn-tool; the
// mini-map's three mask pictures go straight to the stage as 'bina' resources.
#include "game_art.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "app/core/bitmap_file.h"
#include "picture.h"

namespace ui_art {
namespace {

constexpr int RED = 14, GREEN = 15, BLUE = 12, PARCHMENT = 11, BROWN = 200, EARTH = 196, STONE_DARK = 192;
constexpr int PLAYER = 24;   // a shape's player-colour pixels (16-31) take the owner's colour
constexpr int NOVA = 243;

// A glyph: one of a dozen simple figures in a square box, in a colour.
void glyph(Picture& p, int kind, int x0, int y0, int s, int c) {
  const double cx = x0 + s / 2.0, cy = y0 + s / 2.0, r = s * 0.38;
  switch (kind % 12) {
    case 0: p.disc(cx, cy, r, c); break;                                         // dot
    case 1: p.rect(int(cx - r), int(cy - r), int(cx + r), int(cy + r), c); break;  // block
    case 2: p.arrow(x0 + s / 8, y0 + s / 8, s * 3 / 4, 0, c); break;               // up
    case 3: p.arrow(x0 + s / 8, y0 + s / 8, s * 3 / 4, 3, c); break;               // right
    case 4:                                                                        // cross
      p.rect(int(cx - r), int(cy - 2), int(cx + r), int(cy + 1), c);
      p.rect(int(cx - 2), int(cy - r), int(cx + 1), int(cy + r), c);
      break;
    case 5:                                                                        // diamond
      for (int y = y0; y < y0 + s; ++y)
        for (int x = x0; x < x0 + s; ++x)
          if (std::fabs(x + 0.5 - cx) + std::fabs(y + 0.5 - cy) <= r) p.set(x, y, c);
      break;
    case 6:                                                                        // ring
      p.disc(cx, cy, r, c);
      p.disc(cx, cy, r * 0.55, CLEAR);
      break;
    case 7:                                                                        // bars
      for (int i = 0; i < 3; ++i) p.rect(int(cx - r) + i * s / 4, int(cy + r) - (i + 1) * s / 5, int(cx - r) + i * s / 4 + s / 6, int(cy + r), c);
      break;
    case 8:                                                                        // saltire
      for (int i = -int(r); i <= int(r); ++i)
        for (int w = -1; w <= 1; ++w) {
          p.set(int(cx) + i + w, int(cy) + i, c);
          p.set(int(cx) + i + w, int(cy) - i, c);
        }
      break;
    case 9:                                                                        // figure
      p.disc(cx, cy - r * 0.6, r * 0.35, c);
      p.rect(int(cx - r * 0.4), int(cy - r * 0.2), int(cx + r * 0.4), int(cy + r), c);
      break;
    case 10:                                                                       // house
      p.arrow(x0 + s / 8, y0, s * 3 / 4, 0, c);
      p.rect(int(cx - r * 0.7), int(cy), int(cx + r * 0.7), int(cy + r), c);
      break;
    default:                                                                       // star
      p.disc(cx, cy, r * 0.45, c);
      for (int i = -int(r); i <= int(r); ++i) {
        p.set(int(cx) + i, int(cy), c);
        p.set(int(cx), int(cy) + i, c);
      }
      break;
  }
}

// A bevelled plate: raised, or sunken when pressed.
void plate(Picture& p, int x0, int y0, int x1, int y1, int face, bool pressed) {
  p.rect(x0, y0, x1, y1, face);
  p.frame(x0, y0, x1, y1, OUTLINE, OUTLINE);
  p.frame(x0 + 1, y0 + 1, x1 - 1, y1 - 1, pressed ? DARK : LIGHT, pressed ? LIGHT : DARK);
}

// A playback button: a stone plate with its sign (0 back to the start, 1 pause, 2-4 one to
// three arrows for the speeds, 5 forward to the next mark).
Picture playback_button(int sign, bool pressed) {
  Picture p(30, 30);
  plate(p, 0, 0, 29, 29, pressed ? STONE : STONE_LIGHT, pressed);
  const int c = pressed ? HIGHLIGHT : WHITE, d = pressed ? 1 : 0;
  switch (sign) {
    case 0:
      p.rect(7 + d, 8 + d, 9 + d, 21 + d, c);
      p.arrow(8 + d, 7 + d, 16, 2, c);
      break;
    case 1:
      p.rect(9 + d, 8 + d, 12 + d, 21 + d, c);
      p.rect(17 + d, 8 + d, 20 + d, 21 + d, c);
      break;
    case 5:
      p.arrow(6 + d, 7 + d, 16, 3, c);
      p.rect(20 + d, 8 + d, 22 + d, 21 + d, c);
      break;
    default: {
      const int n = sign - 1, width = 24 / (n + 1);
      for (int k = 0; k < n; ++k) p.arrow(3 + d + k * width, 7 + d, 16, 3, c);
      break;
    }
  }
  return p;
}

// A square bevel border around a clear middle: the face frames of buttons (even frames
// raised, odd sunken; frame 36 and 37 the highlighted pair).
Picture border_frame(int size, int frame, int light, int dark) {
  Picture p(size, size);
  const bool pressed = frame % 2 == 1;
  const int hi = frame / 2 == 18 ? GOLD : light;
  p.frame(0, 0, size - 1, size - 1, OUTLINE, OUTLINE);
  p.frame(1, 1, size - 2, size - 2, pressed ? dark : hi, pressed ? hi : dark);
  p.frame(2, 2, size - 3, size - 3, pressed ? OUTLINE : hi, pressed ? hi : OUTLINE);
  return p;
}

// A portrait or command icon: a glyph on a tinted plate (tint by set).
Picture icon(int frame, int tint, int size) {
  Picture p(size, size);
  plate(p, 0, 0, size - 1, size - 1, tint, false);
  glyph(p, frame, 4, 4, size - 8, frame % 3 == 0 ? PLAYER : frame % 3 == 1 ? WHITE : GOLD);
  // A row of pips tells frames with the same glyph apart.
  for (int i = 0; i < frame / 12 && i < 5; ++i) p.rect(4 + i * 5, size - 7, 6 + i * 5, size - 5, HIGHLIGHT);
  return p;
}

// A unit's portrait: its figure in the owner's colour with what it carries, so that the
// button that trains it shows the unit and no building. The frames are the units' icon
// numbers in the world data; frames no unit uses get a plain figure with pips.
Picture unit_icon(int frame, int tint, int size) {
  Picture p(size, size);
  plate(p, 0, 0, size - 1, size - 1, tint, false);
  const int m = size / 2;
  auto line = [&](int x0, int y0, int x1, int y1, int c) {
    const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int i = 0; i <= n; ++i) p.set(x0 + (x1 - x0) * i / std::max(n, 1), y0 + (y1 - y0) * i / std::max(n, 1), c);
  };
  auto figure = [&](int cx) {
    p.disc(cx + 0.5, 10.5, 4, PLAYER);
    p.rect(cx - 4, 15, cx + 4, 26, PLAYER);
    p.rect(cx - 4, 27, cx - 2, 32, PLAYER);
    p.rect(cx + 2, 27, cx + 4, 32, PLAYER);
  };
  switch (frame) {
    case 0:   // the worker and its pick
      figure(m - 3);
      line(m + 3, 30, m + 11, 12, BROWN);
      line(m + 6, 11, m + 15, 15, STONE_LIGHT);
      break;
    case 1:   // the soldier: a raised sword with its guard
    case 2:   // the veteran soldier, a gold crest on its head
      figure(m - 5);
      if (frame == 2) p.rect(m - 7, 4, m - 3, 6, GOLD);
      p.rect(m + 6, 5, m + 7, 24, WHITE);
      p.rect(m + 3, 24, m + 10, 25, GOLD);
      p.rect(m + 6, 26, m + 7, 29, BROWN);
      break;
    case 5:   // the archer and its bow
      figure(m - 5);
      for (int y = 6; y <= 30; ++y) p.set(m + 4 + int(6 * std::sin((y - 6) * 3.14159 / 24)), y, BROWN);
      line(m + 4, 6, m + 4, 30, WHITE);
      break;
    case 6:   // the boat: a hull under a sail
      for (int y = 23; y <= 29; ++y) p.rect(5 + (y - 23), y, size - 6 - (y - 23), y, BROWN);
      p.rect(m, 6, m + 1, 22, BROWN);
      for (int y = 7; y <= 20; ++y) p.rect(m + 2, y, m + 2 + (y - 6) * 10 / 14, y, PLAYER);
      break;
    case 7:   // the trade cart: a box on two wheels
      p.rect(6, 12, 29, 23, BROWN);
      p.frame(6, 12, 29, 23, PLAYER, PLAYER);
      p.disc(11.5, 27.5, 4, OUTLINE);
      p.disc(24.5, 27.5, 4, OUTLINE);
      break;
    case 3:   // the guard: a tall shield and a spear
      figure(m - 2);
      p.rect(m - 12, 13, m - 5, 28, STONE_LIGHT);
      p.frame(m - 12, 13, m - 5, 28, GOLD, GOLD);
      line(m + 8, 4, m + 8, 32, BROWN);
      p.arrow(m + 5, 2, 7, 0, WHITE);
      break;
    case 4:   // the raider: a light axe held high
      figure(m - 5);
      line(m + 2, 28, m + 9, 6, BROWN);
      p.rect(m + 8, 5, m + 13, 11, WHITE);
      break;
    default:
      figure(m);
      for (int i = 0; i < frame / 12 && i < 5; ++i) p.rect(4 + i * 5, size - 7, 6 + i * 5, size - 5, HIGHLIGHT);
      break;
  }
  return p;
}

// The game buttons' pictures of one screen size: 20 frames, even the glyph, odd its lit form.
const int GAME_GLYPHS[10] = {6, 0, 5, 7, 5, 8, 9, 4, 9, 11};
Picture game_button(int frame, int w, int h) {
  Picture p(w, h);
  const bool lit = frame % 2 == 1 || frame == 16;
  plate(p, 0, 0, w - 1, h - 1, lit ? STONE_LIGHT : STONE, false);
  const int s = (w < h ? w : h) - 6;
  glyph(p, GAME_GLYPHS[frame / 2 % 10], (w - s) / 2, (h - s) / 2, s, lit ? HIGHLIGHT : WHITE);
  return p;
}

// The resource icons by resource: Food, Carbon, Ore, Nova, and a house for the population.
Picture resource_icon(int n) {
  Picture p(20, 18);
  const int colours[5] = {RED, BROWN, STONE_LIGHT, NOVA, PARCHMENT};
  const int kinds[5] = {0, 1, 5, 11, 10};
  glyph(p, kinds[n], 1, 0, 18, colours[n]);
  return p;
}

// The backdrop: a top bar and a bottom panel framing a clear middle where the map lies,
// the resource icons on the bar and a culture's own pattern in the panel's stone.
Picture backdrop(int w, int h, int culture, int bar, int panel_top, const int slots[5], int y_offset) {
  Picture p(w, h);
  const int stone[4] = {EARTH, STONE_DARK, BROWN, 204};
  const int face = stone[culture % 4];
  p.rect(0, 0, w - 1, bar - 1, face);
  p.frame(0, 0, w - 1, bar - 1, LIGHT, OUTLINE);
  p.rect(0, panel_top, w - 1, h - 1, face);
  p.frame(0, panel_top, w - 1, h - 1, LIGHT, OUTLINE);
  for (int y = panel_top + 4; y < h - 2; y += 12)
    for (int x = (y / 12 % 2) * 12 + 4; x < w - 2; x += 24) glyph(p, culture * 3 + 2, x, y, 6, STONE_LIGHT);
  // The slots show Carbon, Food, Nova, Ore and the population.
  const int slot_resource[5] = {1, 0, 3, 2, 4};
  for (int i = 0; i < 5; ++i) {
    const Picture icon_picture = resource_icon(slot_resource[i]);
    const int ix = slots[i] - 62, iy = (bar - 18) / 2 + y_offset;
    p.rect(ix - 1, iy, slots[i] + 3, iy + 17, BLUE);
    for (int y = 0; y < icon_picture.h; ++y)
      for (int x = 0; x < icon_picture.w; ++x)
        if (int c = icon_picture.px[size_t(y * icon_picture.w + x)]) p.set(ix + x, iy + y, c);
  }
  return p;
}

struct Writer {
  std::string dir, stage;
  std::FILE* list = nullptr;
  bool ok = true;
  // One shape: its frames with their hot spots.
  void shape(int id, const std::vector<Picture>& frames, int hot_x = 0, int hot_y = 0, const char* options = nullptr) {
    std::fprintf(list, "%s/slp_%d.slp", stage.c_str(), id);
    if (options) std::fprintf(list, " %s", options);
    for (size_t i = 0; i < frames.size(); ++i) {
      char name[64];
      std::snprintf(name, sizeof name, "game_%d_%03zu.pgm", id, i);
      if (!frames[i].write(dir + "/" + name)) ok = false;
      std::fprintf(list, " %s/%s@%d,%d", dir.c_str(), name, hot_x, hot_y);
    }
    std::fprintf(list, "\n");
  }
};

// The chat and diplomacy dialogs' pictures: the colour bars behind the player rows
// ("colbar.slp"), the taunt mute box ("btn_mute.slp") and the tribute buttons' resources
// ("tradicon.shp").
void write_chat_art(Writer& out) {
  // Bar f is drawn for the player colour c the dialogs map to it (0, 1, 2, 4, 6, 7, 3, 5 for
  // colours 0 to 7), so frame f holds that colour's shades; 0-7 end before the tribute
  // columns, 8-15 run under the whole row.
  static constexpr int COLOUR_OF_BAR[8] = {0, 1, 2, 6, 3, 7, 4, 5};
  std::vector<Picture> bars;
  for (int width : {494, 504})
    for (int f = 0; f < 8; ++f) {
      const int base = 32 + 16 * COLOUR_OF_BAR[f];
      Picture p(width, 24);
      for (int y = 0; y < 24; ++y)
        for (int x = 0; x < width; ++x) p.set(x, y, base + 10 - (y * 8) / 24);   // lighter at the top
      p.frame(0, 0, width - 1, 23, base + 13, base + 2);
      bars.push_back(p);
    }
  out.shape(50792, bars);
  // Mute box: a speaker (0), the same pressed (1), and the speaker struck out (2).
  std::vector<Picture> mute;
  for (int i = 0; i < 3; ++i) {
    Picture p(30, 30);
    plate(p, 0, 0, 29, 29, i == 1 ? STONE : STONE_LIGHT, i == 1);
    const int d = i == 1 ? 1 : 0;
    p.rect(7 + d, 12 + d, 11 + d, 18 + d, OUTLINE);
    for (int k = 0; k < 6; ++k) p.rect(12 + d + k, 12 + d - k, 12 + d + k, 18 + d + k, OUTLINE);
    if (i == 2)
      for (int k = 0; k < 18; ++k) {
        p.rect(6 + k, 6 + k, 7 + k, 7 + k, RED);
        p.rect(6 + k, 23 - k, 7 + k, 24 - k, RED);
      }
    else
      for (int k = 0; k < 3; ++k) p.rect(20 + d + 2 * k, 13 + d - k, 20 + d + 2 * k, 17 + d + k, WHITE);
    mute.push_back(p);
  }
  out.shape(50791, mute);
  // Tribute buttons, one resource each: Carbon, Ore, Food, Nova.
  std::vector<Picture> trade;
  for (int resource : {1, 2, 0, 3}) {
    Picture p(40, 30);
    plate(p, 0, 0, 39, 29, STONE_LIGHT, false);
    const Picture r = resource_icon(resource);
    for (int y = 0; y < r.h; ++y)
      for (int x = 0; x < r.w; ++x)
        if (int c = r.px[size_t(y * r.w + x)]) p.set(10 + x, 6 + y, c);
    trade.push_back(p);
  }
  out.shape(50732, trade);
}

// The mini-map's masks ('bina' 50411, 50408, 50409): pictures the size of the mini-map's
// place on the Game Screen at 800, 1024 and 1280 pixels wide, and the Scenario Editor's
// (50412, 250 x 140 at every size), holding a centred diamond, twice as wide as high, of
// value 255 on 0.
bool write_minimap_masks(const std::string& stage) {
  struct Mask {
    int id, w, h;
  } masks[4] = {{50411, 192, 164}, {50408, 304, 188}, {50409, 386, 228}, {50412, 250, 140}};
  platform::Palette_Entries grey{};
  for (int i = 0; i < 256; ++i) grey[size_t(i)] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
  bool ok = true;
  for (const Mask& m : masks) {
    const int dw = std::min(m.w, 2 * m.h) & ~1, dh = dw / 2;
    const int left = (m.w - dw) / 2, top = (m.h - dh) / 2;
    std::vector<uint8_t> px(size_t(m.w * m.h), 0);
    for (int r = 0; r < dh; ++r) {
      // Rows widen by two pixels each side per row down to the middle, then narrow again.
      const int from_edge = r < dh / 2 ? r : dh - 1 - r;
      const int half = std::min(dw / 2, 2 * from_edge + 2);
      for (int x = dw / 2 - half; x < dw / 2 + half; ++x) px[size_t((top + r) * m.w + left + x)] = 255;
    }
    const std::string path = stage + "/bina_" + std::to_string(m.id) + ".bmp";
    if (write_bmp8(path, m.w, m.h, px.data(), m.w, grey) != 1) ok = false;
  }
  return ok;
}

}  // namespace

int write_game_art(const std::string& dir, const std::string& stage) {
  Writer out{dir, stage};
  out.list = std::fopen((dir + "/encode.txt").c_str(), "w");
  if (!out.list) {
    std::fprintf(stderr, "gen-ui-art: cannot write %s/encode.txt\n", dir.c_str());
    return 1;
  }
  std::vector<Picture> v;
  // Command pictures. Icons' glyphs of every third frame are player-colour pixels, shown in
  // the colour of whoever they stand for.
  for (int i = 0; i < 70; ++i) v.push_back(icon(i, MID, 36));
  out.shape(50721, v, 0, 0, "--player 16-31");
  // The icon sets of the six interface styles: buildings, units, technologies.
  const int tints[6] = {MID, STONE, EARTH, 204, STONE_DARK, LIGHT};
  for (int n = 1; n <= 6; ++n) {
    for (int base : {50704, 50733, 50689}) {
      v.clear();
      for (int i = 0; i < 64; ++i)
        v.push_back(base == 50733 ? unit_icon(i, tints[n - 1], 36)
                                  : icon(base == 50704 ? i + 10 : i + 7, tints[n - 1], 36));
      if (base == 50689) {   // frame 146 crosses out a technology the civilisation never has
        while (v.size() < 146) v.push_back(Picture(1, 1));
        Picture cross(36, 36);
        for (int k = 3; k < 33; ++k)
          for (int w = -1; w <= 1; ++w) cross.set(k + w, k, 14), cross.set(35 - k + w, k, 14);
        v.push_back(cross);
      }
      out.shape(base + n, v, 0, 0, "--player 16-31");
    }
  }
  // Faces and borders: 40 frames of 54 x 54.
  const int border_ids[4] = {50712, 50719, 50749, 50751};
  const int lights[4] = {LIGHT, STONE_LIGHT, PARCHMENT, LIGHT};
  const int darks[4] = {DARK, STONE_DARK, BROWN, DARK};
  for (int b = 0; b < 4; ++b) {
    v.clear();
    for (int i = 0; i < 40; ++i) v.push_back(border_frame(54, i, lights[b], darks[b]));
    out.shape(border_ids[b], v);
  }
  // The five wide game buttons of the top bar.
  v.clear();
  // By frame pair: the menu (bars), chat, technologies, diplomacy, objectives (a star), and a spare.
  const int wide_glyphs[6] = {7, 0, 9, 10, 11, 4};
  for (int i = 0; i < 12; ++i) {
    Picture p(56, 20);
    plate(p, 0, 0, 55, 19, i % 2 ? STONE_LIGHT : STONE, false);
    glyph(p, wide_glyphs[i / 2], 20, 2, 16, i % 2 ? HIGHLIGHT : WHITE);
    v.push_back(p);
  }
  out.shape(50754, v);
  // The game buttons' picture sets: 800 x 600, 1024 x 768, 1280 x 1024.
  const int set_ids[3] = {50787, 50789, 50788}, set_w[3] = {32, 32, 40}, set_h[3] = {26, 28, 36};
  for (int s = 0; s < 3; ++s) {
    v.clear();
    for (int i = 0; i < 20; ++i) v.push_back(game_button(i, set_w[s], set_h[s]));
    out.shape(set_ids[s], v);
  }
  // The rollover help box's backing, tiled.
  {
    Picture p(32, 32);
    p.rect(0, 0, 31, 31, BLUE);
    for (int i = 0; i < 32; i += 4) p.set(i, (i * 7) % 32, DARK);
    out.shape(50150, {p});
  }
  // Resource icons, the warning icon, the halo, value icons, the unused health picture and
  // the progress dial.
  v.clear();
  for (int i = 0; i < 5; ++i) v.push_back(resource_icon(i));
  out.shape(50760, v);
  {
    Picture p(20, 18);
    p.arrow(1, 0, 18, 0, RED);
    p.rect(9, 6, 10, 11, WHITE);
    p.rect(9, 13, 10, 14, WHITE);
    out.shape(53002, {p});
    Picture halo(38, 38);
    halo.frame(0, 0, 37, 37, GOLD, BROWN);
    halo.frame(1, 1, 36, 36, OUTLINE, OUTLINE);
    out.shape(53003, {halo});
    // The hourglass of a setup row that waits for a saved player: two wooden ends and the
    // glass between, its sand run half down.
    Picture glass(20, 20);
    glass.rect(3, 0, 16, 1, BROWN);
    glass.rect(3, 18, 16, 19, BROWN);
    for (int y = 2; y <= 17; ++y) {
      const int half = std::abs(y - 10) * 6 / 8 + 1;
      glass.set(10 - half - 1, y, OUTLINE);
      glass.set(10 + half, y, OUTLINE);
      for (int x = 10 - half; x < 10 + half; ++x) glass.set(x, y, (y >= 5 && y < 9) || y >= 13 ? GOLD : WHITE);
    }
    out.shape(53001, {glass});
    Picture health(40, 4);
    health.rect(0, 0, 39, 3, GREEN);
    out.shape(50745, {health});
  }
  v.clear();
  const int value_kinds[16] = {1, 5, 0, 11, 10, 6, 3, 8, 4, 6, 7, 9, 2, 0, 5, 8};
  const int value_colours[16] = {BROWN, STONE_LIGHT, RED, NOVA, PARCHMENT, GOLD, WHITE, RED, STONE_LIGHT, GOLD,
                                 GREEN, GREEN, HIGHLIGHT, BLUE, WHITE, DARK};
  for (int i = 0; i < 16; ++i) {
    Picture p(18, 18);
    glyph(p, value_kinds[i], 0, 0, 18, value_colours[i]);
    v.push_back(p);
  }
  out.shape(50731, v);
  v.clear();
  for (int i = 0; i < 10; ++i) {
    Picture p(30, 30);
    p.disc(15, 15, 14, OUTLINE);
    p.disc(15, 15, 13, DARK);
    const double turn = (i + 1) / 10.0 * 2 * 3.14159265358979;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 30; ++x) {
        const double dx = x + 0.5 - 15, dy = y + 0.5 - 15;
        double a = std::atan2(dx, -dy);
        if (a < 0) a += 2 * 3.14159265358979;
        if (dx * dx + dy * dy <= 12.0 * 12.0 && a <= turn) p.set(x, y, GOLD);
      }
    v.push_back(p);
  }
  out.shape(50764, v);
  // The recorded-game controls: twelve 30 x 30 plates, raised (even frames) and pressed
  // (odd): back to the start, pause, slow, normal, fast and the next snapshot.
  v.clear();
  for (int i = 0; i < 12; ++i) v.push_back(playback_button(i / 2, i % 2 == 1));
  out.shape(53008, v);
  // Backdrops by size and culture (the first four cultures).
  const int slots[3][5] = {{68, 139, 210, 281, 352}, {79, 157, 237, 315, 394}, {99, 198, 297, 394, 490}};
  struct Size {
    int base, w, h, bar, panel_top, y_offset;
  } sizes[3] = {{51100, 800, 600, 22, 428, 0}, {51120, 1024, 768, 24, 572, 0}, {51140, 1280, 1024, 28, 788, -2}};
  for (int s = 0; s < 3; ++s)
    for (int c = 0; c < 4; ++c)
      out.shape(sizes[s].base + c, {backdrop(sizes[s].w, sizes[s].h, c, sizes[s].bar, sizes[s].panel_top, slots[s],
                                             sizes[s].y_offset)});
  // The Achievements Screen: banners by player colour, the timeline's backing, the tab faces
  // (each tab raised when current, then lowered), the marks, the main button's faces and
  // the team signs.
  v.clear();
  for (int c = 0; c < 8; ++c) {
    Picture p(140, 50);
    const int base = 32 + 16 * c;
    for (int y = 2; y < 48; ++y)
      for (int x = 0; x < 132 - (y % 8 < 4 ? y % 4 : 4 - y % 4); ++x) p.set(x, y, base + 4 + (x * 8) / 132);
    p.frame(0, 2, 131, 47, base + 1, base + 1);
    p.rect(4, 6, 6, 43, GOLD);
    v.push_back(p);
  }
  out.shape(50762, v);
  {
    Picture p(750, 451);
    p.rect(0, 0, 749, 450, STONE_DARK);
    for (int x = 60; x < 750; x += 60) p.rect(x, 0, x, 450, OUTLINE);
    for (int y = 45; y < 451; y += 45) p.rect(0, y, 749, y, OUTLINE);
    p.frame(0, 0, 749, 450, LIGHT, DARK);
    out.shape(50763, {p});
  }
  v.clear();
  // Tall enough that the tab's label, centred 27 to 67 pixels below the face's top, sits on it.
  for (int i = 0; i < 12; ++i) {
    Picture p(101, 60);
    const bool current = i % 2 == 0;
    plate(p, 0, current ? 0 : 4, 100, 59, current ? STONE_LIGHT : STONE, !current);
    p.rect(3, current ? 3 : 7, 97, current ? 5 : 9, current ? GOLD : DARK);
    v.push_back(p);
  }
  out.shape(50765, v);
  v.clear();
  for (int i = 0; i < 7; ++i) {
    Picture p(16, 16);
    if (i == 4) {   // its team's best: a crown
      p.rect(1, 8, 14, 13, GOLD);
      for (int k = 0; k < 3; ++k) p.arrow(1 + k * 5, 1, 6, 0, GOLD);
      p.frame(1, 8, 14, 13, BROWN, BROWN);
    } else if (i == 5) {   // the winner: a laurel disc
      p.disc(8, 8, 7.5, GREEN);
      p.disc(8, 8, 4.5, GOLD);
    } else if (i == 6) {   // a best value: a star
      glyph(p, 11, 0, 0, 16, HIGHLIGHT);
    } else {
      glyph(p, i, 0, 0, 16, WHITE);
    }
    v.push_back(p);
  }
  out.shape(50766, v);
  v.clear();
  for (bool pressed : {false, true}) {
    Picture p(136, 39);
    plate(p, 0, 0, 135, 38, pressed ? STONE : STONE_LIGHT, pressed);
    p.frame(3, 3, 132, 35, GOLD, BROWN);
    v.push_back(p);
  }
  out.shape(50768, v);
  v.clear();
  for (int t = 0; t < 5; ++t) {   // teams 1 to 4 by their pips; the last, no team
    Picture p(34, 34);
    p.disc(17, 17, 16.5, OUTLINE);
    p.disc(17, 17, 15, t < 4 ? PARCHMENT : STONE);
    for (int k = 0; t < 4 && k <= t; ++k) p.disc(9 + k * 5.3, 17, 2.4, RED);
    v.push_back(p);
  }
  out.shape(50769, v);
  // The Game Screen's small signs ("ico_misc.shp"): its score lines take frame 17, an
  // hourglass beside the slowest peer, and frames 18 to 20, a connection's bars (all four lit
  // green, two gold, one red). The frames before them are blank: nothing draws them.
  {
    v.assign(17, Picture(1, 1));
    Picture hourglass(10, 12);
    hourglass.rect(0, 0, 9, 1, BROWN);
    hourglass.rect(0, 10, 9, 11, BROWN);
    for (int y = 2; y < 10; ++y) {
      const int half = y < 6 ? 6 - y : y - 5;   // narrowest at the waist
      const bool sand = (y >= 4 && y < 6) || y >= 8;
      hourglass.rect(5 - half, y, 4 + half, y, OUTLINE);
      if (half > 1) hourglass.rect(6 - half, y, 3 + half, y, sand ? GOLD : PARCHMENT);
    }
    v.push_back(hourglass);
    const struct {
      int lit, colour;
    } signals[3] = {{4, GREEN}, {2, GOLD}, {1, RED}};
    for (const auto& sig : signals) {
      Picture bars(15, 12);
      for (int k = 0; k < 4; ++k) {   // rising bars, 3 pixels wide, a pixel apart, outlined below
        const int x0 = k * 4, top = 8 - k * 8 / 3;
        bars.rect(x0, top, x0 + 2, 10, k < sig.lit ? sig.colour : DARK);
        bars.rect(x0, 11, x0 + 2, 11, OUTLINE);
      }
      v.push_back(bars);
    }
    out.shape(53011, v);
    v.clear();
  }
  // The vote dialog's row frame: a bevelled plate in the shades of whichever player colour it
  // is drawn in (its pixels 16-31 are stored as player-colour pixels), with gold corner studs.
  {
    Picture p(186, 26);
    for (int y = 1; y < 25; ++y) {
      const int shade = 16 + 8 - (y * 5) / 24;   // lighter at the top
      for (int x = 1; x < 185; ++x) p.set(x, y, shade);
    }
    p.frame(0, 0, 185, 25, 16, 16);
    p.frame(1, 1, 184, 24, 16 + 14, 16 + 2);
    p.frame(2, 2, 183, 23, 16 + 11, 16 + 4);
    for (int x : {4, 180})
      for (int y : {4, 20}) p.rect(x, y, x + 1, y + 1, GOLD);
    out.shape(50746, {p}, 0, 0, "--player 16-31");
  }
  // The front end's picture buttons ("btnmain"), each raised and then pressed; the game
  // shows the pair at 16 and 17, the technology tree: a root box, its stem and branch, and
  // two boxes below.
  v.clear();
  for (int i = 0; i < 9; ++i)
    for (bool pressed : {false, true}) {
      Picture p(37, 37);
      plate(p, 0, 0, 36, 36, pressed ? STONE : STONE_LIGHT, pressed);
      const int c = pressed ? HIGHLIGHT : WHITE, d = pressed ? 1 : 0;
      if (i == 8) {
        p.rect(14 + d, 6 + d, 22 + d, 12 + d, c);
        p.rect(17 + d, 13 + d, 19 + d, 17 + d, c);
        p.rect(7 + d, 17 + d, 28 + d, 18 + d, c);
        for (int x : {8, 27}) {
          p.rect(x - 1 + d, 19 + d, x + 1 + d, 22 + d, c);
          p.rect(x - 4 + d, 23 + d, x + 4 + d, 29 + d, c);
        }
      } else {
        glyph(p, i, 7 + d, 7 + d, 23, c);
      }
      v.push_back(p);
    }
  out.shape(52064, v);
  write_chat_art(out);
  write_tech_art([&out](int id, const std::vector<Picture>& frames) { out.shape(id, frames); });
  if (!write_minimap_masks(stage)) out.ok = false;
  if (std::fclose(out.list) != 0 || !out.ok) {
    std::fprintf(stderr, "gen-ui-art: cannot write the Game Screen's pictures into %s\n", dir.c_str());
    return 1;
  }
  return 0;
}

}  // namespace ui_art
