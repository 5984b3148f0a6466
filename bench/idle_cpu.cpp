// The real program's use of the processor while nothing needs it: at the Main Menu, in a game
// paused, and in a game alone that plays on. Each case starts a copy of the built game
// folder, lets it reach its screen, then reads the process's CPU time over 10 s of wall time
// and prints it as a share of one core (the reference: a core busy the whole time is 1.0).
// With a DISPLAY the window system backend runs, else the headless one on the real clock.
// Goals: under 0.05 at the Main Menu and paused; in a game what its frames and steps need.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/process.h"
#include "testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int MEASURE_SECONDS = 10;

// Nanoseconds the process has run on a processor (user and system), from the kernel's
// scheduler statistics; -1 when they cannot be read.
double cpu_ns(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  double ns = -1;
  if (in >> ns) return ns;
  return -1;
}

bool file_has_line(const fs::path& file, const std::string& line) {
  std::ifstream in(file);
  std::string l;
  while (std::getline(in, l))
    if (l == line) return true;
  return false;
}

// Starts the program with scripted input that ends at `last_step`, waits for the line that
// says the step was taken, and measures. 0 share and an error when it never gets there.
void measure(benchmark::State& state, const char* what, const std::string& clicks, const std::string& last_line) {
  for (auto _ : state) {
    testing_support::Temp_Dir dir;
    const fs::path game = dir.path() / "game";
    fs::copy(SKARN_GAME_DIR, game, fs::copy_options::recursive);
    for (const char* sub : {"config", "data", "run"}) fs::create_directories(dir.path() / sub);
    fs::permissions(dir.path() / "run", fs::perms::owner_all, fs::perm_options::replace);
    const bool display = std::getenv("DISPLAY") != nullptr;
    const fs::path out = dir.path() / "out.txt";
    // The program finds its data beside itself; the launch goes through a shell for the folder.
    platform::Child_Process child = platform::start_process(
        {"/bin/sh", "-c", "cd '" + game.string() + "' && exec ./skarnhold 2>/dev/null"},
        {std::string("SKARN_BACKEND=") + (display ? "sdl" : "null"), "SKARN_CLOCK=real", "SDL_AUDIODRIVER=dummy",
         "SKARN_CLOSE_AFTER_MS=120000", "SKARN_TEST_CLICKS=" + clicks,
         "SKARN_CONFIG_DIR=" + (dir.path() / "config").string(), "SKARN_DATA_DIR=" + (dir.path() / "data").string(),
         "XDG_RUNTIME_DIR=" + (dir.path() / "run").string()},
        out.string());
    if (child.pid == 0) {
      state.SkipWithError("the program could not be started");
      return;
    }
    const auto give_up = Clock::now() + std::chrono::seconds(60);
    while (!file_has_line(out, last_line) && Clock::now() < give_up &&
           platform::wait_process(child, 0) == -1)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!file_has_line(out, last_line)) {
      platform::kill_process(child);
      platform::wait_process(child, 5000);
      state.SkipWithError(("the program never printed \"" + last_line + "\"").c_str());
      return;
    }
    // A moment for what the last step started (the pause notice, the first steps).
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const double before = cpu_ns(child.pid);
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(MEASURE_SECONDS));
    const double after = cpu_ns(child.pid);
    const double wall_ns = double(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count());
    platform::kill_process(child);
    platform::wait_process(child, 5000);
    if (before < 0 || after < 0) {
      state.SkipWithError("the process's CPU time cannot be read");
      return;
    }
    const double share = (after - before) / wall_ns;
    state.counters["core_share"] = share;
    state.SetLabel(std::string(display ? "window system" : "headless") + ", share of one core over 10 s");
    std::printf("%s: %.3f of a core\n", what, share);
    std::fflush(stdout);
  }
}

const std::string TO_GAME = "Main Menu@347,250;PlayerName Dialog=Xena;Main Menu@603,170;MP Setup Screen@119,568";

void BM_Idle_Main_Menu(benchmark::State& state) { measure(state, "Main Menu", "Main Menu#16", "pressed key 16 on Main Menu"); }
void BM_Idle_Game_Paused(benchmark::State& state) {
  measure(state, "paused game", TO_GAME + ";Game Screen#19", "pressed key 19 on Game Screen");
}
void BM_Idle_Game_Playing(benchmark::State& state) {
  measure(state, "game alone", TO_GAME + ";Game Screen#16", "pressed key 16 on Game Screen");
}

}  // namespace

BENCHMARK(BM_Idle_Main_Menu)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_Idle_Game_Paused)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_Idle_Game_Playing)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
