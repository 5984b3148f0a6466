// Screen information files (".sin"): the text that gives a screen or dialog its
// backgrounds by screen width, palette, cursor, shading, control shape, popup look, fill
// and bevel colours and text colours. Read by one whitespace-token scan, so a group may
// run over several lines; every group begins with a label word that is skipped.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

struct sin_background_group {
  std::string name = "none";
  std::string second_name = "none";
  int32_t id = -1;
  int32_t second_id = -1;
};

struct sin_rgb {
  int32_t red = 0, green = 0, blue = 0;
};

// Every field with the value it keeps when the file ends before it.
struct screen_info {
  std::array<sin_background_group, 3> backgrounds;   // < 1024, 1024-1279, >= 1280 wide
  std::string palette_name = "none";
  int32_t palette_id = -1;
  std::string cursor_name = "none";
  int32_t cursor_id = -1;
  int32_t shade_level = 0;
  std::string control_shape_name = "none";
  int32_t control_shape_id = -1;
  std::string popup_name;
  int32_t popup_id = -1;
  int32_t placement = 0;           // 0 corner, 1 centred, 2 tiled
  int32_t colour = 0;              // palette index of the panel colour and fills
  std::array<int32_t, 6> bevel{};  // top/right outer to inner, bottom/left outer to inner
  sin_rgb text{255, 255, 255}, text_shadow{}, highlight{255, 255, 0}, highlight_shadow{},
      selected{255, 255, 255}, selected_shadow{};
};

// The scan over `size` bytes (a zero byte ends the text). Returns the number of tokens
// read (0 to 65, labels counted); 0 means the scan failed at its start and nothing
// of the text applies. Names longer than 259 characters are cut.
int parse_screen_info(const char* text, size_t size, screen_info& out);

// True for the word "none" in any letter case (no picture).
bool sin_is_none(const std::string& name);
// A name with a dot is used as it stands; otherwise `extension` (".shp", ".pal") is added.
std::string sin_file_name(const std::string& name, const char* extension);
