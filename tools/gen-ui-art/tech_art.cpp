// The technology tree screen's pictures: the node tiles, the background, the age panel and
// strips of the three screen sizes, the emblem under the legend, the civilisation list's
// tile and the scroll arrows.
#include <functional>
#include <vector>

#include "game_art.h"
#include "picture.h"

namespace ui_art {
namespace {

constexpr int RED = 14;
constexpr int EARTH_DARK = 193, EARTH = 197, EARTH_LIGHT = 203, PARCHMENT_LIGHT = 206;
constexpr int STONE_FACE = 216, STONE_DIM = 211, STONE_DEEP = 209, STONE_PIT = 208;
constexpr int WATER = 181, WATER_DIM = 179, AMBER = 242, AMBER_DIM = 240;

// A 64 x 64 tile: a bevelled face with a darker strip at the bottom for the white label.
// A dim tile is grey, its kind's colour kept in a band along the top.
Picture tile(int face, int strip, bool dim) {
  Picture p(64, 64);
  p.rect(0, 0, 63, 63, dim ? STONE_PIT + 2 : face);
  if (dim) p.rect(2, 2, 61, 5, face);
  p.rect(2, 40, 61, 61, strip);
  p.frame(0, 0, 63, 63, OUTLINE, OUTLINE);
  p.frame(1, 1, 62, 62, dim ? STONE_DIM : LIGHT, dim ? STONE_PIT : DARK);
  return p;
}

// The overlay of an item the civilisation never has: a red cross over the whole tile.
Picture crossed() {
  Picture p(64, 64);
  for (int i = 4; i < 60; ++i)
    for (int w = -2; w <= 2; ++w) {
      p.set(i + w, i, RED);
      p.set(63 - i + w, i, RED);
    }
  return p;
}

// A wall of stones in earth tones, tiled sideways behind the tree.
Picture background(int w, int h) {
  Picture p(w, h);
  p.rect(0, 0, w - 1, h - 1, EARTH);
  for (int y = 0; y < h; y += 24)
    for (int x = ((y / 24) % 2) * 25; x < w; x += 50) {
      p.rect(x, y, x, y + 23, EARTH_DARK + 1);
      p.rect(x, y, x + 49, y, EARTH_DARK + 1);
      p.set(x + 1, y + 1, EARTH + 2);
    }
  return p;
}

// The left panel that holds the civilisation's list, description and legend.
Picture age_panel(int w, int h) {
  Picture p(w, h);
  p.rect(0, 0, w - 1, h - 1, EARTH_DARK);
  p.frame(0, 0, w - 1, h - 1, OUTLINE, OUTLINE);
  p.frame(3, 3, w - 4, h - 4, EARTH_LIGHT, EARTH_DARK - 1);
  p.frame(6, 6, w - 7, h - 7, GOLD, EARTH_DARK - 1);
  for (int x = 12; x < w - 12; x += 8) p.rect(x, 40, x + 3, 41, EARTH_LIGHT);
  return p;
}

// The strip beside it where the age names stand; pips at the top tell the current age
// (none for no player).
Picture age_strip(int w, int h, int age) {
  Picture p(w, h);
  p.rect(0, 0, w - 1, h - 1, EARTH_DARK + 1);
  p.frame(0, 0, w - 1, h - 1, OUTLINE, EARTH_LIGHT);
  p.rect(w / 2 - 1, 30, w / 2, h - 30, EARTH_LIGHT);
  for (int k = 0; age < 4 && k <= age; ++k) p.disc(w / 2 - 18 + 12 * k, 15, 4.5, GOLD);
  return p;
}

Picture emblem() {
  Picture p(48, 48);
  p.disc(24, 24, 23.5, OUTLINE);
  p.disc(24, 24, 22, EARTH_LIGHT);
  for (int k = 0; k < 3; ++k) p.rect(10 + 11 * k, 30 - 6 * k, 16 + 11 * k, 36, k == 2 ? GOLD : STONE_FACE);
  return p;
}

Picture arrow_button(int dir) {
  Picture p(50, 20);
  p.rect(0, 0, 49, 19, STONE_LIGHT);
  p.frame(0, 0, 49, 19, OUTLINE, OUTLINE);
  p.frame(1, 1, 48, 18, LIGHT, DARK);
  p.arrow(17, 2, 16, dir, WHITE);
  return p;
}

}  // namespace

void write_tech_art(const std::function<void(int id, const std::vector<Picture>& frames)>& shape) {
  // By state: a building bright and dim, a unit, a research, then the crossed overlay.
  shape(53206, {tile(STONE_FACE, STONE_DEEP, false), tile(STONE_DEEP, STONE_PIT, true), tile(WATER, STONE_DEEP, false),
                tile(WATER_DIM, STONE_PIT, true), tile(AMBER, STONE_DEEP, false), tile(AMBER_DIM, STONE_PIT, true),
                crossed()});
  // Frame k by screen height: 0 up to 768 (and above 1200), 1 up to 1200, 2 up to 600.
  const int heights[3] = {768, 1024, 600};
  const int panel_w[3] = {450, 300, 300}, strip_w[3] = {147, 136, 133};
  shape(50341, {background(150, heights[0]), background(150, heights[1]), background(150, heights[2])});
  std::vector<Picture> ages{age_panel(panel_w[0], heights[0]), age_panel(panel_w[1], heights[1]),
                            age_panel(panel_w[2], heights[2])};
  for (int k = 0; k < 3; ++k)
    for (int a = 0; a < 5; ++a) ages.push_back(age_strip(strip_w[k], heights[k], a));
  shape(50342, ages);
  shape(53211, {emblem()});
  {
    Picture t(32, 32);
    t.rect(0, 0, 31, 31, PARCHMENT_LIGHT);
    for (int i = 0; i < 32; i += 5) t.set(i, (i * 11) % 32, EARTH_LIGHT);
    shape(50343, {t});
  }
  shape(53004, {arrow_button(3), arrow_button(2)});
}

}  // namespace ui_art
