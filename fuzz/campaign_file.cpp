// The campaign file reader on arbitrary bytes: whatever the table claims, every entry it
// offers to open lies inside the file, behind the table, and its texts keep their limits.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/core/compressed_stream.h"
#include "scenario/kvo_campaign.h"
#include "testing/temp_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The reader takes a file: each input is written into this process's own folder.
  static const testing_support::Temp_Dir scratch;
  const std::string folder = scratch.str() + "/";
  if (std::FILE* f = std::fopen((folder + "c.cpx").c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  KVO_Campaign c(folder, "c.cpx");
  const std::int64_t table_end = 264 + std::int64_t(c.get_scenario_count()) * 520;
  if (c.get_scenario_count() < 0 || (c.get_scenario_count() > 0 && table_end > std::int64_t(size))) __builtin_trap();
  if (c.get_name().size() > 255) __builtin_trap();
  for (int i = 0; i < c.get_scenario_count(); ++i) {
    const KVO_Campaign::Entry& e = c.entries()[std::size_t(i)];
    if (e.scenario_name.size() > 254 || e.file_name.size() > 256) __builtin_trap();
    const int h = c.open_scenario(i);
    if (h < 0) continue;
    if (!e.usable || e.offset < table_end || std::int64_t(e.offset) + e.size > std::int64_t(size)) __builtin_trap();
    std::uint8_t head[8];
    compressed_stream::read_raw(h, head, sizeof head);
    compressed_stream::close(h);
  }
  return 0;
}
