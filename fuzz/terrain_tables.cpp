// The map view's terrain tables from outside: the first byte chooses which of the nine files
// the rest replaces (the others are the generated ones, when the build made them). A damaged
// file must be refused; accepted tables must give regions that span lists take whole and a
// template frame that holds its rows.
#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "media/kvo_shape.h"
#include "media/kvo_span_list.h"
#include "view/view_terrain_tables.h"

namespace {

const char* const FILES[9] = {"TILEEDGE.DAT",  "BLKEDGE.DAT",      "VIEW_ICM.DAT",   "STEMPLET.DAT", "FilterMaps.dat",
                              "LightMaps.dat", "PatternMasks.dat", "blendmodes.dat", "LoqMaps.dat"};

const std::array<std::vector<uint8_t>, 9>& generated() {
  static const std::array<std::vector<uint8_t>, 9> files = [] {
    std::array<std::vector<uint8_t>, 9> f;
#ifdef SKARN_GAME_DIR
    for (int i = 0; i < 9; ++i) {
      std::ifstream in(std::string(SKARN_GAME_DIR) + "/data/" + FILES[i], std::ios::binary);
      f[size_t(i)].assign(std::istreambuf_iterator<char>(in), {});
    }
#endif
    return f;
  }();
  return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  view_table_log() = [](const std::string&) {};
  const int chosen = data[0] % 9;
  // Lent, not copied: the generated files are 1.5 MB an input.
  const std::span<const uint8_t> input(data + 1, size - 1);
  View_Terrain_Tables t;
  t.reader = [&](const std::string& path) -> std::optional<std::span<const uint8_t>> {
    for (int i = 0; i < 9; ++i)
      if (path.ends_with(FILES[i])) return i == chosen ? input : std::span<const uint8_t>(generated()[size_t(i)]);
    return std::nullopt;
  };
  // Each load reads its own files: the one without the replaced file would only read the
  // generated files again, the same work for every input.
  const bool edge_file = chosen < 2;
  if (edge_file && t.load_edge_tables("DATA")) {
    KVO_Span_List spans(300, 200);
    for (int s = 0; s < VIEW_SLOPE_TYPES; ++s)
      for (int e = 0; e < VIEW_EDGE_SHAPES; ++e) {
        if (const uint8_t* r = t.fog_region(s, e, 0)) spans.add_span_table(r, 20, 30);
        if (const uint8_t* r = t.fog_region(s, e, 1)) spans.add_span_table(r, -40, 150);
        if (const uint8_t* r = t.black_region(s, e)) spans.remove_span_table(r, 250, -20);
      }
  }
  if (!edge_file && t.load_terrain_tables("DATA")) {
    for (const auto& tmpl : t.templates)
      if (tmpl) {
        auto frame = view_make_template_frame(*tmpl);
        if (frame) (void)frame->frame_count();
      }
  }
  return 0;
}
