// The span renderer on a full 1024 x 768 frame: terrain-sized tiles covering the screen
// plus 500 unit-sized shapes with shadows and player colours, clipped by a span list with
// an interface panel and a mini-map cut out. Compared in the same run with copying the same
// number of pixels by memcpy (the bandwidth limit) and with a plain reference that decodes
// every frame into a bitmap and blits it through a clip mask.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "media/kvo_shape.h"
#include "media/kvo_shape_writer.h"
#include "media/kvo_span_list.h"
#include "media/span_renderer.h"

namespace {

// Composes one fixed scene of tiles and units and draws it with the span renderer, with a
// pixel-by-pixel reference, and as bare memory copies. The scene is built once and shared; its
// clip mask is derived from the span list, so both renderers are clipped to the same area. One
// reference frame also counts the pixels written, and that count sets the size of the plain copy
// and the item rates.
constexpr int W = 1024, H = 768;
constexpr int TILE_W = 64, TILE_H = 32;
constexpr int UNITS = 500;

// The same numbers appear as literals in make_unit() and reference_frame(), so a change here has
// to be made there too.
Shape_Index_Options index_options() {
  Shape_Index_Options o;
  o.shadow = 250;
  o.player1_first = 16;
  o.player1_last = 31;
  return o;
}

std::unique_ptr<KVO_Shape> make_tile(std::mt19937& g) {
  Indexed_Picture p{TILE_W, TILE_H, std::vector<uint8_t>(TILE_W * TILE_H, 0)};
  for (int y = 0; y < TILE_H; ++y) {
    // Forms a diamond: half is 2 in row 0, which fills x 30 to 33, grows to the full width in rows
    // 15 and 16, and shrinks back to 2 in row 31. Pixels outside keep index 0, which is not drawn.
    const int half = (y < TILE_H / 2 ? y + 1 : TILE_H - y) * 2;
    for (int x = TILE_W / 2 - half; x < TILE_W / 2 + half; ++x)
      p.pixels[y * TILE_W + x] = static_cast<uint8_t>(192 + g() % 16);
  }
  std::vector<uint8_t> bytes;
  std::string error;
  encode_shape({{p, std::nullopt, TILE_W / 2, 0}}, index_options(), bytes, error);
  return std::make_unique<KVO_Shape>(bytes.data(), bytes.size());
}

std::unique_ptr<KVO_Shape> make_unit(std::mt19937& g) {
  const int w = 40, h = 56;
  Indexed_Picture p{w, h, std::vector<uint8_t>(w * h, 0)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Two ellipses: a body around (20, 24) and a flat shadow around (24, 50). The body is tested
      // first, so shadow shows only where the body does not cover it.
      const double bx = (x - 20) / 12.0, by = (y - 24) / 22.0;
      const double sx = (x - 24) / 16.0, sy = (y - 50) / 5.0;
      uint8_t& px = p.pixels[y * w + x];
      // Rows 19 to 33 of the body use player colours: at x 20, y 24 the index is 16 + 44 % 12 =
      // 24. The other rows take 200 to 223, clear of the player range and the shadow index.
      if (bx * bx + by * by <= 1) px = (y > 18 && y < 34) ? static_cast<uint8_t>(16 + (x + y) % 12)
                                                          : static_cast<uint8_t>(200 + g() % 24);
      else if (sx * sx + sy * sy <= 1) px = 250;
    }
  std::vector<uint8_t> bytes;
  std::string error;
  encode_shape({{p, std::nullopt, 20, 50}}, index_options(), bytes, error);
  return std::make_unique<KVO_Shape>(bytes.data(), bytes.size());
}

struct Scene {
  // Allocated as 32-bit words so the frame starts on a 4-byte boundary. The row pointers lead into
  // this block, so it must not be resized.
  std::vector<uint32_t> memory = std::vector<uint32_t>(W * H / 4);
  std::vector<uint8_t*> rows;
  KVO_Span_List spans{W, H};
  std::vector<uint8_t> clip_mask = std::vector<uint8_t>(W * H, 0);
  std::vector<std::unique_ptr<KVO_Shape>> tiles, units;
  // The shape pointer does not own anything; tiles and units keep the shapes alive.
  struct Placed {
    KVO_Shape* shape;
    int x, y;
    bool mirrored;
    int color;
  };
  std::vector<Placed> placed;
  uint8_t shadow_table[256];

  Scene() {
    std::mt19937 g(1);
    for (int y = 0; y < H; ++y) rows.push_back(reinterpret_cast<uint8_t*>(memory.data()) + y * W);
    // The map view's area: everything above the 128-row panel, less the mini-map corner.
    for (int y = 0; y < H - 128; ++y) {
      // Span ends are inclusive. The top 160 rows leave out x 784 to 1003, a gap of 220 pixels,
      // and the last 128 rows get no span at all.
      if (y < 160) {
        spans.add_span(0, W - 241, y);
        spans.add_span(W - 20, W - 1, y);
      } else {
        spans.add_span(0, W - 1, y);
      }
    }
    for (int y = 0; y < H; ++y)
      for (const KVO_Span_Node* n = spans.first_node(y); n; n = n->next)
        for (int x = n->start; x <= n->end; ++x) clip_mask[y * W + x] = 1;
    for (int i = 0; i < 4; ++i) tiles.push_back(make_tile(g));
    for (int i = 0; i < 8; ++i) units.push_back(make_unit(g));
    // Rows lie half a tile height apart and odd ones are shifted by half a tile width, so the
    // diamonds interlock. Starting at -1 and running past the far edges covers the borders, and &
    // 3 gives a valid tile for negative sums too.
    for (int ty = -1; ty <= H / (TILE_H / 2) + 1; ++ty)
      for (int tx = -1; tx <= W / TILE_W + 1; ++tx)
        placed.push_back({tiles[(tx + ty) & 3].get(), tx * TILE_W + (ty & 1) * (TILE_W / 2), ty * (TILE_H / 2), false, 0});
    // Added after the tiles because list order is drawing order: a shadow changes what is already
    // on the screen. The colour is a multiple of 16 from 16 to 128, which leaves its low four bits
    // free for the shade.
    for (int i = 0; i < UNITS; ++i)
      placed.push_back({units[g() % units.size()].get(), static_cast<int>(g() % (W + 40)) - 20,
                        static_cast<int>(g() % (H + 40)) - 20, g() % 2 == 0, static_cast<int>(16 * (1 + g() % 8))});
    for (int i = 0; i < 256; ++i) shadow_table[i] = static_cast<uint8_t>(236 + i % 10);
  }

  void draw_frame() {
    // The table and the player colour are set outside the draw call, so the colour has to be set
    // again before each shape.
    span_set_translation_table(shadow_table);
    const KVO_Shape_Target target{rows.data(), &spans, H};
    for (const Placed& p : placed) {
      span_set_player_color(p.color);
      if (p.mirrored) p.shape->draw_mirrored(target, p.x, p.y, 0, nullptr);
      else p.shape->draw(target, p.x, p.y, 0, nullptr);
    }
  }

  // Where each placed frame row lands: its drawn pixels from the leftmost to the rightmost,
  // inside the clip mask. Copying these one by one shows what short scattered rows cost
  // before any decoding.
  struct Piece {
    uint8_t* dest;
    int count;
  };
  std::vector<Piece> row_pieces() {
    std::vector<Piece> out;
    for (const Placed& p : placed) {
      Decoded_Frame d;
      std::string error;
      decode_shape_frame(*p.shape, 0, index_options(), d, error);
      const int w = d.picture.width, h = d.picture.height;
      // Mirroring turns the columns round within the frame. With width 40, hot spot 20 and x 100,
      // both cases start at 80, but column 0 lands at 80 normally and at 119 when mirrored.
      const int left = p.mirrored ? p.x + d.hot_spot_x - w : p.x - d.hot_spot_x;
      const int top = p.y - d.hot_spot_y;
      for (int r = 0; r < h; ++r) {
        const int y = top + r;
        if (y < 0 || y >= H) continue;
        // Starts as an empty range, so a row with nothing visible keeps lo > hi and adds no piece.
        // Gaps between the outermost pixels are included in the count.
        int lo = W, hi = -1;
        for (int c = 0; c < w; ++c) {
          const int x = p.mirrored ? left + w - 1 - c : left + c;
          if (d.picture.pixels[r * w + c] == 0 || x < 0 || x >= W || !clip_mask[y * W + x]) continue;
          lo = std::min(lo, x);
          hi = std::max(hi, x);
        }
        if (lo <= hi) out.push_back({rows[y] + lo, hi - lo + 1});
      }
    }
    return out;
  }

  // The plain reference: every frame decoded into a bitmap of (kind, value), then blitted
  // pixel by pixel through the clip mask. Returns the pixels it wrote.
  size_t reference_frame() {
    size_t written = 0;
    std::vector<uint8_t> kind, value;
    for (const Placed& p : placed) {
      Decoded_Frame d;
      std::string error;
      Shape_Index_Options o = index_options();
      decode_shape_frame(*p.shape, 0, o, d, error);
      const int w = d.picture.width, h = d.picture.height;
      const int left = p.mirrored ? p.x + d.hot_spot_x - w : p.x - d.hot_spot_x;
      const int top = p.y - d.hot_spot_y;
      for (int r = 0; r < h; ++r) {
        const int y = top + r;
        if (y < 0 || y >= H) continue;
        for (int c = 0; c < w; ++c) {
          const uint8_t v = d.picture.pixels[r * w + c];
          if (v == 0) continue;
          const int x = p.mirrored ? left + w - 1 - c : left + c;
          if (x < 0 || x >= W || !clip_mask[y * W + x]) continue;
          uint8_t& dst = rows[y][x];
          // A shadow pixel looks up the colour already at the destination, so the result depends
          // on what was drawn before it.
          if (v == 250) dst = shadow_table[dst];
          else if (v >= 16 && v <= 31) dst = static_cast<uint8_t>((v - 16) | p.color);
          else dst = v;
          // Counts writes, not distinct screen positions: a pixel covered by a tile and a unit
          // adds 2.
          ++written;
        }
      }
    }
    return written;
  }
};

Scene& scene() {
  static Scene s;
  return s;
}

// The placement is fixed, so one frame's count holds for all. The first call draws a whole
// reference frame, which is why callers keep it out of their timed loops.
size_t pixels_drawn() {
  static const size_t n = scene().reference_frame();
  return n;
}

void BM_Span_Frame(benchmark::State& state) {
  Scene& s = scene();
  for (auto _ : state) {
    s.draw_frame();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * pixels_drawn()));
}

void BM_Memcpy_Same_Pixels(benchmark::State& state) {
  const size_t n = pixels_drawn();
  std::vector<uint8_t> src(n, 7), dst(n);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), n);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
}

void BM_Reference_Decode_And_Blit(benchmark::State& state) {
  Scene& s = scene();
  for (auto _ : state) benchmark::DoNotOptimize(s.reference_frame());
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * pixels_drawn()));
}

BENCHMARK(BM_Span_Frame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy_Same_Pixels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reference_Decode_And_Blit)->Unit(benchmark::kMillisecond);

template <typename F>
double best_time(F&& f, int runs = 15) {
  // Keeps the shortest run in seconds, since outside disturbances only lengthen a run.
  double best = 1e9;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}

void print_summary() {
  Scene& s = scene();
  const size_t n = pixels_drawn();
  std::vector<uint8_t> src(n, 7), dst(n);
  const double t_frame = best_time([&] { s.draw_frame(); benchmark::ClobberMemory(); });
  const double t_copy = best_time([&] { std::memcpy(dst.data(), src.data(), n); benchmark::ClobberMemory(); });
  const double t_ref = best_time([&] { benchmark::DoNotOptimize(s.reference_frame()); }, 5);
  const std::vector<Scene::Piece> pieces = s.row_pieces();
  size_t piece_pixels = 0;
  for (const Scene::Piece& p : pieces) piece_pixels += static_cast<size_t>(p.count);
  // One row's width is enough as a source, because a piece is cut to the screen and cannot exceed
  // W pixels.
  std::vector<uint8_t> piece_src(W, 7);
  // Overwrites the frame with a constant, so it comes after the timings that draw the scene.
  const double t_rows = best_time([&] {
    for (const Scene::Piece& p : pieces) std::memcpy(p.dest, piece_src.data(), static_cast<size_t>(p.count));
    benchmark::ClobberMemory();
  });
  std::printf("\nSummary (best runs): %zu shapes, %zu pixels drawn per frame\n", s.placed.size(), n);
  std::printf("  frame time %.3f ms; memcpy of the same pixels %.3f ms; reference %.3f ms\n", t_frame * 1e3,
              t_copy * 1e3, t_ref * 1e3);
  std::printf("  memcpy row by row, %zu rows of %zu pixels in all (no decoding): %.3f ms = %.2f x memcpy\n",
              pieces.size(), piece_pixels, t_rows * 1e3, t_rows / t_copy);
  // With a frame of 3 ms, a copy of 1.5 ms and a reference of 12 ms this prints 2.00 and 4.00. The
  // goals are only printed and do not affect the exit code.
  std::printf("  frame / memcpy = %.2f (goal <= 3); reference / frame = %.2f (goal >= 3)\n", t_frame / t_copy,
              t_ref / t_frame);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  print_summary();
  return 0;
}
