// gen-launcher-skin DIR: draws the launcher's skin into DIR: the window background
// product.bmp (24-bit, 500 x 460) with its outline product.rgn (rounded corners, one
// rectangle per band of rows), the title bars active.tga and inactive.tga, the title
// buttons close.tga and minimize.tga (their key colour at pixel (0, 1)), the three button
// states unselect.tga, pressed.tga and focused.tga (32-bit with alpha) and the program icon.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/core/bitmap_file.h"
#include "launcher/clt_codecs.h"
#include "launcher/clt_stream.h"
#include "platform/files.h"

namespace {

constexpr int WIDTH = 500, HEIGHT = 460, CORNER = 14;
constexpr std::uint8_t KEY[4] = {255, 0, 255, 255};  // blue, green, red, alpha: magenta

// How far row y of the window lies in from each side for the rounded corners.
int inset(int y) {
  const int from_edge = std::min(y, HEIGHT - 1 - y);
  if (from_edge >= CORNER) return 0;
  const double dy = CORNER - from_edge - 0.5;
  return static_cast<int>(std::lround(CORNER - std::sqrt(double(CORNER) * CORNER - dy * dy)));
}

void put32(std::vector<std::uint8_t>& out, std::int32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(std::uint32_t(v) >> (8 * i)));
}

bool write_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

bool write_tga(const std::string& path, CltImage& image) {
  return clt_FindCodec(CLSID_CltTgaCodec)->Write(CLSID_CltFileStream, image, path.c_str());
}

std::uint8_t mix(int a, int b, double t) { return static_cast<std::uint8_t>(std::clamp(a + (b - a) * t, 0.0, 255.0)); }

bool background(const std::string& dir) {
  std::vector<std::uint8_t> bgr(std::size_t(WIDTH) * HEIGHT * 3);
  for (int y = 0; y < HEIGHT; ++y)
    for (int x = 0; x < WIDTH; ++x) {
      std::uint8_t* p = &bgr[(std::size_t(y) * WIDTH + x) * 3];
      const int in = inset(y);
      if (x < in || x >= WIDTH - in) {
        p[0] = p[1] = p[2] = 0;  // outside the outline
        continue;
      }
      const double t = double(y) / HEIGHT, glow = std::exp(-std::pow((x - WIDTH / 2.0) / 180.0, 2));
      p[0] = mix(60, 24, t);                          // blue
      p[1] = mix(38, 16, t);                          // green
      p[2] = mix(22 + int(40 * glow), 10, t);         // red
      if (y >= 30 && y < 34) p[0] = p[1] = p[2] = 90;  // a rule under the title bar
    }
  return write_bytes(dir + "/product.bmp", bmp24_file(WIDTH, HEIGHT, bgr.data(), WIDTH * 3));
}

bool region(const std::string& dir) {
  std::vector<std::int32_t> rects;  // left, top, right, bottom per band
  for (int y = 0; y < HEIGHT;) {
    int end = y + 1;
    while (end < HEIGHT && inset(end) == inset(y)) ++end;
    for (std::int32_t v : {inset(y), y, WIDTH - inset(y), end}) rects.push_back(v);
    y = end;
  }
  const auto count = static_cast<std::int32_t>(rects.size() / 4);
  std::vector<std::uint8_t> out;
  for (std::int32_t v : {32, 1, count, count * 16, 0, 0, WIDTH, HEIGHT}) put32(out, v);
  for (std::int32_t v : rects) put32(out, v);
  return write_bytes(dir + "/region.tmp", out) && platform::rename_file(dir + "/region.tmp", dir + "/product.rgn");
}

bool title_bar(const std::string& path, bool active) {
  CltImage image;
  image.Create(*clt_BuiltInFormat(PF_BGR24), WIDTH, 30, 1);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < WIDTH; ++x) {
      const double t = y / 29.0;
      const std::uint8_t v = active ? mix(140, 70, t) : mix(80, 50, t);
      image.m_Format.Pack(image.PixelAddress(x, y), {static_cast<std::uint8_t>(v / 2), static_cast<std::uint8_t>(v * 3 / 4), v, 0});
    }
  return write_tga(path, image);
}

// A 20 x 30 title button on the key colour: a cross for close, a bar for minimise.
bool title_button(const std::string& path, bool close) {
  CltImage image;
  image.Create(*clt_BuiltInFormat(PF_BGRA32), 20, 30, 1);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 20; ++x) {
      std::uint8_t* p = image.PixelAddress(x, y);
      const int cx = x - 10, cy = y - 15;
      const bool mark = close ? (std::abs(std::abs(cx) - std::abs(cy)) <= 1 && std::abs(cx) <= 5 && std::abs(cy) <= 5)
                              : (cy >= 3 && cy <= 5 && std::abs(cx) <= 6);
      const std::uint8_t white[4] = {230, 230, 230, 255};
      std::copy(mark ? white : KEY, (mark ? white : KEY) + 4, p);
    }
  return write_tga(path, image);
}

// A 240 x 60 button state: a rounded plate whose edge fades out through its alpha.
bool button(const std::string& path, int state) {
  CltImage image;
  image.Create(*clt_BuiltInFormat(PF_BGRA32), 240, 60, 1);
  const std::uint8_t tint[3][3] = {{70, 50, 40}, {40, 70, 110}, {90, 80, 60}};  // unselected, pressed, focused (BGR)
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 240; ++x) {
      const double dx = std::max({0.0, 20.0 - x, x - 219.0}), dy = std::max({0.0, 20.0 - y, y - 39.0});
      const double edge = 20.0 - std::sqrt(dx * dx + dy * dy);  // distance inside the plate's rim
      const auto alpha = static_cast<std::uint8_t>(std::clamp(edge * 40.0, 0.0, 255.0));
      const double light = 1.0 - 0.4 * y / 59.0;
      std::uint8_t* p = image.PixelAddress(x, y);
      for (int k = 0; k < 3; ++k) p[k] = static_cast<std::uint8_t>(tint[state][k] * light);
      p[3] = alpha;
    }
  return write_tga(path, image);
}

bool icon(const std::string& path) {
  CltImage image;
  image.Create(*clt_BuiltInFormat(PF_BGRA32), 16, 16, 1);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const bool tower = (x >= 5 && x <= 10 && y >= 4) || (y >= 2 && y <= 4 && (x == 5 || x == 7 || x == 9 || x == 10));
      static const std::uint8_t stone[4] = {60, 110, 200, 255}, clear[4] = {0, 0, 0, 0};
      const std::uint8_t* c = tower ? stone : clear;
      std::copy(c, c + 4, image.PixelAddress(x, y));
    }
  return write_tga(path, image);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gen-launcher-skin DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  platform::create_directories(dir);
  const bool ok = background(dir) && region(dir) && title_bar(dir + "/active.tga", true) &&
                  title_bar(dir + "/inactive.tga", false) && title_button(dir + "/close.tga", true) &&
                  title_button(dir + "/minimize.tga", false) && button(dir + "/unselect.tga", 0) &&
                  button(dir + "/pressed.tga", 1) && button(dir + "/focused.tga", 2) && icon(dir + "/icon.tga");
  if (!ok) std::fprintf(stderr, "gen-launcher-skin: the skin could not be written to %s\n", dir.c_str());
  return ok ? 0 : 1;
}
