// The launcher's compositions of a button picture (240 x 60) and a text mask (220 x 40) onto
// the 500 x 460 back buffer: the fast filter against the plain one in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "launcher/clt_image_filter.h"

namespace {

struct Scene {
  CltImage back, picture, mask;
  Scene() {
    back.Create(*clt_BuiltInFormat(PF_BGRA32), 500, 460, 3);
    picture.Create(*clt_BuiltInFormat(PF_BGRA32), 240, 60, 1);
    mask.Create(*clt_BuiltInFormat(PF_GREY8), 220, 40, 1);
    // The casts wrap at 256, so the bytes run through many values: i = 37 gives 259, stored as 3.
    // The mask repeats nine levels from 0 to 248, so it has empty, partial and nearly full
    // coverage.
    for (std::uint32_t i = 0; i < back.m_nSize; ++i) back.m_pBits[i] = static_cast<std::uint8_t>(i * 7);
    for (std::uint32_t i = 0; i < picture.m_nSize; ++i) picture.m_pBits[i] = static_cast<std::uint8_t>(i * 13 + 5);
    for (std::uint32_t i = 0; i < mask.m_nSize; ++i) mask.m_pBits[i] = static_cast<std::uint8_t>((i % 9) * 31);
  }
};

// Built on first use and shared by both filters. The back buffer is never reset, so each button is
// blended over the result of the one before.
Scene& scene() {
  static Scene s;
  return s;
}

// One button drawn: its picture, then its text mask in the state colour.
void draw_button(CltImageFilter& f) {
  Scene& s = scene();
  // The picture must come first: the text, 220 x 40 at (141, 181), lies wholly within the
  // picture's 240 x 60 at (130, 170) and is blended onto it.
  f.BlendImage(0, s.back, s.picture, 130, 170);
  f.BlendColour(0, s.back, s.mask, 141, 181, 0x0053A4ADu);
}

void BM_Button_Plain(benchmark::State& state) {
  CltImageFilter f;
  for (auto _ : state) draw_button(f);
}
void BM_Button_Fast(benchmark::State& state) {
  CltImageFilterFast f;
  for (auto _ : state) draw_button(f);
}
BENCHMARK(BM_Button_Plain)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Button_Fast)->Unit(benchmark::kMicrosecond);

// Returns the seconds for 50 calls in the quickest run; disturbance from outside only adds time,
// so the minimum is the steadiest figure.
template <typename F>
double best_time(F&& f, int runs = 15) {
  double best = 1e9;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int n = 0; n < 50; ++n) f();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  CltImageFilter plain;
  CltImageFilterFast fast;
  const double t_plain = best_time([&] { draw_button(plain); });
  const double t_fast = best_time([&] { draw_button(fast); });
  // A best run of 0.005 s is 0.005 / 50 x 1e6 = 100 us a button. A ratio above 1 means the fast
  // filter is quicker.
  std::printf("\nSummary (best of 15 runs of 50 buttons): plain %.1f us, fast %.1f us a button, ratio %.2f (goal >= 2)\n",
              t_plain / 50 * 1e6, t_fast / 50 * 1e6, t_plain / t_fast);
  return 0;
}
