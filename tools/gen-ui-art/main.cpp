// gen-ui-art: draws the pictures of the interface controls in the main palette's colours,
// one 8-bit PGM (grey value = palette index, 0 transparent) per frame; the default-data
// build encodes them into shapes with "skarn-tool shape encode".
//
//   gen-ui-art controls OUT_DIR   control_00.pgm .. control_15.pgm: check box off, on;
//                                 radio button off, on; scroll-bar first arrow, second
//                                 arrow, thumb; drop-down arrow. Each picture is followed
//                                 by its pressed image.
//   gen-ui-art buttons OUT_DIR    button_00.pgm .. button_03.pgm: a wide plate and a
//                                 round plate, each followed by its pressed image.
//   gen-ui-art game OUT_DIR STAGE  the Game Screen's pictures (game_art.cpp) and
//                                 OUT_DIR/encode.txt, which encodes them into STAGE.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "game_art.h"
#include "picture.h"

namespace {

using namespace ui_art;

// A raised (or, pressed, sunken) square plate with a shaded face.
Picture plate(int size, bool pressed) {
  Picture p(size, size);
  p.rect(0, 0, size - 1, size - 1, pressed ? DARK : MID);
  p.frame(0, 0, size - 1, size - 1, OUTLINE, OUTLINE);
  p.frame(1, 1, size - 2, size - 2, pressed ? OUTLINE : LIGHT, pressed ? LIGHT : DARK);
  return p;
}

Picture check_box(bool on, bool pressed) {
  Picture p = plate(16, pressed);
  if (on) {
    const int d = pressed ? 1 : 0;
    for (int i = 0; i < 4; ++i) {
      p.set(4 + i + d, 7 + i - d, GOLD);
      p.set(4 + i + d, 8 + i - d, GOLD);
    }
    for (int i = 0; i < 6; ++i) {
      p.set(8 + i + d, 9 - i - d, GOLD);
      p.set(8 + i + d, 10 - i - d, GOLD);
    }
  }
  return p;
}

Picture radio(bool on, bool pressed) {
  Picture p(16, 16);
  p.disc(8, 8, 7.6, OUTLINE);
  p.disc(8, 8, 6.5, pressed ? DARK : LIGHT);
  p.disc(8.6, 8.6, 5.5, pressed ? DARK : MID);
  if (on) p.disc(pressed ? 9 : 8, pressed ? 7 : 8, 3.0, GOLD);
  return p;
}

Picture arrow_plate(int dir, bool pressed) {
  Picture p = plate(14, pressed);
  p.arrow(pressed ? 2 : 1, pressed ? 0 : 1, 12, dir, pressed ? HIGHLIGHT : WHITE);
  return p;
}

Picture thumb(bool pressed) {
  Picture p = plate(14, pressed);
  for (int y = 4; y <= 9; y += 2) p.rect(4, y, 9, y, pressed ? LIGHT : DARK);
  return p;
}

Picture wide_plate(bool pressed) {
  Picture p(96, 28);
  p.rect(0, 0, 95, 27, pressed ? STONE : STONE_LIGHT);
  p.frame(0, 0, 95, 27, OUTLINE, OUTLINE);
  p.frame(1, 1, 94, 26, pressed ? OUTLINE : WHITE, pressed ? LIGHT : OUTLINE);
  p.frame(2, 2, 93, 25, pressed ? DARK : LIGHT, pressed ? LIGHT : DARK);
  return p;
}

Picture round_plate(bool pressed) {
  Picture p(28, 28);
  p.disc(14, 14, 13.6, OUTLINE);
  p.disc(13.4, 13.4, 12.2, pressed ? DARK : WHITE);
  p.disc(14.4, 14.4, 11.4, pressed ? STONE : STONE_LIGHT);
  p.disc(pressed ? 15 : 14, pressed ? 13 : 14, 4.0, GOLD);
  return p;
}

int write_all(const std::string& dir, const std::string& stem, const std::vector<Picture>& pictures) {
  for (size_t i = 0; i < pictures.size(); ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "%s_%02zu.pgm", stem.c_str(), i);
    if (!pictures[i].write(dir + "/" + name)) {
      std::fprintf(stderr, "gen-ui-art: cannot write %s/%s\n", dir.c_str(), name);
      return 1;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "game") return ui_art::write_game_art(argv[2], argv[3]);
  if (argc != 3) {
    std::fprintf(stderr, "usage: gen-ui-art controls|buttons OUT_DIR | game OUT_DIR STAGE\n");
    return 2;
  }
  const std::string what = argv[1], dir = argv[2];
  if (what == "controls") {
    std::vector<Picture> v;
    for (bool on : {false, true})
      for (bool pressed : {false, true}) v.push_back(check_box(on, pressed));
    for (bool on : {false, true})
      for (bool pressed : {false, true}) v.push_back(radio(on, pressed));
    for (int dir_code : {0, 1})
      for (bool pressed : {false, true}) v.push_back(arrow_plate(dir_code, pressed));
    for (bool pressed : {false, true}) v.push_back(thumb(pressed));
    for (bool pressed : {false, true}) v.push_back(arrow_plate(1, pressed));
    return write_all(dir, "control", v);
  }
  if (what == "buttons") {
    std::vector<Picture> v{wide_plate(false), wide_plate(true), round_plate(false), round_plate(true)};
    return write_all(dir, "button", v);
  }
  std::fprintf(stderr, "gen-ui-art: unknown picture set '%s'\n", what.c_str());
  return 2;
}
