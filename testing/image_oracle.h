// Pictures read back by an independent reader (Pillow), for tests of the pictures the
// program writes: the mode, the size, every pixel and the colour table as Pillow sees them.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

struct Read_Picture {
  std::string mode;          // Pillow's mode: "P" for a picture with a colour table
  int width = 0, height = 0;
  std::vector<int> pixels;   // row by row from the top: colour indices for "P"
  std::vector<int> palette;  // red, green, blue of each entry for "P", empty otherwise
  // The colour of pixel (x, y) through the colour table, as "r,g,b".
  std::string rgb(int x, int y) const;
};

// The Python interpreter that has Pillow.
std::string python();

// Reads the picture file at a native path. False, with Pillow's complaint in error, when
// the file is not a picture Pillow reads.
bool read_picture(const std::string& path, Read_Picture& out, std::string* error = nullptr);

}  // namespace testing_support
