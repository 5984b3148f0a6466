// Fixed inputs for the codec tests and benchmarks, made the same way on every machine:
// text the game ships, map-like grids, record-like binary data and noise.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace testing_support {

// Small deterministic generator, independent of the game's own.
class Corpus_Random {
 public:
  explicit Corpus_Random(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
  uint32_t next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return static_cast<uint32_t>(state_ >> 16);
  }
  uint32_t below(uint32_t n) { return n ? next() % n : 0; }

 private:
  uint64_t state_;
};

inline std::vector<uint8_t> corpus_noise(size_t size, uint64_t seed) {
  Corpus_Random r(seed);
  std::vector<uint8_t> v(size);
  for (auto& b : v) b = static_cast<uint8_t>(r.next());
  return v;
}

// A tile map: terrain kinds in patches, a smooth elevation, and sparse object ids.
inline std::vector<uint8_t> corpus_map(int width, int height, uint64_t seed) {
  Corpus_Random r(seed);
  std::vector<uint8_t> terrain(static_cast<size_t>(width) * height);
  for (auto& t : terrain) t = 0;
  for (int patch = 0; patch < width * height / 200; ++patch) {
    int cx = r.below(width), cy = r.below(height), rad = 2 + r.below(9);
    uint8_t kind = static_cast<uint8_t>(r.below(12));
    for (int y = cy - rad; y <= cy + rad; ++y)
      for (int x = cx - rad; x <= cx + rad; ++x)
        if (x >= 0 && y >= 0 && x < width && y < height && (x - cx) * (x - cx) + (y - cy) * (y - cy) <= rad * rad)
          terrain[static_cast<size_t>(y) * width + x] = kind;
  }
  std::vector<uint8_t> out;
  out.reserve(terrain.size() * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t t = terrain[static_cast<size_t>(y) * width + x];
      out.push_back(t);
      out.push_back(static_cast<uint8_t>(((x / 7 + y / 5) % 5) + (r.below(16) == 0)));  // elevation
      uint16_t object = r.below(40) == 0 ? static_cast<uint16_t>(100 + r.below(300)) : 0xFFFF;
      out.push_back(static_cast<uint8_t>(object));
      out.push_back(static_cast<uint8_t>(object >> 8));
    }
  return out;
}

// Records like a saved game's object list: ids counting up, positions as floats, a few
// small enums and counters, little-endian.
inline std::vector<uint8_t> corpus_records(int count, uint64_t seed) {
  Corpus_Random r(seed);
  std::vector<uint8_t> out;
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto put16 = [&](uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  };
  for (int i = 0; i < count; ++i) {
    put32(static_cast<uint32_t>(1000 + i));
    put16(static_cast<uint16_t>(r.below(60)));  // prototype
    out.push_back(static_cast<uint8_t>(r.below(9)));  // owner
    float fx = static_cast<float>(r.below(25600)) / 100.0f, fy = static_cast<float>(r.below(25600)) / 100.0f;
    uint32_t bx, by;
    std::memcpy(&bx, &fx, 4);
    std::memcpy(&by, &fy, 4);
    put32(bx);
    put32(by);
    put32(0);  // z
    put16(static_cast<uint16_t>(r.below(4) == 0 ? r.below(500) : 500));  // hit points
    out.push_back(static_cast<uint8_t>(r.below(8)));  // facing
    out.push_back(0);
    put32(0xFFFFFFFFu);  // target: none
  }
  return out;
}

// Every file of a folder (sorted by name) joined; empty when the folder is missing.
inline std::vector<uint8_t> corpus_folder_text(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec))
    if (e.is_regular_file()) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  std::vector<uint8_t> out;
  for (const auto& f : files) {
    std::ifstream in(f, std::ios::binary);
    out.insert(out.end(), std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return out;
}

// English-like text made from a fixed word list, for when no shipped text is at hand.
inline std::vector<uint8_t> corpus_words(size_t size, uint64_t seed) {
  static const char* const words[] = {
      "the",    "of",      "and",   "villager", "builds",  "a",      "house",  "near",    "forest", "gold",
      "stone",  "food",    "wood",  "army",     "attacks", "enemy",  "tower",  "wall",    "gate",   "market",
      "temple", "priest",  "heals", "archer",   "cavalry", "moves",  "to",     "map",     "river",  "shore",
      "boat",   "fishing", "trade", "research", "age",     "player", "wins",   "victory", "lost",   "score"};
  Corpus_Random r(seed);
  std::vector<uint8_t> out;
  out.reserve(size);
  while (out.size() < size) {
    const char* w = words[r.below(sizeof words / sizeof words[0])];
    while (*w && out.size() < size) out.push_back(static_cast<uint8_t>(*w++));
    if (out.size() < size) out.push_back(r.below(12) == 0 ? '\n' : ' ');
  }
  return out;
}

}  // namespace testing_support
