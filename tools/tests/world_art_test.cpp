// The world's generated pictures as the build made them: every shape decodes with
// skarn-tool back to the generator's pictures; terrain frames have the tile boxes of the
// map's size table and the flat tile is the view's 97 x 49 diamond; unit and building
// pictures are readable (not boxes, several colours, player colour and shadow, distinct
// silhouettes, moving legs); and a checksum of all frames keeps art changes deliberate.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "media/kvo_shape_writer.h"
#include "testing/golden_picture.h"
#include "testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;

const std::string art_dir = std::string(SKARN_BINARY_DIR) + "/art/world";
const std::string tool = SKARN_TOOL_PATH;

// Marker indices of the generator: shadow and the outline seen behind buildings.
constexpr int SHADOW = 1, OUTLINE = 2;

struct Frame {
  std::string path;
  int hot_x = 0, hot_y = 0;
};

struct Shape {
  int id = 0;
  std::string archive, cls, subject, role;
  int facets = 0, mirrored = 0, frames = 0, stored = 0;
  std::string out;                   // the encoded shape
  std::vector<std::string> options;  // the encoder's index options
  std::vector<Frame> pictures;
};

std::vector<Shape> read_art() {
  std::vector<Shape> shapes;
  std::ifstream index(art_dir + "/index.txt"), encode(art_dir + "/encode.txt");
  std::string line;
  while (std::getline(index, line)) {
    std::istringstream w(line);
    Shape s;
    w >> s.id >> s.archive >> s.cls >> s.subject >> s.role >> s.facets >> s.mirrored >> s.frames >> s.stored;
    shapes.push_back(s);
  }
  size_t k = 0;
  while (std::getline(encode, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (k >= shapes.size()) break;
    std::istringstream w(line);
    Shape& s = shapes[k++];
    w >> s.out;
    std::string word;
    while (w >> word) {
      if (word.rfind("--", 0) == 0) {
        std::string v;
        w >> v;
        s.options.push_back(word);
        s.options.push_back(v);
        continue;
      }
      Frame f;
      const size_t at = word.rfind('@');
      f.path = word.substr(0, at);
      std::sscanf(word.c_str() + at + 1, "%d,%d", &f.hot_x, &f.hot_y);
      s.pictures.push_back(f);
    }
  }
  EXPECT_EQ(k, shapes.size()) << "one encode line per shape";
  return shapes;
}

Indexed_Picture load(const std::string& path) {
  Indexed_Picture p;
  std::string error;
  EXPECT_TRUE(read_indexed_picture(path, nullptr, p, error)) << error;
  return p;
}

class World_Art : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(art_dir + "/index.txt")) << "the default data is not built";
    shapes = read_art();
    ASSERT_FALSE(shapes.empty());
  }
  const Shape* find(const std::string& subject, const std::string& role) const {
    for (const Shape& s : shapes)
      if (s.subject == subject && s.role == role) return &s;
    return nullptr;
  }
  std::vector<Shape> shapes;
};

TEST_F(World_Art, every_shape_decodes_back_to_the_generated_pictures) {
  testing_support::Temp_Dir dir;
  // One run of the tool decodes them all, each shape into a folder of its own (the tool's
  // file lookups stay quick in small folders).
  const std::string list = dir.str() + "/decode.txt";
  {
    std::ofstream out(list);
    for (const Shape& s : shapes) {
      fs::create_directory(dir.path() / std::to_string(s.id));
      out << s.out << " " << dir.str() << "/" << s.id << "/d";
      for (const std::string& o : s.options) out << " " << o;
      out << "\n";
    }
  }
  const std::string listing = dir.str() + "/listing.txt";
  ASSERT_EQ(std::system((tool + " shape decode-list " + list + " >" + listing).c_str()), 0);
  // The listing: per shape a line "# IN.slp", then its FRAME lines.
  std::map<std::string, std::vector<std::string>> specs;
  {
    std::ifstream in(listing);
    std::string line, current;
    while (std::getline(in, line)) {
      if (line.rfind("# ", 0) == 0) current = line.substr(2);
      else specs[current].push_back(line);
    }
  }
  for (const Shape& s : shapes) {
    ASSERT_EQ(s.pictures.size(), static_cast<size_t>(s.frames * s.stored)) << s.id;
    size_t f = 0;
    for (const std::string& spec : specs[s.out]) {
      ASSERT_LT(f, s.pictures.size()) << s.id;
      ASSERT_EQ(spec.find('+'), std::string::npos) << s.id << ": no frame differs when mirrored";
      const size_t at = spec.rfind('@');
      int hx = 0, hy = 0;
      std::sscanf(spec.c_str() + at + 1, "%d,%d", &hx, &hy);
      const Indexed_Picture back = load(spec.substr(0, at)), made = load(s.pictures[f].path);
      EXPECT_EQ(back.width, made.width) << s.id << " frame " << f;
      EXPECT_EQ(back.height, made.height) << s.id << " frame " << f;
      EXPECT_TRUE(back.pixels == made.pixels) << s.id << " frame " << f;
      EXPECT_EQ(hx, s.pictures[f].hot_x) << s.id << " frame " << f;
      EXPECT_EQ(hy, s.pictures[f].hot_y) << s.id << " frame " << f;
      ++f;
    }
    EXPECT_EQ(f, s.pictures.size()) << s.id;
  }
}

// The tile box heights of the map's size table for tiles of 96 x 48, elevation step 24.
int box_height(int shape) {
  switch (shape) {
    case 1: case 5: case 7: case 9: case 13: return 24;
    case 2: case 6: case 8: case 10: case 14: return 72;
    default: return 48;
  }
}

TEST_F(World_Art, terrain_frames_fill_the_tile_boxes) {
  int terrains = 0;
  for (const Shape& s : shapes) {
    if (s.cls != "terrain") continue;
    ++terrains;
    ASSERT_EQ(s.pictures.size(), 68u) << s.id << ": 17 tile shapes of four variants";
    std::set<std::vector<uint8_t>> variants;
    for (size_t f = 0; f < s.pictures.size(); ++f) {
      const int shape = static_cast<int>(f / 4);
      const Indexed_Picture p = load(s.pictures[f].path);
      // The box of the size table and the one-pixel edge it shares with its neighbours.
      EXPECT_EQ(p.width, 97) << s.id << " frame " << f;
      EXPECT_EQ(p.height, box_height(shape) + 1) << s.id << " frame " << f;
      EXPECT_EQ(s.pictures[f].hot_x, 0);
      EXPECT_EQ(s.pictures[f].hot_y, 0);
      // Every column is one unbroken run of ground; no marker index is used.
      for (int x = 0; x < p.width; ++x) {
        int runs = 0;
        bool in = false;
        for (int y = 0; y < p.height; ++y) {
          const int c = p.at(x, y);
          EXPECT_TRUE(c != SHADOW && c != OUTLINE && (c < 16 || c > 159)) << s.id << " frame " << f;
          if (c && !in) ++runs;
          in = c != 0;
        }
        EXPECT_EQ(runs, 1) << s.id << " frame " << f << " column " << x;
      }
      if (shape == 0) {
        // The flat tile is the diamond whose rows are 1, 5, ... 97, ... 5, 1 pixels wide.
        for (int y = 0; y < 49; ++y) {
          const int half = 2 * (y <= 24 ? y : 48 - y);
          for (int x = 0; x < 97; ++x)
            EXPECT_EQ(p.at(x, y) != 0, x >= 48 - half && x <= 48 + half) << s.id << " " << x << "," << y;
        }
      }
      if (shape == 0) variants.insert(p.pixels);
    }
    EXPECT_EQ(variants.size(), 4u) << s.id << ": the four flat variants differ";
  }
  EXPECT_GE(terrains, 5);
}

// Pixels a picture draws opaquely (not clear, shadow or outline).
bool opaque(int c) { return c != 0 && c != SHADOW && c != OUTLINE; }

TEST_F(World_Art, units_and_buildings_are_readable) {
  int checked = 0;
  for (const Shape& s : shapes) {
    const bool unit = s.cls == "unit" && (s.role == "stand" || s.role == "walk" || s.role == "attack" ||
                                          s.role == "move");
    const bool building = s.cls == "building" && s.role == "finished";
    if (!unit && !building) continue;
    for (size_t f = 0; f < s.pictures.size(); ++f) {
      const Indexed_Picture p = load(s.pictures[f].path);
      int solid = 0, player = 0, shadow = 0;
      std::set<int> colours;
      for (uint8_t c : p.pixels) {
        if (opaque(c)) {
          ++solid;
          colours.insert(c);
        }
        if (c >= 16 && c <= 31) ++player;
        if (c == SHADOW) ++shadow;
      }
      const std::string what = std::to_string(s.id) + " " + s.subject + " " + s.role + " frame " + std::to_string(f);
      EXPECT_LT(solid, 0.85 * p.width * p.height) << what << ": not a box";
      EXPECT_GE(colours.size(), 6u) << what;
      // A wild animal belongs to nobody and wears no player colour.
      if (s.subject != "deer") {
        EXPECT_GT(player, 0) << what;
      }
      EXPECT_GT(shadow, 0) << what;
      ++checked;
    }
  }
  EXPECT_GT(checked, 100);
}

// The opaque pixels of a frame as points relative to its hot spot.
std::set<std::pair<int, int>> silhouette(const Frame& f) {
  const Indexed_Picture p = load(f.path);
  std::set<std::pair<int, int>> out;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if (opaque(p.at(x, y))) out.insert({x - f.hot_x, y - f.hot_y});
  return out;
}

TEST_F(World_Art, standing_silhouettes_of_different_units_differ) {
  std::vector<const Shape*> standing;
  for (const Shape& s : shapes)
    if (s.cls == "unit" && s.role == "stand") {
      bool seen = false;
      for (const Shape* o : standing) seen = seen || o->subject == s.subject;
      if (!seen) standing.push_back(&s);
    }
  ASSERT_GE(standing.size(), 6u);
  for (size_t a = 0; a < standing.size(); ++a)
    for (size_t b = a + 1; b < standing.size(); ++b)
      for (int facet = 0; facet < standing[a]->stored; ++facet) {
        const auto sa = silhouette(standing[a]->pictures[facet * standing[a]->frames]);
        const auto sb = silhouette(standing[b]->pictures[facet * standing[b]->frames]);
        size_t both = 0;
        for (const auto& p : sa) both += sb.count(p);
        const double iou = static_cast<double>(both) / static_cast<double>(sa.size() + sb.size() - both);
        EXPECT_LT(iou, 0.8) << standing[a]->subject << " and " << standing[b]->subject << " at stored facet " << facet;
      }
}

TEST_F(World_Art, walking_frames_of_a_facet_all_differ) {
  int checked = 0;
  for (const Shape& s : shapes) {
    if (s.cls != "unit" || (s.role != "walk" && s.role.rfind("carry_", 0) != 0)) continue;
    for (int facet = 0; facet < s.stored; ++facet) {
      std::set<std::vector<uint8_t>> seen;
      for (int f = 0; f < s.frames; ++f) seen.insert(load(s.pictures[facet * s.frames + f].path).pixels);
      EXPECT_EQ(seen.size(), static_cast<size_t>(s.frames)) << s.id << " " << s.subject << " facet " << facet;
      ++checked;
    }
  }
  EXPECT_GT(checked, 20);
}

TEST_F(World_Art, attacks_show_a_release_frame) {
  // The archer's arrow is on the string before the middle frame and gone after the one
  // that shows it leaving: the frames around the release differ the most.
  const Shape* archer = find("archer", "attack");
  ASSERT_NE(archer, nullptr);
  ASSERT_GE(archer->frames, 6);
  const int mid = archer->frames / 2;
  const auto before = load(archer->pictures[mid - 1].path).pixels, at = load(archer->pictures[mid].path).pixels;
  EXPECT_NE(before, at);
}

// The map's markers: each animates, none is a box, and the three read apart at a glance
// (the move ring closes in, the waypoint stands up, the flag waves in red).
TEST_F(World_Art, markers_are_readable_and_tell_apart) {
  const char* subjects[] = {"move_marker", "waypoint_marker", "gather_flag"};
  std::vector<std::set<std::pair<int, int>>> first;
  for (const char* subject : subjects) {
    const Shape* s = find(subject, "stand");
    ASSERT_NE(s, nullptr) << subject;
    EXPECT_EQ(s->cls, "marker");
    ASSERT_GE(s->frames, 4) << subject;
    std::set<std::vector<uint8_t>> seen;
    for (const Frame& f : s->pictures) {
      const Indexed_Picture p = load(f.path);
      seen.insert(p.pixels);
      int solid = 0;
      std::set<int> colours;
      for (uint8_t c : p.pixels)
        if (opaque(c)) ++solid, colours.insert(c);
      EXPECT_LT(solid, 0.6 * p.width * p.height) << subject << ": not a box";
      EXPECT_GE(colours.size(), 5u) << subject;
    }
    EXPECT_EQ(seen.size(), s->pictures.size()) << subject << ": every frame moves";
    first.push_back(silhouette(s->pictures[0]));
  }
  for (size_t a = 0; a < first.size(); ++a)
    for (size_t b = a + 1; b < first.size(); ++b) {
      size_t both = 0;
      for (const auto& p : first[a]) both += first[b].count(p);
      EXPECT_LT(double(both) / double(first[a].size() + first[b].size() - both), 0.3) << subjects[a] << " " << subjects[b];
    }
  // The ring closes in on the point.
  const Shape* ring = find("move_marker", "stand");
  EXPECT_GT(load(ring->pictures.front().path).width, load(ring->pictures.back().path).width + 8);
}

// FNV-1a over every frame's size, hot spot and pixels, in table order.
TEST_F(World_Art, the_pictures_match_their_golden_checksum) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&](uint64_t v) {
    h ^= v;
    h *= 1099511628211ull;
  };
  for (const Shape& s : shapes)
    for (const Frame& f : s.pictures) {
      const Indexed_Picture p = load(f.path);
      mix(static_cast<uint64_t>(p.width));
      mix(static_cast<uint64_t>(p.height));
      mix(static_cast<uint64_t>(f.hot_x + 1000));
      mix(static_cast<uint64_t>(f.hot_y + 1000));
      for (uint8_t c : p.pixels) mix(c);
    }
  const fs::path golden = fs::path(SKARN_SOURCE_DIR) / "tools/tests/golden/world_art.txt";
  char text[32];
  std::snprintf(text, sizeof text, "%016llx\n", static_cast<unsigned long long>(h));
  if (testing_support::updating_goldens()) {
    fs::create_directories(golden.parent_path());
    std::ofstream(golden) << text;
    GTEST_SKIP() << "golden checksum written";
  }
  std::ifstream in(golden);
  const std::string expected((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text, expected) << "the world's pictures changed: look at them, then update the golden checksum";
}

}  // namespace
