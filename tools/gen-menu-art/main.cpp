// gen-menu-art: draws the front door's pictures in the main palette's colours, one 8-bit
// PGM per frame (grey value = palette index, 0 transparent); the default-data build
// encodes them into shapes with "skarn-tool shape encode".
//
//   gen-menu-art buttons OUT_DIR       xmain_00.pgm .. xmain_52.pgm: the Main Menu's
//                                      picture buttons, each normal frame followed by its
//                                      pressed one at the frame numbers the menu uses,
//                                      then its frames under the pointer (free, held);
//                                      unused frames are one pixel; xmain1024_NN.pgm and
//                                      xmain1280_NN.pgm the same at the larger sizes.
//   gen-menu-art backgrounds OUT_DIR   back_800.pgm, back_1024.pgm, back_1280.pgm: the
//                                      menu's background for each screen width.
//   gen-menu-art credits OUT_DIR       credits_00.pgm .. credits_14.pgm: the Credits
//                                      Screen's backdrops, 800 x 600, and options.pgm,
//                                      the hotkey editor's.
//   gen-menu-art logos OUT_DIR         logo_keep1/2.pgm, logo_crown1/2.pgm: the two logos
//                                      of the About dialog, the first of each pair for the
//                                      Main Menu, the second for the game.
//   gen-menu-art dialogs OUT_DIR       dlg_men.pgm, dlg_gam.pgm, dlg_dip.pgm, dlg_cha1.pgm,
//                                      dlg_cha2.pgm: the boards behind the in-game dialogs,
//                                      each the size its dialog opens at.
//   gen-menu-art campaign OUT_DIR      xcam_00..04.pgm: the campaign map (the land, then
//                                      its one campaign's button: normal, pressed, lit,
//                                      unused); xcam1_00..12.pgm: the mission map of our
//                                      campaign (the land, then four frames a mission:
//                                      normal, done, lit, unused); xbackgrd1.pgm, the scenes'
//                                      backdrop; xc1sS_beg.pgm and xc1sS_end.pgm (S 1 to 3),
//                                      each scene's one picture.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "screens/main_menu_captions.h"

namespace {

// Palette indices (data-src/palette/palette.txt).
constexpr int EARTH = 192;      // 192..207 dark to light earth
constexpr int STONE = 208;      // 208..223 dark to light stone
constexpr int SKY = 32;         // 32..47 deep to light blue
constexpr int GRASS = 224;      // 224..235 dark to light green
constexpr int NIGHT = 236;      // 236..245 near black blues
constexpr int GOLD = 10;
constexpr int WHITE = 255;

struct Picture {
  int w, h;
  std::vector<int> px;
  Picture(int width, int height, int fill) : w(width), h(height), px(size_t(width * height), fill) {}
  void set(int x, int y, int c) {
    if (x >= 0 && y >= 0 && x < w && y < h) px[size_t(y * w + x)] = c;
  }
  void rect(int x0, int y0, int x1, int y1, int c) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) set(x, y, c);
  }
  void bevel(int x0, int y0, int x1, int y1, int light, int dark, int width) {
    for (int i = 0; i < width; ++i) {
      for (int x = x0 + i; x <= x1 - i; ++x) {
        set(x, y0 + i, light);
        set(x, y1 - i, dark);
      }
      for (int y = y0 + i; y <= y1 - i; ++y) {
        set(x0 + i, y, light);
        set(x1 - i, y, dark);
      }
    }
  }
  bool write(const std::string& path) const {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fprintf(f, "P5\n%d %d\n255\n", w, h);
    for (int v : px) std::fputc(v, f);
    return std::fclose(f) == 0;
  }
};

// The main buttons as the menu places them in its 800 x 600 design: normal and pressed
// frame, place, and the caption's own place (none for the first); emblem = the button's
// value, which names what it opens.
struct Button {
  int frame, pressed, x, y, w, h, emblem, caption_x, caption_y;
};
constexpr int NO_CAPTION = -1000;
constexpr Button BUTTONS[] = {
    {49, 50, 0, 0, 142, 61, 0, NO_CAPTION, NO_CAPTION}, {34, 35, 278, 210, 138, 80, 1, 310, 300},
    {14, 15, 217, 356, 177, 147, 2, 240, 400},          {26, 27, 152, 517, 214, 74, 3, 245, 550},
    {30, 31, 58, 196, 174, 153, 4, 90, 250},            {22, 23, 316, 71, 100, 124, 5, 275, 50},
    {46, -1, 0, 541, 93, 50, 6, 25, 556},               {10, 11, 0, 356, 141, 169, 7, 25, 480},
    {18, 19, 70, 84, 185, 90, 8, 35, 100},
};

struct Box {
  int x0, y0, x1, y1;  // inclusive
  int w() const { return x1 - x0 + 1; }
  int h() const { return y1 - y0 + 1; }
};

// ---- lit emblems --------------------------------------------------------------------------
// Each emblem is a few solid shapes given by signed distance (negative inside, in units of
// half the emblem's size), raised into a rounded relief and lit from the upper left and
// above, the light of the world's art, along a palette ramp of its material.

struct Ramp {
  std::vector<int> index;
  double shine = 0;
};
const Ramp METAL{{162, 164, 166, 168, 170, 172, 174, 176, 186, 187, 188, 189, 190, 191}, 0.6};
const Ramp GILT{{240, 241, 242, 243, 244, 245, GOLD, 13}, 0.5};
const Ramp WOOD{{192, 193, 194, 195, 196, 197, 198, 199, 200, 201}, 0};
const Ramp PAPER{{198, 199, 200, 201, 202, 203, 204, 205, 206, 207, 11}, 0};
const Ramp ROCK{{STONE + 2, STONE + 4, STONE + 6, STONE + 8, STONE + 10, STONE + 12, STONE + 14}, 0};
const Ramp FEATHER{{168, 170, 172, 174, 176, 186, 187, 188, 189, 190, 191, WHITE}, 0.2};
const Ramp BLUE{{34, 36, 38, 40, 42, 44, 46, 47}, 0.2};
const Ramp RED{{50, 52, 54, 56, 58, 60, 62, 63}, 0.2};
const Ramp GREEN{{66, 68, 70, 72, 74, 76, 78, 79}, 0.2};
const Ramp INK{{236, 237, 238}, 0};

struct Part {
  std::function<double(double, double)> sdf;
  const Ramp* ramp;
  double relief = 0.18;   // how far in from the edge the surface keeps rising
};

double seg(double x, double y, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay;
  const double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return std::hypot(x - ax - t * dx, y - ay - t * dy);
}
auto capsule(double ax, double ay, double bx, double by, double r) {
  return [=](double x, double y) { return seg(x, y, ax, ay, bx, by) - r; };
}
auto disc(double cx, double cy, double r) {
  return [=](double x, double y) { return std::hypot(x - cx, y - cy) - r; };
}
auto box(double x0, double y0, double x1, double y1) {
  return [=](double x, double y) {
    const double dx = std::max(x0 - x, x - x1), dy = std::max(y0 - y, y - y1);
    return dx > 0 && dy > 0 ? std::hypot(dx, dy) : std::max(dx, dy);
  };
}

std::vector<Part> emblem_parts(int emblem) {
  std::vector<Part> v;
  switch (emblem) {
    case 1:   // Single Player: two crossed swords
      for (int side : {-1, 1}) {
        const double s = side;
        v.push_back({capsule(-0.62 * s, 0.62, 0.78 * s, -0.78, 0.085), &METAL, 0.08});
        v.push_back({capsule(-0.72 * s, 0.36, -0.36 * s, 0.72, 0.07), &GILT});
        v.push_back({capsule(-0.6 * s, 0.6, -0.82 * s, 0.82, 0.06), &WOOD});
        v.push_back({disc(-0.88 * s, 0.88, 0.09), &GILT});
      }
      break;
    case 2: {   // Multiplayer: three figures hand in hand
      const Ramp* people[3] = {&BLUE, &RED, &GREEN};
      for (int i = 0; i < 3; ++i) {
        const double cx = -0.62 + 0.62 * i;
        v.push_back({disc(cx, -0.5, 0.19), people[i]});
        v.push_back({capsule(cx, -0.16, cx, 0.5, 0.19), people[i]});
        v.push_back({capsule(cx - 0.1, 0.55, cx - 0.12, 0.85, 0.07), people[i]});
        v.push_back({capsule(cx + 0.1, 0.55, cx + 0.12, 0.85, 0.07), people[i]});
      }
      v.push_back({capsule(-0.9, 0.02, 0.9, 0.02, 0.065), &GILT});
      break;
    }
    case 3:   // Editors: a quill over an ink pot
      v.push_back({disc(0.45, 0.62, 0.26), &INK});
      v.push_back({box(0.3, 0.3, 0.6, 0.42), &METAL, 0.06});
      v.push_back({[](double x, double y) {
                     // A vane that swells from the tip to the middle and tapers to the nib.
                     const double ax = 0.75, ay = -0.85, bx = -0.35, by = 0.5;
                     const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
                     const double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / len2, 0.0, 1.0);
                     const double r = 0.24 * std::pow(std::sin(3.14159 * std::min(1.0, t * 1.15)), 0.8);
                     return std::hypot(x - ax - t * dx, y - ay - t * dy) - r;
                   },
                   &FEATHER, 0.12});
      v.push_back({capsule(0.72, -0.82, -0.4, 0.56, 0.025), &ROCK, 0.02});
      v.push_back({capsule(-0.36, 0.52, -0.58, 0.82, 0.045), &METAL, 0.04});
      break;
    case 4:   // History: a scroll with lines of writing
      v.push_back({box(-0.58, -0.5, 0.58, 0.5), &PAPER, 0.06});
      for (double ly : {-0.28, -0.1, 0.08, 0.26})
        v.push_back({capsule(-0.42, ly, ly < 0.2 ? 0.42 : 0.1, ly, 0.028), &INK, 0.01});
      v.push_back({capsule(-0.76, -0.58, 0.76, -0.58, 0.14), &PAPER});
      v.push_back({capsule(-0.76, 0.58, 0.76, 0.58, 0.14), &PAPER});
      for (double ey : {-0.58, 0.58})
        for (double ex : {-0.86, 0.86}) v.push_back({disc(ex, ey, 0.09), &WOOD});
      break;
    case 5:   // Tutorial: an open book in its red binding, a ribbon marking the page
      v.push_back({box(-0.92, -0.44, 0.92, 0.64), &RED, 0.06});
      v.push_back({box(-0.85, -0.5, -0.04, 0.55), &PAPER, 0.1});
      v.push_back({box(0.04, -0.5, 0.85, 0.55), &PAPER, 0.1});
      v.push_back({capsule(0, -0.55, 0, 0.62, 0.06), &WOOD});
      for (double ly : {-0.28, -0.08, 0.12, 0.32}) {
        v.push_back({capsule(-0.7, ly, -0.2, ly, 0.025), &INK, 0.01});
        v.push_back({capsule(0.2, ly, 0.7, ly, 0.025), &INK, 0.01});
      }
      v.push_back({capsule(0.5, -0.5, 0.56, 0.85, 0.05), &RED, 0.04});
      break;
    case 6:   // Exit: an arched door in a stone frame, its ring and its iron bands
      v.push_back({[](double x, double y) {
                     const double arch = std::hypot(x, y + 0.2) - 0.66;
                     return std::min(arch, box(-0.66, -0.2, 0.66, 0.95)(x, y));
                   },
                   &ROCK, 0.12});
      v.push_back({[](double x, double y) {
                     const double arch = std::hypot(x, y + 0.2) - 0.48;
                     return std::min(arch, box(-0.48, -0.2, 0.48, 0.95)(x, y));
                   },
                   &WOOD, 0.05});
      for (double px : {-0.24, 0.0, 0.24}) v.push_back({capsule(px, -0.6, px, 0.95, 0.012), &INK, 0.01});
      for (double by : {-0.1, 0.55}) v.push_back({capsule(-0.46, by, 0.46, by, 0.045), &METAL, 0.04});
      v.push_back({[](double x, double y) { return std::abs(std::hypot(x - 0.28, y - 0.25) - 0.08) - 0.03; }, &GILT,
                   0.03});
      break;
    case 7:   // Settings: a gear with eight teeth round a hub
      v.push_back({[](double x, double y) {
                     const double r = std::hypot(x, y);
                     double d = r - 0.58;
                     for (int k = 0; k < 8; ++k) {
                       const double a = k * 3.14159265 / 4, c = std::cos(a), s = std::sin(a);
                       const double u = x * c + y * s, w = -x * s + y * c;
                       d = std::min(d, box(0.4, -0.14, 0.86, 0.14)(u, w));
                     }
                     return std::max(d, 0.2 - r);
                   },
                   &METAL, 0.1});
      break;
    case 8:   // the online lobby: a globe with its lands
      v.push_back({disc(0, 0, 0.82), &BLUE});
      v.push_back({[](double x, double y) {
                     const double d = std::min(std::min(std::hypot(x + 0.3, y + 0.3) - 0.3, std::hypot(x - 0.35, y - 0.2) - 0.28),
                                               std::hypot(x + 0.1, y - 0.5) - 0.18);
                     return std::max(d, std::hypot(x, y) - 0.8);
                   },
                   &GREEN, 0.05});
      break;
    default:   // the About button: the game's keep in gold, as on its logo
      v.push_back({[](double x, double y) {
                     double d = box(-0.7, -0.3, 0.7, 0.85)(x, y);
                     for (int k = 0; k < 4; ++k) d = std::min(d, box(-0.7 + k * 0.42, -0.55, -0.48 + k * 0.42, -0.2)(x, y));
                     return d;
                   },
                   &GILT, 0.08});
      v.push_back({[](double x, double y) { return std::min(box(-0.2, 0.3, 0.2, 0.85)(x, y), std::hypot(x, y - 0.3) - 0.2); },
                   &INK, 0.02});
      break;
  }
  return v;
}

// Draws an emblem into the box, lit; a shadow falls to the lower right on the plate. Lit
// draws it a step brighter (the pressed and pointed-at looks).
void draw_emblem(Picture& p, const Box& b, int emblem, bool lit, int shadow_colour) {
  const std::vector<Part> parts = emblem_parts(emblem);
  const double half = std::min(b.w(), b.h()) / 2.0 - 2;
  if (half < 4) return;
  const double cx = (b.x0 + b.x1 + 1) / 2.0, cy = (b.y0 + b.y1 + 1) / 2.0;
  const double lx = -0.8, ly = -0.7, lz = 1.3, ll = std::sqrt(lx * lx + ly * ly + lz * lz);
  auto to_unit = [&](double x, double y, double& u, double& v) {
    u = (x + 0.5 - cx) / half;
    v = (y + 0.5 - cy) / half;
  };
  // The topmost part under a point, and its relief height there.
  auto top = [&](double u, double v, double& height) -> int {
    for (int i = int(parts.size()) - 1; i >= 0; --i) {
      const double d = parts[size_t(i)].sdf(u, v);
      if (d < 0) {
        const double t = std::min(1.0, -d / parts[size_t(i)].relief);
        height = std::sqrt(1 - (1 - t) * (1 - t)) * parts[size_t(i)].relief;
        return i;
      }
    }
    return -1;
  };
  const int shift = std::max(2, int(half / 12));
  for (int y = b.y0; y <= b.y1; ++y)
    for (int x = b.x0; x <= b.x1; ++x) {
      double u, v, h;
      to_unit(x, y, u, v);
      const int i = top(u, v, h);
      if (i < 0) {
        double su, sv, sh;
        to_unit(x - shift, y - shift, su, sv);
        if (top(su, sv, sh) >= 0) p.set(x, y, shadow_colour);
        continue;
      }
      // The slope of this part's own relief gives the normal.
      const double e = 1.0 / half;
      auto height_of = [&](double a, double c) {
        const double d = parts[size_t(i)].sdf(a, c);
        if (d >= 0) return 0.0;
        const double t = std::min(1.0, -d / parts[size_t(i)].relief);
        return std::sqrt(1 - (1 - t) * (1 - t)) * parts[size_t(i)].relief;
      };
      const double gx = (height_of(u + e, v) - height_of(u - e, v)) / (2 * e);
      const double gy = (height_of(u, v + e) - height_of(u, v - e)) / (2 * e);
      const double nl = std::sqrt(gx * gx + gy * gy + 1);
      const double diffuse = std::max(0.0, (-gx * lx - gy * ly + lz) / (nl * ll));
      // The mirror of the light about the normal, seen from straight above.
      const double reflect_z = 2 * diffuse * (1 / nl) - lz / ll;
      const Ramp& r = *parts[size_t(i)].ramp;
      // A level face stands at the middle of its ramp; slopes toward the light go lighter.
      double bright = 0.08 + 0.72 * diffuse + r.shine * std::pow(std::max(0.0, reflect_z), 12) + (lit ? 0.1 : 0);
      bright = std::clamp(bright, 0.0, 1.0);
      const int n = int(r.index.size());
      p.set(x, y, r.index[size_t(std::min(n - 1, int(bright * n)))]);
    }
}

// A stone plate with its emblem; the pressed look is sunk and lit. The caption's band is
// left plain, and the emblem goes to the largest free part beside it, so that caption and
// picture never meet. Sizes are those of the screen the frames are for.
Picture plate(int w, int h, const main_menu::Box* caption, int emblem, bool pressed) {
  Picture p(w, h, STONE + (pressed ? 9 : 5));
  // Courses of stone.
  const int course_h = std::max(12, h / 12), joint_w = course_h * 7 / 3;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int course = y / course_h;
      const bool joint = y % course_h == 0 || (x + (course % 2) * joint_w / 2) % joint_w == 0;
      if (joint) p.set(x, y, STONE + (pressed ? 4 : 2));
    }
  p.bevel(0, 0, w - 1, h - 1, pressed ? STONE + 1 : STONE + 14, pressed ? STONE + 14 : STONE + 1, 3);
  Box free{4, 4, w - 5, h - 5};
  if (caption) {
    const Box band{std::max(3, caption->x), std::max(3, caption->y), std::min(w - 4, caption->x + caption->w - 1),
                   std::min(h - 4, caption->y + caption->h - 1)};
    p.rect(band.x0, band.y0, band.x1, band.y1, STONE + (pressed ? 3 : 1));
    const Box sides[] = {{free.x0, free.y0, free.x1, band.y0 - 3}, {free.x0, band.y1 + 3, free.x1, free.y1},
                         {free.x0, free.y0, band.x0 - 3, free.y1}, {band.x1 + 3, free.y0, free.x1, free.y1}};
    Box best{0, 0, -1, -1};
    for (const Box& side : sides)
      if (side.w() > 0 && side.h() > 0 && std::min(side.w(), side.h()) > std::min(best.w(), best.h())) best = side;
    free = best;
  }
  draw_emblem(p, free, emblem, pressed, STONE + (pressed ? 5 : 2));
  return p;
}

// The menu's background: night sky over a field, a keep's wall at the left where the
// picture buttons stand, and a dark board on the right for the pages.
Picture background(int w, int h) {
  Picture p(w, h, NIGHT);
  for (int y = 0; y < h; ++y) {
    const int band = (y * 10) / h;
    for (int x = 0; x < w; ++x) p.set(x, y, y < h * 6 / 10 ? SKY + std::min(6, band) : GRASS + std::min(5, band - 6));
  }
  const int wall = w * 53 / 100;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < wall; ++x) {
      const bool joint = y % 16 == 0 || (x + ((y / 16) % 2) * 20) % 40 == 0;
      p.set(x, y, joint ? EARTH + 3 : EARTH + 6 + ((x / 40 + y / 16) % 3));
    }
  const int bx0 = w * 54 / 100, bx1 = w * 97 / 100, by0 = h * 2 / 100, by1 = h * 98 / 100;
  // Below the lowest buttons the board reaches further left, under the rollover help text.
  const int ex0 = w * 495 / 1000, ey0 = h * 837 / 1000;
  p.rect(ex0, ey0, bx0 + 3, by1, NIGHT + 1);
  p.bevel(ex0, ey0, bx0 + 3, by1, STONE + 12, STONE + 1, 3);
  p.rect(bx0, by0, bx1, by1, NIGHT + 1);
  p.bevel(bx0, by0, bx1, by1, STONE + 12, STONE + 1, 3);
  p.rect(bx0, ey0 + 3, bx0 + 2, by1 - 3, NIGHT + 1);
  return p;
}

// A backdrop of the Credits Screen, one of 15: the sky and hills of one hour of a day from
// dawn to night (the sun, then the moon, crossing), with a light board on the right where
// the black credits text rises (300, 131, 500 x 310).
Picture credits_backdrop(int frame) {
  Picture p(800, 600, NIGHT);
  const double t = frame / 14.0;
  const int sky = frame < 11 ? SKY + std::min(9, 2 + frame) : NIGHT + (frame - 11);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      const int hill = 430 + int(40 * std::sin(x / 90.0 + frame * 0.3)) + int(15 * std::sin(x / 23.0));
      p.set(x, y, y < hill ? sky - (y < 200 && sky > SKY ? 1 : 0) : GRASS + std::min(11, (y - hill) / 20 + frame % 3));
    }
  const double cx = 40 + 220 * t, cy = 360 - 300 * std::sin(t * 3.14159);
  for (int y = -26; y <= 26; ++y)
    for (int x = -26; x <= 26; ++x)
      if (x * x + y * y <= 26 * 26) p.set(int(cx) + x, int(cy) + y, frame < 11 ? GOLD : WHITE);
  p.rect(288, 119, 799, 453, EARTH + 13);
  p.bevel(288, 119, 799, 453, STONE + 13, STONE + 2, 4);
  return p;
}

// The hotkey editor's backdrop: a stone wall with two dark boards, one behind the groups
// (95, 72 to 355, 405) and one behind the commands (386, 72 to 746, 479).
Picture options_backdrop() {
  Picture p(800, 600, NIGHT);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      const bool joint = y % 16 == 0 || (x + ((y / 16) % 2) * 20) % 40 == 0;
      p.set(x, y, joint ? EARTH + 2 : EARTH + 5 + ((x / 40 + y / 16) % 3));
    }
  p.rect(85, 62, 365, 415, NIGHT + 1);
  p.bevel(85, 62, 365, 415, STONE + 12, STONE + 1, 3);
  p.rect(376, 62, 756, 489, NIGHT + 1);
  p.bevel(376, 62, 756, 489, STONE + 12, STONE + 1, 3);
  p.rect(382, 505, 795, 612, NIGHT + 1);
  p.bevel(382, 505, 795, 599, STONE + 12, STONE + 1, 3);
  return p;
}

bool credits(const std::string& dir) {
  if (!options_backdrop().write(dir + "/options.pgm")) return false;
  for (int i = 0; i < 15; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/credits_%02d.pgm", i);
    if (!credits_backdrop(i).write(dir + name)) return false;
  }
  return true;
}

// The frames of one screen size: every plate at the size the menu scales its button to,
// its caption band where the menu puts the caption at that size.
bool buttons_at(const std::string& dir, const char* prefix, int screen_w, int screen_h) {
  auto sx = [&](int v) { return int(int64_t(v) * screen_w / 800); };
  auto sy = [&](int v) { return int(int64_t(v) * screen_h / 600); };
  std::vector<Picture> frames;
  for (int i = 0; i < 53; ++i) frames.emplace_back(1, 1, NIGHT);
  for (const Button& b : BUTTONS) {
    const int w = sx(b.w), h = sy(b.h);
    main_menu::Box band;
    const bool captioned = b.caption_x != NO_CAPTION;
    if (captioned) {
      const main_menu::Box c = main_menu::caption_box({b.x, b.y, b.w, b.h}, b.caption_x, b.caption_y);
      band = {sx(c.x) - sx(b.x), sy(c.y) - sy(b.y), sx(c.w), sy(c.h)};
    }
    const main_menu::Box* caption = captioned ? &band : nullptr;
    frames[size_t(b.frame)] = plate(w, h, caption, b.emblem, false);
    if (b.pressed >= 0) frames[size_t(b.pressed)] = plate(w, h, caption, b.emblem, true);
    // The picture button shows the frame after its pressed one under the pointer, and the
    // one after that while it is held there.
    const int hover = (b.pressed >= 0 ? b.pressed : b.frame) + 1;
    frames[size_t(hover)] = plate(w, h, caption, b.emblem, false);
    frames[size_t(hover + 1)] = plate(w, h, caption, b.emblem, true);
  }
  for (size_t i = 0; i < frames.size(); ++i) {
    char name[48];
    std::snprintf(name, sizeof name, "/%s_%02zu.pgm", prefix, i);
    if (!frames[i].write(dir + name)) return false;
  }
  return true;
}

bool buttons(const std::string& dir) {
  return buttons_at(dir, "xmain", 800, 600) && buttons_at(dir, "xmain1024", 1024, 768) &&
         buttons_at(dir, "xmain1280", 1280, 1024);
}

// A logo of the About dialog: a bevelled plaque with an emblem, the keep of the game or
// the crown of its players; the game's form sits on parchment instead of the night board.
Picture logo(bool crown, bool in_game) {
  const int w = 127, h = 92;
  const int ground = in_game ? 11 : NIGHT + 2;
  Picture p(w, h, ground);
  p.bevel(0, 0, w - 1, h - 1, STONE + 13, STONE + 2, 3);
  const int ink = in_game ? NIGHT : GOLD;
  const int shade = in_game ? STONE + 4 : GOLD + 3;
  if (!crown) {
    // A keep: a tower between two lower walls, battlements on each, a gate in the tower.
    auto block = [&](int x0, int y0, int x1, int y1) {
      p.rect(x0, y0, x1, y1, ink);
      for (int x = x0; x + 4 <= x1; x += 8) p.rect(x, y0 - 5, x + 4, y0 - 1, ink);
    };
    block(24, 46, 48, 80);
    block(78, 46, 102, 80);
    block(48, 22, 78, 80);
    p.rect(57, 58, 68, 80, shade);
    p.rect(60, 34, 65, 42, shade);
  } else {
    // A crown: a band with five points, each topped by a jewel.
    p.rect(28, 62, 98, 76, ink);
    for (int i = 0; i < 5; ++i) {
      const int cx = 32 + i * 15 + (i > 2 ? 1 : 0);
      for (int y = 28; y < 62; ++y) {
        const int half = (y - 28) * 7 / 34;
        for (int x = cx - half; x <= cx + half; ++x) p.set(x, y, ink);
      }
      for (int y = -4; y <= 4; ++y)
        for (int x = -4; x <= 4; ++x)
          if (x * x + y * y <= 16) p.set(cx + x, 24 + y, i % 2 ? 14 : 15);
    }
    p.rect(28, 68, 98, 70, shade);
  }
  return p;
}

bool logos(const std::string& dir) {
  for (int in_game = 0; in_game < 2; ++in_game) {
    const std::string n = std::to_string(in_game + 1);
    if (!logo(false, in_game).write(dir + "/logo_keep" + n + ".pgm")) return false;
    if (!logo(true, in_game).write(dir + "/logo_crown" + n + ".pgm")) return false;
  }
  return true;
}

bool backgrounds(const std::string& dir) {
  const int sizes[3][2] = {{800, 600}, {1024, 768}, {1280, 1024}};
  for (const auto& s : sizes)
    if (!background(s[0], s[1]).write(dir + "/back_" + std::to_string(s[0]) + ".pgm")) return false;
  return true;
}

// The in-game dialogs draw no fill of their own, so their board is the whole backing: the
// Main Menu's dark board with its stone frame, opaque everywhere so the map never shows
// through, and a faint inner line that keeps the frame apart from the controls.
Picture dialog_board(int w, int h) {
  Picture p(w, h, NIGHT + 1);
  p.bevel(0, 0, w - 1, h - 1, STONE + 12, STONE + 1, 3);
  p.bevel(5, 5, w - 6, h - 6, NIGHT + 3, NIGHT + 3, 1);
  return p;
}

bool dialogs(const std::string& dir) {
  struct Size {
    const char* name;
    int w, h;
  };
  constexpr Size sizes[] = {{"dlg_men", 316, 326}, {"dlg_gam", 724, 506}, {"dlg_dip", 799, 529},
                            {"dlg_cha1", 595, 548}, {"dlg_cha2", 595, 629}};
  for (const Size& s : sizes)
    if (!dialog_board(s.w, s.h).write(dir + "/" + s.name + ".pgm")) return false;
  return true;
}


// ---- the campaign -------------------------------------------------------------------------
// The land of our campaign, seen from above: grass, a river from the north with its ford,
// and the hill in the south-east, on a parchment frame. Also the ground of the scenes.
Picture campaign_land(bool framed) {
  Picture p(800, 600, EARTH + 12);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      const int river = 400 + int(30 * std::sin(y / 70.0));
      const bool water = std::abs(x - river) < 16 + (y > 280 && y < 320 ? -10 : 0);
      const double hill = std::hypot(x - 610.0, y - 400.0);
      int c = GRASS + 3 + ((x / 37 + y / 29) % 3);
      if (hill < 120) c = GRASS + 6 + int((120 - hill) / 30);
      if (water) c = y > 280 && y < 320 ? SKY + 12 : SKY + 5;
      p.set(x, y, c);
    }
  if (framed) {
    p.bevel(0, 0, 799, 599, STONE + 13, STONE + 2, 8);
    p.rect(8, 540, 791, 591, NIGHT + 1);
  }
  return p;
}

// A shield with a number of bars, the button of a campaign or a mission: `look` 0 normal,
// 1 pressed or done (darker, with a gold rim), 2 lit.
Picture emblem_button(int w, int h, int bars, int look) {
  Picture p(w, h, look == 1 ? STONE + 4 : look == 2 ? STONE + 12 : STONE + 8);
  p.bevel(0, 0, w - 1, h - 1, look == 1 ? GOLD : STONE + 14, look == 1 ? GOLD + 3 : STONE + 2, 4);
  const int cx = w / 2, top = 12, bottom = h - 12, half = w / 3;
  for (int y = top; y <= bottom; ++y) {
    const int wy = y < (top + bottom) / 2 ? half : half * (bottom - y) / std::max(1, (bottom - top) / 2);
    for (int x = cx - wy; x <= cx + wy; ++x) p.set(x, y, look == 1 ? RED.index[2] : BLUE.index[3]);
  }
  for (int b = 0; b < bars; ++b) p.rect(cx - half / 2, top + 14 + b * 14, cx + half / 2, top + 20 + b * 14, GOLD);
  return p;
}

bool campaign(const std::string& dir) {
  auto put = [&](const Picture& pic, const char* name) { return pic.write(dir + "/" + name + ".pgm"); };
  char name[64];
  bool ok = put(campaign_land(true), "xcam_00");
  for (int look = 0; look < 3 && ok; ++look) {
    std::snprintf(name, sizeof name, "xcam_%02d", 1 + look);
    ok = put(emblem_button(180, 120, 1, look), name);
  }
  ok = ok && put(Picture(1, 1, WHITE), "xcam_04");
  ok = ok && put(campaign_land(true), "xcam1_00");
  for (int i = 0; i < 3 && ok; ++i) {
    for (int look = 0; look < 3 && ok; ++look) {
      std::snprintf(name, sizeof name, "xcam1_%02d", 1 + 4 * i + look);
      ok = put(emblem_button(140, 100, i + 1, look), name);
    }
    std::snprintf(name, sizeof name, "xcam1_%02d", 4 + 4 * i);
    ok = ok && put(Picture(1, 1, WHITE), name);
  }
  ok = ok && put(campaign_land(false), "xbackgrd1");
  // Each scene's picture: its scenario's emblem on a board, lit for an end scene.
  for (int s = 1; s <= 3 && ok; ++s)
    for (int end = 0; end < 2 && ok; ++end) {
      Picture pic(260, 180, NIGHT + 2);
      pic.bevel(0, 0, 259, 179, STONE + 13, STONE + 2, 4);
      const Picture e = emblem_button(140, 100, s, end ? 1 : 0);
      for (int y = 0; y < e.h; ++y)
        for (int x = 0; x < e.w; ++x) pic.set(60 + x, 40 + y, e.px[size_t(y * e.w + x)]);
      std::snprintf(name, sizeof name, "xc1s%d_%s", s, end ? "end" : "beg");
      ok = put(pic, name);
    }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: gen-menu-art buttons|backgrounds|credits|logos|dialogs|campaign OUT_DIR\n");
    return 2;
  }
  const std::string what = argv[1];
  bool ok = false;
  if (what == "buttons") ok = buttons(argv[2]);
  else if (what == "backgrounds") ok = backgrounds(argv[2]);
  else if (what == "logos") ok = logos(argv[2]);
  else if (what == "credits") ok = credits(argv[2]);
  else if (what == "dialogs") ok = dialogs(argv[2]);
  else if (what == "campaign") ok = campaign(argv[2]);
  else {
    std::fprintf(stderr, "gen-menu-art: unknown picture set '%s'\n", argv[1]);
    return 2;
  }
  if (!ok) {
    std::fprintf(stderr, "gen-menu-art: cannot write into %s\n", argv[2]);
    return 1;
  }
  return 0;
}
