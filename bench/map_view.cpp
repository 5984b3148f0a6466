// The map view's frame at 1024 x 768 on the default world (every terrain, hills and slopes,
// 500 units and buildings, fog over part of the screen): a full redraw, a steady frame, an
// 8-pixel scroll and 100 units moving. Compared in the same run with a memcpy of the frame's
// 786,432 pixels and with a plain reference renderer that decodes every tile and sprite
// frame and blits it each frame, fogging by a per-pixel test.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "media/kvo_draw_area.h"
#include "media/kvo_draw_system.h"
#include "media/kvo_shape.h"
#include "media/kvo_shape_writer.h"
#include "objects/kvo_static_object.h"
#include "platform/backend.h"
#include "platform/window.h"
#include "view/view.h"
#include "view/view_review.h"
#include "world/kvo_map.h"
#include "world/kvo_player.h"
#include "world/vorsk_world.h"

namespace {

constexpr int W = 1024, H = 768;

// One scene serves all the drawing benchmarks and the summary, so its view position, units and
// last frame carry over from one to the next.
struct Scene {
  Scene() {
    platform::select_backend(platform::Backend::null);
    platform::Window_Desc desc;
    desc.class_name = desc.title = "map view bench";
    // The window and the draw system are only 64 x 48 and hidden; the frame that is measured has
    // the W x H handed to View_Review.
    desc.rect = platform::Rect{0, 0, 64, 48};
    desc.visible = false;
    window = platform::create_window(desc);
    system = std::make_unique<KVO_Draw_System>();
    system->enumerate_modes(0);
    system->setup(0, window, nullptr, KVO_Draw_System::DRAWING_DIRECT, KVO_Draw_System::SCREEN_WINDOWED, 64, 48, 0);
    review = std::make_unique<View_Review>(system.get(), SKARN_GAME_DIR "/data/", W, H, 64, 1);
    // Without a working review there is nothing to measure, so the program ends here with the
    // reason on stderr.
    if (!review->ok()) {
      std::fprintf(stderr, "bench: %s\n", review->error.c_str());
      std::exit(1);
    }
    // Spread over the middle of the map: about 200 stand on the screen, and the 100 that
    // move are those nearest the middle, all on the screen.
    objects = review->place_objects(500, 32, 32, 15, 11);
    // Sorted by distance from (32, 32), the point the view is set to below; move_units relies on
    // this order when it takes the first 100.
    std::sort(objects.begin(), objects.end(), [](const KVO_Static_Object* a, const KVO_Static_Object* b) {
      return std::hypot(a->x - 32, a->y - 32) < std::hypot(b->x - 32, b->y - 32);
    });
    review->player->view_x = review->player->view_y = 32.0f;
    // Fog over part of the screen: sight around a point left of the middle.
    review->set_sight(29, 33, 7, 30);
    // A first frame is drawn here so that a steady frame has one before it and reference finds a
    // filled previous_list.
    review->draw();
  }
  void full() {
    // Asked for before every draw, so each measured frame pays for the redraw.
    review->map_view->set_redraw(2);
    review->draw();
  }
  void steady() { review->draw(); }
  void scroll() {
    // The sign changes with each call, so the view swings between two places and never drifts off
    // the map. The first call moves by +8.2 / 96, about 0.085 of a map unit on both axes.
    const float step = (flip = !flip) ? 8.2f / 96 : -8.2f / 96;
    review->player->view_x += step;
    review->player->view_y += step;
    review->draw();
  }
  void move_units() {
    for (int k = 0; k < 100; ++k) {
      KVO_Static_Object* o = objects[size_t(k)];
      // Neighbours in the list move in opposite directions, and each unit turns back on the next
      // call. At tick 0, unit 0 moves by -0.05 and unit 1 by +0.05; at tick 1 they swap, so the
      // group stays near the middle.
      const float d = ((tick + k) % 2) ? 0.05f : -0.05f;
      o->set_position(o->x + d, o->y + d, 0);
    }
    ++tick;
    review->draw();
  }
  // Decodes every on-screen tile's frame and every drawn sprite frame and blits them.
  void reference() {
    view& v = *review->map_view;
    KVO_Map& map = *review->world->map;
    std::fill(plain.begin(), plain.end(), 0);
    Shape_Index_Options options;
    std::string error;
    Decoded_Frame d;
    // Copies one decoded picture into plain, clipping pixel by pixel, so a picture may lie partly
    // off the screen. Colour 0 is transparent. Mirroring reverses the columns: in a picture 10
    // wide, column 0 lands at x0 + 9.
    auto blit = [&](const Indexed_Picture& p, int x0, int y0, bool mirrored, bool fogged) {
      for (int y = 0; y < p.height; ++y) {
        const int sy = y0 + y;
        if (sy < 0 || sy >= H) continue;
        for (int x = 0; x < p.width; ++x) {
          const int sx = x0 + (mirrored ? p.width - 1 - x : x);
          const uint8_t c = p.at(x, y);
          if (sx < 0 || sx >= W || !c) continue;
          // Fog blackens every pixel whose screen coordinates have an odd sum: (10, 5) becomes 0
          // and (10, 6) keeps its colour. Screen coordinates, not picture ones, keep the pattern
          // unbroken from tile to tile.
          plain[size_t(sy) * W + size_t(sx)] = (fogged && ((sx + sy) & 1)) ? 0 : c;
        }
      }
    };
    for (int r = 0; r < map.height; ++r)
      for (int c = 0; c < map.width; ++c) {
        KVO_Tile* t = map.get_tile(c, r);
        const int x = t->screen_x - v.origin_x, y = t->screen_y - v.origin_y;
        // A quick test against a box of 97 x 73 before any decoding: x = -97 still passes, -98 is
        // skipped. blit clips what remains.
        if (x > W || x + 97 < 0 || y > H || y + 73 < 0) continue;
        const int state = v.tile_state(c, r);
        // A tile in state 0 is left black, state 128 is drawn with fog, and any other state is
        // drawn plain.
        if (state == 0) continue;
        KVO_Shape* shape = map.terrains[t->terrain].shape;
        const int frame = v.tile_frame(t->terrain, t->shape_type, c, r);
        // The shape is tested before it is dereferenced. A tile without a usable frame is left out
        // and the rest go on.
        if (!shape || frame < 0 || !decode_shape_frame(*shape, frame, options, d, error)) continue;
        blit(d.picture, x, y, false, state == 128);
      }
    // Sprites go over the finished tiles, layer by layer upwards, so a higher layer covers a lower
    // one. The records are those of the view's last draw, so a draw must have come before; they
    // are blitted without the fog test.
    for (int l = 6; l <= 40; ++l)
      for (const KVO_Draw_Record* rec = v.previous_list->layer_head(l); rec; rec = rec->next_in_layer)
        if (rec->shape && decode_shape_frame(*rec->shape, rec->shape_frame, options, d, error))
          blit(d.picture, rec->x, rec->y, (rec->flags & 2) != 0, false);
    benchmark::DoNotOptimize(plain.data());
  }
  platform::Window window{};
  // Must stay declared before review, which holds a plain pointer to it: members are destroyed in
  // reverse order, so the review goes first.
  std::unique_ptr<KVO_Draw_System> system;
  std::unique_ptr<View_Review> review;
  // Plain pointers from place_objects, not freed here; sorted nearest to the middle first.
  std::vector<KVO_Static_Object*> objects;
  std::vector<uint8_t> plain = std::vector<uint8_t>(size_t(W) * H);
  bool flip = false;
  int tick = 0;
};

Scene& scene() {
  static Scene s;
  return s;
}

void BM_Full_Redraw(benchmark::State& state) {
  for (auto _ : state) scene().full();
}
void BM_Steady_Frame(benchmark::State& state) {
  for (auto _ : state) scene().steady();
}
void BM_Scroll_8_Pixels(benchmark::State& state) {
  for (auto _ : state) scene().scroll();
}
void BM_100_Units_Moving(benchmark::State& state) {
  for (auto _ : state) scene().move_units();
}
void BM_Memcpy_Frame(benchmark::State& state) {
  // Both buffers are written before the timing starts, so first-touch page faults don't count as
  // copying.
  std::vector<uint8_t> a(size_t(W) * H, 7), b(a.size());
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size());
    benchmark::ClobberMemory();
  }
}
void BM_Reference_Renderer(benchmark::State& state) {
  for (auto _ : state) scene().reference();
}
BENCHMARK(BM_Full_Redraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Steady_Frame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scroll_8_Pixels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_100_Units_Moving)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy_Frame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reference_Renderer)->Unit(benchmark::kMillisecond);

// Times one call per run and returns the shortest in seconds.
template <typename F>
double best_time(F&& f, int runs = 15) {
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
  std::vector<uint8_t> a(size_t(W) * H, 7), b(a.size());
  // Every goal but the reference's is a multiple of this time, so an error here would shift them
  // all; it takes the best of 50 runs.
  const double copy = best_time([&] {
    std::memcpy(b.data(), a.data(), a.size());
    benchmark::ClobberMemory();
  }, 50);
  const double full = best_time([&] { s.full(); });
  const double steady = best_time([&] { s.steady(); });
  const double scroll = best_time([&] { s.scroll(); });
  const double units = best_time([&] { s.move_units(); });
  // Draws the records left by the last moving-units frame, and takes 5 runs instead of 15.
  const double ref = best_time([&] { s.reference(); }, 5);
  // Draws once more so that the record count printed below comes from a full redraw.
  s.full();
  std::printf("\nSummary (best runs, 1024 x 768, %zu objects, %d records drawn): memcpy of the frame %.3f ms\n",
              s.objects.size(), s.review->map_view->previous_list->record_count(), copy * 1e3);
  // With a copy of 0.05 ms and a full redraw of 1.2 ms the first figure is 24.0, within the goal;
  // a reference of 4.8 ms is then 4.0 times the full redraw.
  std::printf("  (a) full redraw %.3f ms = %.1f x memcpy (goal <= 30); reference %.3f ms = %.1f x the full redraw "
              "(goal >= 3)\n",
              full * 1e3, full / copy, ref * 1e3, ref / full);
  std::printf("  (b) steady frame %.3f ms = %.1f x memcpy (goal <= 3)\n", steady * 1e3, steady / copy);
  std::printf("  (c) 8-pixel scroll %.3f ms = %.1f x memcpy (goal <= 10)\n", scroll * 1e3, scroll / copy);
  std::printf("  (d) 100 units moving %.3f ms = %.1f x memcpy (goal <= 10)\n", units * 1e3, units / copy);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Uses the scene the benchmarks left behind, or builds it now if none of those selected needed
  // it.
  print_summary();
  return 0;
}
