// gen-menu-art: draws the front door's pictures in the main palette's colours, one 8-bit
// PGM per frame (grey value = palette index, 0 transparent); the default-data build
// encodes them into shapes with "skarn-tool shape encode".
//
//   gen-menu-art buttons OUT_DIR       xmain_00.pgm .. xmain_52.pgm: the Main Menu's
//                                      picture buttons, each normal frame followed by its
//                                      pressed one at the frame numbers the menu uses,
//                                      then its frames under the pointer (free, held);
//                                      unused frames are one pixel.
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
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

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

// The main buttons: normal frame, pressed frame, width, height (as the menu places them),
// and the place of the caption the menu prints over it (120 x 25, relative to the button;
// none for the first).
struct Button {
  int frame, pressed, w, h, emblem, caption_x, caption_y;
};
constexpr int CAPTION_W = 120, CAPTION_H = 25, NO_CAPTION = -1000;
constexpr Button BUTTONS[] = {
    {49, 50, 142, 61, 0, NO_CAPTION, NO_CAPTION}, {34, 35, 138, 80, 1, 32, 90},   {14, 15, 177, 147, 2, 23, 44},
    {26, 27, 214, 74, 3, 93, 33},                 {30, 31, 174, 153, 4, 32, 54},  {22, 23, 100, 124, 5, -41, -21},
    {46, -1, 93, 50, 6, 25, 15},                  {10, 11, 141, 169, 7, 25, 124}, {18, 19, 185, 90, 8, -35, 16},
};

struct Box {
  int x0, y0, x1, y1;  // inclusive
  int w() const { return x1 - x0 + 1; }
  int h() const { return y1 - y0 + 1; }
};

// A stone plate with a coloured emblem; the pressed look is sunk and lit. Where the caption
// lies on the plate a plain dark band is left for it, and the emblem goes to the largest
// free part beside the band, so that caption and picture never meet.
Picture plate(const Button& b, bool pressed) {
  const int w = b.w, h = b.h, emblem = b.emblem;
  Picture p(w, h, STONE + (pressed ? 9 : 5));
  // Courses of stone.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int course = y / 12;
      const bool joint = y % 12 == 0 || (x + (course % 2) * 14) % 28 == 0;
      if (joint) p.set(x, y, STONE + (pressed ? 4 : 2));
    }
  p.bevel(0, 0, w - 1, h - 1, pressed ? STONE + 1 : STONE + 14, pressed ? STONE + 14 : STONE + 1, 3);
  Box free{3, 3, w - 4, h - 4};
  const Box band{std::max(3, b.caption_x), std::max(3, b.caption_y), std::min(w - 4, b.caption_x + CAPTION_W - 1),
                 std::min(h - 4, b.caption_y + CAPTION_H - 1)};
  if (band.x0 <= band.x1 && band.y0 <= band.y1) {
    p.rect(band.x0, band.y0, band.x1, band.y1, STONE + (pressed ? 3 : 1));
    const Box sides[] = {{free.x0, free.y0, free.x1, band.y0 - 3}, {free.x0, band.y1 + 3, free.x1, free.y1},
                         {free.x0, free.y0, band.x0 - 3, free.y1}, {band.x1 + 3, free.y0, free.x1, free.y1}};
    Box best{0, 0, -1, -1};
    for (const Box& side : sides)
      if (side.w() > 0 && side.h() > 0 && std::min(side.w(), side.h()) > std::min(best.w(), best.h())) best = side;
    free = best;
  }
  // The emblem: a shield-like disc in the button's own colour.
  const int colours[] = {GOLD, SKY + 10, 48 + 10, GRASS + 8, EARTH + 12, 112 + 10, 128 + 8, 80 + 12, 96 + 10};
  const double cx = (free.x0 + free.x1 + 1) / 2.0, cy = (free.y0 + free.y1 + 1) / 2.0;
  const double r = std::min(std::min(w, h) / 4.0, std::min(free.w(), free.h()) / 2.0 - 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
      if (d <= r) p.set(x, y, colours[emblem % 9] + (pressed ? 2 : 0));
      else if (d <= r + 2) p.set(x, y, pressed ? WHITE : STONE);
    }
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

bool buttons(const std::string& dir) {
  std::vector<Picture> frames;
  for (int i = 0; i < 53; ++i) frames.emplace_back(1, 1, NIGHT);
  for (const Button& b : BUTTONS) {
    frames[size_t(b.frame)] = plate(b, false);
    if (b.pressed >= 0) frames[size_t(b.pressed)] = plate(b, true);
    // The picture button shows the frame after its pressed one under the pointer, and the
    // one after that while it is held there.
    const int hover = (b.pressed >= 0 ? b.pressed : b.frame) + 1;
    frames[size_t(hover)] = plate(b, false);
    frames[size_t(hover + 1)] = plate(b, true);
  }
  for (size_t i = 0; i < frames.size(); ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/xmain_%02zu.pgm", i);
    if (!frames[i].write(dir + name)) return false;
  }
  return true;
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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: gen-menu-art buttons|backgrounds|credits|logos|dialogs OUT_DIR\n");
    return 2;
  }
  const std::string what = argv[1];
  bool ok = false;
  if (what == "buttons") ok = buttons(argv[2]);
  else if (what == "backgrounds") ok = backgrounds(argv[2]);
  else if (what == "logos") ok = logos(argv[2]);
  else if (what == "credits") ok = credits(argv[2]);
  else if (what == "dialogs") ok = dialogs(argv[2]);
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
