// gen-art: draws the game's own pointer pictures from simple geometry in the main palette's
// colours, one 8-bit PGM (grey value = palette index) per cursor frame; the default-data
// build encodes them into the cursor shape with "skarn-tool shape encode".
//
//   gen-art cursors OUT_DIR      writes OUT_DIR/cursor_00.pgm .. cursor_18.pgm
//
// Frames: 0 arrow, 1 sword, 2 hammer, 3 pick, 4 move cross, 5 flag, 6 help, 7 heal cross,
// 8 target, 9 hand, 10 forbidden, 11 house, 12 gear, 13 magnifier, 14 enter house, 15 coin,
// 16 full house, 17 star, 18 hourglass. Their hot spots are listed with the build rule.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

// Palette indices (data-src/palette/palette.txt).
constexpr int CLEAR = 0;
constexpr int OUTLINE = 161;  // near black from the grey ramp (0 is transparent in cells)
constexpr int WHITE = 255;
constexpr int LIGHT = 186;
constexpr int MID = 176;
constexpr int GOLD = 10;
constexpr int PARCHMENT = 11;
constexpr int BLUE = 12;
constexpr int HIGHLIGHT = 13;
constexpr int RED = 14;
constexpr int GREEN = 15;
constexpr int WOOD = 197;

constexpr int SIZE = 32;

struct Canvas {
  int px[SIZE][SIZE] = {};
  void set(int x, int y, int c) {
    if (x >= 0 && y >= 0 && x < SIZE && y < SIZE) px[y][x] = c;
  }
  void rect(int x0, int y0, int x1, int y1, int c) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) set(x, y, c);
  }
  // Even-odd scanline fill through pixel centres.
  void polygon(const std::vector<std::pair<double, double>>& pts, int c) {
    for (int y = 0; y < SIZE; ++y) {
      const double sy = y + 0.5;
      std::vector<double> xs;
      for (size_t i = 0; i < pts.size(); ++i) {
        auto [x0, y0] = pts[i];
        auto [x1, y1] = pts[(i + 1) % pts.size()];
        if ((y0 <= sy && y1 > sy) || (y1 <= sy && y0 > sy)) xs.push_back(x0 + (sy - y0) * (x1 - x0) / (y1 - y0));
      }
      std::sort(xs.begin(), xs.end());
      for (size_t i = 0; i + 1 < xs.size(); i += 2)
        for (int x = 0; x < SIZE; ++x)
          if (x + 0.5 >= xs[i] && x + 0.5 < xs[i + 1]) set(x, y, c);
    }
  }
  void disc(double cx, double cy, double r, int c) {
    for (int y = 0; y < SIZE; ++y)
      for (int x = 0; x < SIZE; ++x)
        if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= r) set(x, y, c);
  }
  void ring(double cx, double cy, double r0, double r1, int c) {
    for (int y = 0; y < SIZE; ++y)
      for (int x = 0; x < SIZE; ++x) {
        const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
        if (d >= r0 && d <= r1) set(x, y, c);
      }
  }
  // A line of the given half width between two points.
  void line(double x0, double y0, double x1, double y1, double half, int c) {
    const double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
    for (int y = 0; y < SIZE; ++y)
      for (int x = 0; x < SIZE; ++x) {
        const double px_ = x + 0.5, py = y + 0.5;
        double t = len2 > 0 ? ((px_ - x0) * dx + (py - y0) * dy) / len2 : 0;
        t = t < 0 ? 0 : t > 1 ? 1 : t;
        if (std::hypot(px_ - (x0 + t * dx), py - (y0 + t * dy)) <= half) set(x, y, c);
      }
  }
  // Every clear pixel next to a drawn one (eight neighbours) becomes the outline colour.
  void outline() {
    int copy[SIZE][SIZE];
    for (int y = 0; y < SIZE; ++y)
      for (int x = 0; x < SIZE; ++x) copy[y][x] = px[y][x];
    for (int y = 0; y < SIZE; ++y)
      for (int x = 0; x < SIZE; ++x) {
        if (copy[y][x] != CLEAR) continue;
        bool near = false;
        for (int dy = -1; dy <= 1 && !near; ++dy)
          for (int dx = -1; dx <= 1 && !near; ++dx) {
            const int nx = x + dx, ny = y + dy;
            near = nx >= 0 && ny >= 0 && nx < SIZE && ny < SIZE && copy[ny][nx] != CLEAR && copy[ny][nx] != OUTLINE;
          }
        if (near) px[y][x] = OUTLINE;
      }
  }
};

void arrow(Canvas& c, double s = 1.0, int fill = WHITE) {
  c.polygon({{1, 1}, {1, 1 + 19 * s}, {1 + 5 * s, 1 + 14.5 * s}, {1 + 8.5 * s, 1 + 22 * s}, {1 + 11.5 * s, 1 + 20.5 * s},
             {1 + 8 * s, 1 + 13.5 * s}, {1 + 14 * s, 1 + 13.5 * s}},
            fill);
}

void house(Canvas& c, int wall, int roof) {
  c.polygon({{4, 14}, {16, 3}, {28, 14}}, roof);
  c.rect(7, 14, 25, 27, wall);
  c.rect(14, 19, 18, 27, WOOD);
}

Canvas draw(int frame) {
  Canvas c;
  switch (frame) {
    case 0: arrow(c); break;
    case 1:  // sword, tip at the top left
      c.line(2, 2, 20, 20, 1.6, LIGHT);
      c.line(2, 2, 20, 20, 0.6, WHITE);
      c.line(16, 24, 24, 16, 1.5, GOLD);
      c.line(21, 21, 27, 27, 1.5, WOOD);
      c.disc(28, 28, 2, GOLD);
      break;
    case 2:  // hammer
      c.line(9, 9, 26, 26, 1.6, WOOD);
      c.polygon({{2, 9}, {9, 2}, {16, 9}, {9, 16}}, MID);
      c.polygon({{4, 9}, {9, 4}, {11, 6}, {6, 11}}, LIGHT);
      break;
    case 3:  // pick
      c.line(8, 8, 26, 26, 1.5, WOOD);
      c.line(2, 12, 8, 8, 1.4, MID);
      c.line(8, 8, 12, 2, 1.4, MID);
      c.line(2, 13, 3, 11, 0.8, LIGHT);
      break;
    case 4:  // move: four arrows
      c.rect(14, 6, 17, 25, WHITE);
      c.rect(6, 14, 25, 17, WHITE);
      c.polygon({{15.5, 1}, {21, 7}, {10, 7}}, WHITE);
      c.polygon({{15.5, 31}, {21, 25}, {10, 25}}, WHITE);
      c.polygon({{1, 15.5}, {7, 10}, {7, 21}}, WHITE);
      c.polygon({{31, 15.5}, {25, 10}, {25, 21}}, WHITE);
      break;
    case 5:  // flag, the pole's foot on the spot
      c.rect(3, 2, 4, 29, WOOD);
      c.polygon({{5, 3}, {25, 8}, {5, 14}}, RED);
      c.disc(4, 29, 2, GOLD);
      break;
    case 6:  // help: arrow and question mark
      arrow(c, 0.8);
      c.ring(22, 9, 3.5, 6, BLUE);
      c.rect(15, 9, 21, 16, CLEAR);
      c.rect(20, 14, 23, 19, BLUE);
      c.rect(20, 22, 23, 25, BLUE);
      break;
    case 7:  // heal: green cross
      c.rect(12, 4, 19, 27, GREEN);
      c.rect(4, 12, 27, 19, GREEN);
      c.rect(14, 6, 17, 25, WHITE);
      c.rect(6, 14, 25, 17, WHITE);
      break;
    case 8:  // target
      c.ring(15.5, 15.5, 9, 11, RED);
      c.rect(15, 1, 16, 12, RED);
      c.rect(15, 19, 16, 30, RED);
      c.rect(1, 15, 12, 16, RED);
      c.rect(19, 15, 30, 16, RED);
      break;
    case 9:  // hand
      c.rect(8, 14, 24, 27, PARCHMENT);
      for (int f = 0; f < 4; ++f) c.rect(8 + 4 * f, 4 + (f == 0 || f == 3 ? 3 : 0), 11 + 4 * f - 1, 14, PARCHMENT);
      c.polygon({{8, 22}, {2, 14}, {4, 12}, {10, 17}}, PARCHMENT);
      break;
    case 10:  // forbidden
      c.ring(15.5, 15.5, 9, 13, RED);
      c.line(7, 7, 24, 24, 2, RED);
      break;
    case 11: house(c, PARCHMENT, RED); break;
    case 12:  // gear
      for (int k = 0; k < 8; ++k) {
        const double a = k * 3.14159265358979 / 4;
        c.line(15.5, 15.5, 15.5 + 13 * std::cos(a), 15.5 + 13 * std::sin(a), 2.2, MID);
      }
      c.disc(15.5, 15.5, 9.5, MID);
      c.disc(15.5, 15.5, 4, CLEAR);
      break;
    case 13:  // magnifier, the lens centre on the spot
      c.line(18, 18, 28, 28, 2, WOOD);
      c.ring(12, 12, 7, 10, MID);
      c.disc(12, 12, 7, HIGHLIGHT);
      break;
    case 14:  // enter: house with a down arrow
      house(c, PARCHMENT, BLUE);
      c.rect(15, 0, 17, 8, GREEN);
      c.polygon({{11, 7}, {21, 7}, {16, 12}}, GREEN);
      break;
    case 15:  // coin
      c.disc(15.5, 15.5, 12, GOLD);
      c.ring(15.5, 15.5, 8, 9.5, HIGHLIGHT);
      break;
    case 16:  // full house
      house(c, PARCHMENT, MID);
      c.line(9, 16, 23, 26, 1.5, RED);
      c.line(23, 16, 9, 26, 1.5, RED);
      break;
    case 17: {  // star
      std::vector<std::pair<double, double>> pts;
      for (int k = 0; k < 10; ++k) {
        const double a = -3.14159265358979 / 2 + k * 3.14159265358979 / 5;
        const double r = k % 2 ? 5.5 : 14;
        pts.push_back({15.5 + r * std::cos(a), 16.5 + r * std::sin(a)});
      }
      c.polygon(pts, GOLD);
      break;
    }
    case 18:  // hourglass (wait)
      c.rect(6, 2, 25, 4, WOOD);
      c.rect(6, 27, 25, 29, WOOD);
      c.polygon({{8, 5}, {23, 5}, {17, 15.5}, {23, 26}, {8, 26}, {14, 15.5}}, PARCHMENT);
      c.polygon({{11, 9}, {20, 9}, {16.5, 14}, {14.5, 14}}, GOLD);
      c.polygon({{15, 20}, {16, 20}, {21, 25}, {10, 25}}, GOLD);
      break;
  }
  c.outline();
  return c;
}

bool write_pgm(const std::string& path, const Canvas& c) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::fprintf(f, "P5\n%d %d\n255\n", SIZE, SIZE);
  bool ok = true;
  for (int y = 0; y < SIZE; ++y)
    for (int x = 0; x < SIZE; ++x) ok = ok && std::fputc(c.px[y][x], f) != EOF;
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || std::string(argv[1]) != "cursors") {
    std::fprintf(stderr, "usage: gen-art cursors OUT_DIR\n");
    return 2;
  }
  for (int frame = 0; frame < 19; ++frame) {
    char name[32];
    std::snprintf(name, sizeof name, "/cursor_%02d.pgm", frame);
    if (!write_pgm(argv[2] + std::string(name), draw(frame))) {
      std::fprintf(stderr, "gen-art: cannot write %s%s\n", argv[2], name);
      return 1;
    }
  }
  return 0;
}
