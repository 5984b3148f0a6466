// Runs Pillow in a second process and reads its plain-text report of the picture.
#include "testing/image_oracle.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "testing/temp_dir.h"

namespace testing_support {

// The system interpreter wins when its file can be opened; otherwise the shell finds python3
// through PATH.
std::string python() { return std::ifstream("/usr/bin/python3").good() ? "/usr/bin/python3" : "python3"; }

std::string Read_Picture::rgb(int x, int y) const {
  // Works only for pictures with a colour table: with an empty palette the lookup throws. Index 5
  // reads entries 15, 16 and 17.
  const int v = pixels.at(static_cast<std::size_t>(y) * width + x);
  return std::to_string(palette.at(3 * v)) + "," + std::to_string(palette.at(3 * v + 1)) + "," +
         std::to_string(palette.at(3 * v + 2));
}

bool read_picture(const std::string& path, Read_Picture& out, std::string* error) {
  Temp_Dir dir;
  const std::string report = dir.str() + "/picture.txt", complaint = dir.str() + "/error.txt";
  const std::string cmd = python() +
                          " -c \"import sys; from PIL import Image; im=Image.open(sys.argv[1]); "
                          "p=im.getpalette() if im.mode == 'P' else []; "
                          "print(im.mode, im.size[0], im.size[1], len(p[:768])); "
                          "print(' '.join(str(v) for v in im.getdata())); "
                          "print(' '.join(str(v) for v in p[:768]))\" '" +
                          path + "' > " + report + " 2> " + complaint;
  // A Python exception ends the script with a nonzero status and its traceback in the complaint
  // file. The caller's picture is still untouched at this point.
  if (std::system(cmd.c_str()) != 0) {
    if (error) {
      std::ifstream in(complaint);
      *error = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return false;
  }
  std::ifstream in(report);
  std::size_t palette_size = 0;
  // Starting afresh keeps nothing from a picture read into the same object before.
  out = Read_Picture{};
  in >> out.mode >> out.width >> out.height >> palette_size;
  out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
  // Each pixel must be one number, as in modes P and L. In mode RGB Python prints tuples such as
  // (1, 2, 3), and the bracket stops the reading.
  for (int& v : out.pixels) in >> v;
  out.palette.resize(palette_size);
  for (int& v : out.palette) in >> v;
  // One check is enough for the whole report, because after a failed read the stream stays failed
  // and later reads store no further values.
  if (!in) {
    if (error) *error = "the picture report of " + path + " is short";
    return false;
  }
  return true;
}

}  // namespace testing_support
