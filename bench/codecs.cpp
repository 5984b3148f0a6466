// The game's DEFLATE codecs against zlib on the same data in the same run: compression
// speed and size against levels 6 and 1, decompression speed against zlib's inflate.
// The corpus is made the same way on every machine: the text sources the game ships,
// generated English-like text, a generated tile map and generated object records.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/core/deflate.h"
#include "app/core/inflate_raw.h"
#include "testing/codec_corpus.h"

namespace {

using namespace testing_support;

struct Sample {
  std::string name;
  std::vector<uint8_t> data;
};

std::vector<uint8_t> shipped_text() {
  namespace fs = std::filesystem;
  // The folder is found from this source's own path, two levels up. If it cannot be opened, the
  // error code keeps the iterator from throwing, the list stays empty and the text sample consists
  // of the generated words alone.
  fs::path root = fs::path(__FILE__).parent_path().parent_path() / "data-src";
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& e : fs::recursive_directory_iterator(root, ec))
    if (e.is_regular_file()) files.push_back(e.path());
  // Directory iteration has no set order, so without the sort the corpus could differ between
  // machines and the sizes would not compare.
  std::sort(files.begin(), files.end());
  std::vector<uint8_t> out;
  // Each folder once, in name order.
  std::vector<fs::path> folders;
  for (const auto& f : files)
    if (std::find(folders.begin(), folders.end(), f.parent_path()) == folders.end()) folders.push_back(f.parent_path());
  for (const auto& d : folders) {
    auto part = corpus_folder_text(d);
    out.insert(out.end(), part.begin(), part.end());
  }
  return out;
}

// Built once, on the first call, so the references the benchmarks hold stay valid. The order is
// part of the interface: the benchmark arguments 0 to 3 are indexes into it.
const std::vector<Sample>& samples() {
  static const std::vector<Sample> s = [] {
    std::vector<Sample> v;
    auto text = shipped_text();
    auto words = corpus_words(400000, 1);
    text.insert(text.end(), words.begin(), words.end());
    v.push_back({"text", text});
    v.push_back({"map", corpus_map(256, 256, 2)});
    v.push_back({"records", corpus_records(20000, 3)});
    std::vector<uint8_t> all;
    // The joined sample is gathered in its own vector and added after the loop, since growing v
    // while walking it would invalidate the iteration.
    for (const auto& x : v) all.insert(all.end(), x.data.begin(), x.data.end());
    v.push_back({"all", all});
    return v;
  }();
  return s;
}

std::vector<uint8_t> zlib_deflate(const std::vector<uint8_t>& in, int level) {
  z_stream z{};
  // Negative window bits ask zlib for a raw DEFLATE stream, with a 32 KB window and no header or
  // checksum. That is the form inflate_raw() is given, and zlib_inflate() must use the same -15.
  deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  // deflateBound() is the worst case for this input, so one call with Z_FINISH can complete the
  // stream without a loop for more output space.
  std::vector<uint8_t> out(deflateBound(&z, in.size()) + 16);
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// out must already have the full decompressed size: the single Z_FINISH call has no way to grow
// it. The return value is the number of bytes written.
size_t zlib_inflate(const std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
  z_stream z{};
  inflateInit2(&z, -15);
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  inflate(&z, Z_FINISH);
  size_t n = z.total_out;
  inflateEnd(&z);
  return n;
}

// Our decoder in the stream's way: pieces of 65,536 bytes.
size_t our_inflate(const std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
  // A new state for every stream. Its allocation is part of the measured time, as inflateInit2()
  // is on zlib's side.
  auto state = std::make_unique<Inflate_State>();
  size_t used = 0, produced = 0;
  for (;;) {
    // The counts go in as what is available and come back as what was used and written. A stream
    // of 150,000 bytes comes out as 65,536, 65,536 and 18,928.
    uint32_t in_count = static_cast<uint32_t>(in.size() - used);
    uint32_t out_count = static_cast<uint32_t>(std::min<size_t>(65536, out.size() - produced));
    int r = inflate_raw(in.data(), static_cast<uint32_t>(used), in_count, out.data() + produced, 0, out_count,
                        state.get(), 0);
    used += in_count;
    produced += out_count;
    // Any nonzero result ends the loop, and so does a call that wrote nothing; without the second
    // test a full output buffer could keep it going forever.
    if (r != 0 || out_count == 0) return produced;
  }
}

void BM_Deflate_Ours(benchmark::State& state) {
  const auto& s = samples()[state.range(0)];
  size_t size = 0;
  for (auto _ : state) {
    auto z = deflate_bytes(s.data.data(), s.data.size());
    size = z.size();
    benchmark::DoNotOptimize(z.data());
  }
  state.SetLabel(s.name);
  // Counts the uncompressed bytes here and in the other three benchmarks, so all the speeds are on
  // the same scale, however small the output is.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.data.size()));
  state.counters["out_bytes"] = static_cast<double>(size);
}

void BM_Deflate_Zlib(benchmark::State& state) {
  const auto& s = samples()[state.range(0)];
  const int level = static_cast<int>(state.range(1));
  size_t size = 0;
  for (auto _ : state) {
    auto z = zlib_deflate(s.data, level);
    size = z.size();
    benchmark::DoNotOptimize(z.data());
  }
  state.SetLabel(s.name + " level " + std::to_string(level));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.data.size()));
  state.counters["out_bytes"] = static_cast<double>(size);
}

void BM_Inflate_Ours(benchmark::State& state) {
  const auto& s = samples()[state.range(0)];
  // Both decoders read zlib's level 6 output, so they are timed on identical input. Compressing it
  // and allocating the output happen outside the loop.
  auto z = zlib_deflate(s.data, 6);
  std::vector<uint8_t> out(s.data.size());
  for (auto _ : state) benchmark::DoNotOptimize(our_inflate(z, out));
  state.SetLabel(s.name);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.data.size()));
}

void BM_Inflate_Zlib(benchmark::State& state) {
  const auto& s = samples()[state.range(0)];
  auto z = zlib_deflate(s.data, 6);
  std::vector<uint8_t> out(s.data.size());
  for (auto _ : state) benchmark::DoNotOptimize(zlib_inflate(z, out));
  state.SetLabel(s.name);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.data.size()));
}

BENCHMARK(BM_Deflate_Ours)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
// Every sample at both levels, eight runs in all; the second argument is the level.
BENCHMARK(BM_Deflate_Zlib)->ArgsProduct({{0, 1, 2, 3}, {1, 6}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Inflate_Ours)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Inflate_Zlib)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// Best of several runs, in seconds.
template <typename F>
double best_time(F&& f, int runs = 7) {
  // The minimum is kept because interruptions can only lengthen a run. The start value is above
  // any real time, and it would be returned if runs were 0.
  double best = 1e9;
  for (int i = 0; i < runs; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    best = std::min(best, t);
  }
  return best;
}

// The ratios, printed after the benchmark table.
void print_summary() {
  std::printf("\nSummary (best of 7 runs; speed ratio > 1 means ours is faster)\n");
  std::printf("%-8s %9s | %9s %9s %9s | %7s %7s | %8s %8s %8s | %8s %8s %7s\n", "sample", "bytes", "ours", "zlib-6",
              "zlib-1", "size/6", "size/1", "MB/s", "z6 MB/s", "z1 MB/s", "inf MB/s", "zinf", "inf x");
  for (const auto& s : samples()) {
    auto ours = deflate_bytes(s.data.data(), s.data.size());
    auto z6 = zlib_deflate(s.data, 6);
    auto z1 = zlib_deflate(s.data, 1);
    double mb = static_cast<double>(s.data.size()) / 1e6;
    double t_ours = best_time([&] { benchmark::DoNotOptimize(deflate_bytes(s.data.data(), s.data.size())); });
    double t_z6 = best_time([&] { benchmark::DoNotOptimize(zlib_deflate(s.data, 6)); });
    double t_z1 = best_time([&] { benchmark::DoNotOptimize(zlib_deflate(s.data, 1)); });
    std::vector<uint8_t> out(s.data.size());
    // Decompression is timed as the best of 15 runs instead of the default 7, for both decoders
    // alike.
    double t_inf = best_time([&] { benchmark::DoNotOptimize(our_inflate(z6, out)); }, 15);
    double t_zinf = best_time([&] { benchmark::DoNotOptimize(zlib_inflate(z6, out)); }, 15);
    // Size ratios below 1 mean our output is smaller: 1,040 bytes against 1,000 gives 1.04, within
    // the goal of 1.05. The last column is zlib's time over ours, so there above 1 is better.
    std::printf("%-8s %9zu | %9zu %9zu %9zu | %7.4f %7.4f | %8.1f %8.1f %8.1f | %8.1f %8.1f %7.2f\n", s.name.c_str(),
                s.data.size(), ours.size(), z6.size(), z1.size(), static_cast<double>(ours.size()) / z6.size(),
                static_cast<double>(ours.size()) / z1.size(), mb / t_ours, mb / t_z6, mb / t_z1, mb / t_inf,
                mb / t_zinf, t_zinf / t_inf);
  }
  std::printf("size/6: our compressed size over zlib level 6 (goal <= 1.05); "
              "inf x: zlib inflate time over ours (goal >= 1)\n");
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // A mistyped option ends the program with 1 before anything is measured.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The summary does its own timing, so it covers all four samples even when a filter left
  // benchmarks out.
  print_summary();
  return 0;
}
