// The rule engine's saved record on arbitrary bytes, read as a loaded game reads it: refused
// whole or read; once the stand-in facts and actions are registered again, it is run only
// when every rule checks, runs without harm, and saves back to the bytes it came from.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ai/tests/rule_test_fixture.h"
#include "app/core/compressed_stream.h"
#include "testing/temp_dir.h"

namespace {
using cs = compressed_stream;

std::vector<uint8_t> saved(const KVO_Rule_System& r, const std::string& path) {
  const int h = cs::open_write(path);
  if (h < 0) return {};
  r.save(h);
  cs::close(h);
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}
}  // namespace

// The stream reads files: each input is written into this process's folder, stored rather
// than compressed (the reader meets the same bytes; deflating them cost a fifth of a run).
static int run(const std::uint8_t* data, std::size_t size) {
  static const testing_support::Temp_Dir scratch;
  const std::string in_path = scratch.str() + "/in.bin", out_path = scratch.str() + "/out.bin";
  int h = cs::open_write(in_path);
  if (h < 0) return 0;
  if (size) cs::write(h, data, uint32_t(size));
  cs::close(h);
  h = cs::open_read(in_path);
  if (h < 0) return 0;
  rule_test::Reader_Fixture f({}, h);
  cs::close(h);
  if (!f.reader.ok || !f.reader.check_rules()) return 0;
  for (int32_t slot = 0; slot < f.reader.rule_set_count(); ++slot) {
    f.reader.evaluate_rules(slot);
    f.reader.dump_rule_set(slot);
  }
  // Evaluating changes no stored field but the enabled flags the stand-ins do not touch.
  const std::vector<uint8_t> first = saved(f.reader, out_path);
  h = cs::open_read(out_path);
  if (h < 0) return 0;
  rule_test::Reader_Fixture again({}, h);
  cs::close(h);
  if (!again.reader.ok || !again.reader.check_rules()) __builtin_trap();
  if (saved(again.reader, out_path) != first) __builtin_trap();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  compression_enabled = 0;
  run(data, size);
  compression_enabled = 1;
  return 0;
}
