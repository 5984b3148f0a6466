// The default world the file fuzz targets load their input into: the world data read once,
// a temporary file the input is written to, and a few forced steps on what was read.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/clock.h"
#include "platform/files.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/vorsk_world.h"

// Targets keep one for the whole run: the movement searches are bound to the world until exit.
struct Fuzz_Default_World {
  Fuzz_Default_World(const char* prefix, const char* extension)
      : temp(platform::create_temp_file({}, prefix, extension)) {
    if (temp.file) std::fclose(temp.file);
    loaded = world.load_data_file(SKARN_GAME_DIR "/data/kelvor.dat", nullptr, nullptr) != 0;
    platform::use_manual_clock(0);
    if (loaded) empty_world();
  }

  // Every input starts at the same time: the steps take the program's clock, and a loaded
  // game's times are set from it.
  static void restart_clock() { platform::set_manual_time(0); }

  // The input as the file the world reads, the clock restarted; false when the target
  // cannot run.
  bool write_input(const uint8_t* data, size_t size) const {
    if (!loaded || !temp.file) return false;
    restart_clock();
    std::FILE* out = std::fopen(temp.native_path.c_str(), "wb");
    if (!out) return false;
    if (size) std::fwrite(data, 1, size, out);
    std::fclose(out);
    return true;
  }

  // The input as the whole stream of the file, in deflate's stored blocks: the fuzzer still
  // reaches every field, and the stream hands them out of its buffer rather than one file
  // read each.
  bool write_input_stored(const uint8_t* data, size_t size) const {
    if (!loaded || !temp.file) return false;
    restart_clock();
    return write_stored(temp.native_path, data, size);
  }

  static bool write_stored(const std::string& path, const uint8_t* data, size_t size) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    size_t at = 0;
    do {
      const size_t n = std::min<size_t>(size - at, 65535);
      const uint8_t head[5] = {uint8_t(at + n == size ? 1 : 0), uint8_t(n), uint8_t(n >> 8), uint8_t(~n),
                               uint8_t(~n >> 8)};
      std::fwrite(head, 1, sizeof head, out);
      if (n) std::fwrite(data + at, 1, n, out);
      at += n;
    } while (at < size);
    return std::fclose(out) == 0;
  }

  // Every input ends, and the first begins, with the world emptied and its map one tile:
  // a load keeps the map's grid and its structures until the next map replaces them, and
  // an input that makes more than it frees is run again by the fuzzer's leak check.
  void empty_world() {
    world.reset();
    world.empty_registries();
    empty_map();
  }
  // Enough after a refused load, which has reset the world.
  void empty_map() {
    if (world.map) world.map->new_map(1, 1);
  }

  void run_steps(int steps) {
    world_forced_step = 1;
    for (int i = 0; i < steps; ++i) {
      platform::advance_manual_time(100);
      world.update();
    }
    world_forced_step = 0;
  }

  platform::Temp_File temp;
  VORSK_World world;
  bool loaded = false;
};
