// gen-world-art: draws every picture of the default world from simple solids, lit from
// the upper left, as indexed pictures on the game palette (one 8-bit PGM per frame, grey
// value = palette index), and writes the list that "skarn-tool shape encode-list" turns
// into the shapes.
//
//   gen-world-art TABLE ART_DIR GRAPHICS_STAGE TERRAIN_STAGE
//
// TABLE is data-src/world-art/art.txt. ART_DIR receives frames/*.pgm, encode.txt (one
// encode per shape, writing slp_<id>.slp into the staging folder of its archive) and
// index.txt (per shape: id, archive, class, subject, role, facets, mirrored, frames per
// facet, stored facets; the tests read it). Index 1 in a picture marks shadow pixels and
// index 2 the outline seen behind buildings; player-colour pixels use 16..31.
//
//   gen-world-art tables PALETTE_SOURCE DATA_DIR
//
// writes the map view's nine terrain tables for the same tiles (data-src/palette/palette.txt
// gives the colours) into DATA_DIR.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tools/gen-world-art/models.h"
#include "media/palette_source.h"
#include "tools/gen-world-art/terrain.h"
#include "tools/gen-world-art/terrain_tables.h"

namespace {

using world_art::Scene;

struct Line {
  std::string kind;  // terrain, shape or same
  int id = 0;
  std::string subject;
  world_art::Shape_Request request;
  int from = 0;
  int line_number = 0;
};

bool read_table(const std::string& path, std::vector<Line>& out, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  std::string text;
  int n = 0;
  std::map<int, int> seen;
  while (std::getline(in, text)) {
    ++n;
    std::istringstream words(text);
    Line l;
    l.line_number = n;
    if (!(words >> l.kind) || l.kind[0] == '#') continue;
    const std::string where = path + ":" + std::to_string(n) + ": ";
    bool ok = static_cast<bool>(words >> l.id);
    if (ok && l.kind == "terrain") {
      ok = static_cast<bool>(words >> l.subject) && world_art::is_terrain_kind(l.subject);
      if (!ok) error = where + "expected: terrain ID KIND (a known kind of ground)";
    } else if (ok && l.kind == "shape") {
      int mirrored = 0;
      auto& r = l.request;
      ok = static_cast<bool>(words >> r.subject >> r.role >> r.facets >> mirrored >> r.frames);
      r.mirrored = mirrored != 0;
      if (!ok) error = where + "expected: shape ID SUBJECT ROLE FACETS MIRRORED FRAMES";
      else if (!world_art::known_shape(r, error)) {
        error = where + error;
        ok = false;
      }
    } else if (ok && l.kind == "same") {
      ok = static_cast<bool>(words >> l.from) && seen.count(l.from) && out[seen[l.from]].kind != "same";
      if (!ok) error = where + "expected: same ID FROM (FROM a shape listed above)";
    } else {
      ok = false;
      error = where + "unknown line (terrain, shape or same)";
    }
    std::string extra;
    if (ok && words >> extra) {
      error = where + "unexpected '" + extra + "'";
      ok = false;
    }
    if (ok && seen.count(l.id)) {
      error = where + "id " + std::to_string(l.id) + " is given twice";
      ok = false;
    }
    if (!ok) return false;
    seen[l.id] = static_cast<int>(out.size());
    out.push_back(l);
  }
  return true;
}

bool write_pgm(const std::string& path, const Scene::Picture& p) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::fprintf(f, "P5\n%d %d\n255\n", p.width, p.height);
  const bool ok = std::fwrite(p.px.data(), 1, p.px.size(), f) == p.px.size();
  return std::fclose(f) == 0 && ok;
}

// The frames of a shape, facet by facet, drawn on a few threads (each frame is
// independent, and the results keep their order).
std::vector<Scene::Picture> render_all(const world_art::Shape_Request& r, const std::vector<int>& facets) {
  const size_t count = facets.size() * static_cast<size_t>(r.frames);
  std::vector<Scene::Picture> out(count);
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t k = next++; k < count; k = next++) {
      Scene scene;
      Scene::Options o;
      world_art::build_frame(r, facets[k / r.frames], static_cast<int>(k % r.frames), scene, o);
      out[k] = scene.render(o);
    }
  };
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
  return out;
}

constexpr const char* SPRITE_OPTIONS = "--player 16-31 --shadow 1 --outline1 2";
// Tile pictures are projected and blended by pixel offset: one copy command per row.
constexpr const char* TERRAIN_OPTIONS = "--copy-rows 1";

// The map view's terrain tables for the world's tiles, on the palette of PALETTE_SOURCE.
int write_tables(const std::string& palette_source, const std::string& folder) {
  std::ifstream in(palette_source, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  platform::Palette_Entries palette{};
  std::string error;
  if (!in || !parse_palette_source(text.str(), palette, error) ||
      !world_art::write_terrain_tables(folder, palette, world_art::Tile_Metrics{}, error)) {
    std::fprintf(stderr, "gen-world-art: %s\n", error.empty() ? ("cannot read " + palette_source).c_str() : error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "tables") return write_tables(argv[2], argv[3]);
  if (argc != 5) {
    std::fprintf(stderr,
                 "usage: gen-world-art TABLE ART_DIR GRAPHICS_STAGE TERRAIN_STAGE\n"
                 "       gen-world-art tables PALETTE_SOURCE DATA_DIR\n");
    return 2;
  }
  const std::string art = argv[2], graphics = argv[3], terrain = argv[4];
  std::vector<Line> lines;
  std::string error;
  if (!read_table(argv[1], lines, error)) {
    std::fprintf(stderr, "gen-world-art: %s\n", error.c_str());
    return 1;
  }
  std::ostringstream encode, index;
  encode << "# written by gen-world-art from " << argv[1] << "\n";
  std::map<int, std::string> frames_of;  // id -> the FRAME arguments of its encode line
  for (const Line& l : lines) {
    std::vector<std::string> specs;
    std::string options, archive_dir = graphics;
    if (l.kind == "same") {
      const Line* from = nullptr;
      for (const Line& o : lines)
        if (o.id == l.from) from = &o;
      archive_dir = from->kind == "terrain" ? terrain : graphics;
      options = from->kind == "terrain" ? TERRAIN_OPTIONS : SPRITE_OPTIONS;
      encode << archive_dir << "/slp_" << l.id << ".slp " << options << frames_of[l.from] << "\n";
      const auto& r = from->request;
      index << l.id << " " << (from->kind == "terrain" ? "terrain" : "graphics") << " "
            << world_art::subject_class(r.subject) << " " << r.subject << " " << r.role << " " << r.facets << " "
            << (r.mirrored ? 1 : 0) << " " << r.frames << " "
            << world_art::stored_facets(r.facets, r.mirrored).size() << "\n";
      continue;
    }
    std::string list;
    auto emit = [&](const Scene::Picture& p, const std::string& name) {
      const std::string path = art + "/frames/" + name + ".pgm";
      if (!write_pgm(path, p)) {
        error = "cannot write " + path;
        return false;
      }
      list += " " + path + "@" + std::to_string(p.hot_x) + "," + std::to_string(p.hot_y);
      return true;
    };
    if (l.kind == "terrain") {
      archive_dir = terrain;
      options = TERRAIN_OPTIONS;
      const auto frames = world_art::terrain_frames(l.subject, world_art::Tile_Metrics{});
      for (size_t f = 0; f < frames.size(); ++f)
        if (!emit(frames[f], std::to_string(l.id) + "_" + std::to_string(f))) break;
      index << l.id << " terrain terrain " << l.subject << " tiles 1 0 " << frames.size() << " 1\n";
    } else {
      const auto& r = l.request;
      options = SPRITE_OPTIONS;
      const auto facets = world_art::stored_facets(r.facets, r.mirrored);
      const auto pictures = render_all(r, facets);
      for (size_t k = 0; k < pictures.size() && error.empty(); ++k)
        emit(pictures[k], std::to_string(l.id) + "_" + std::to_string(facets[k / r.frames]) + "_" +
                              std::to_string(k % r.frames));
      index << l.id << " graphics " << world_art::subject_class(r.subject) << " " << r.subject << " " << r.role << " "
            << r.facets << " " << (r.mirrored ? 1 : 0) << " " << r.frames << " " << facets.size() << "\n";
    }
    if (!error.empty()) {
      std::fprintf(stderr, "gen-world-art: %s\n", error.c_str());
      return 1;
    }
    frames_of[l.id] = list;
    encode << archive_dir << "/slp_" << l.id << ".slp " << options << list << "\n";
  }
  for (const auto& [name, text] : {std::pair{std::string("/encode.txt"), encode.str()},
                                   std::pair{std::string("/index.txt"), index.str()}}) {
    std::ofstream out(art + name, std::ios::binary);
    out << text;
    if (!out.flush()) {
      std::fprintf(stderr, "gen-world-art: cannot write %s%s\n", art.c_str(), name.c_str());
      return 1;
    }
  }
  return 0;
}
