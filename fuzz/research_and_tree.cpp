// The research list and the technology tree on any bytes: both text readers, and both
// data-file readers through the compressed stream (compressed and stored); a player's
// research state read from the same bytes is then driven through its operations.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>

#include "app/core/compressed_stream.h"
#include "platform/files.h"
#include "world/vorsk_research.h"
#include "world/vorsk_tech_tree.h"
#include "world/world_text_report.h"

namespace {
// Writes the input to one temporary file and runs the readers over it: first the text forms, then
// the stream forms with compression_enabled at 1 and again at 0. A research list that loads goes
// to exercise, which drives new research state over a Fuzz_Player, whose attributes live in a map
// and whose other answers are fixed. Trees are only laid out, the text one through a copy.
class Fuzz_Player : public Research_Player {
 public:
  std::map<int, float> a;
  // Reading a number that was never set inserts it as 0, so exercise fills attributes 0 to 3
  // first.
  float get_attribute(int n) override { return a[n]; }
  void set_attribute(int n, float v) override { a[n] = v; }
  int civilization() override { return 1; }
  float get_reserved_amount(int) override { return 0; }
  float get_escrow_amount(int) override { return 0; }
  int get_rival_total() override { return 2; }
  bool civilization_bonuses() override { return true; }
  int game_type() override { return 0; }
  bool is_computer_player() override { return true; }
  int difficulty() override { return 0; }
  void record_age_event(int) override {}
  void apply_effect(int) override {}
};

void exercise(const VORSK_Research_List& list) {
  Fuzz_Player p;
  p.a[0] = p.a[1] = p.a[2] = p.a[3] = 1000;
  VORSK_Player_Research r(list, p, true);
  for (int n = 0; n < list.count() && n < 64; ++n) {
    // No call waits on the outcome of the one before: progress and completion are tried on every
    // entry reached.
    r.start(n, true, nullptr, -1);
    r.add_progress(n, 5);
    r.complete_with_dependents(n);
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::Temp_File t = platform::create_temp_file({}, "fuzz", ".txt");
  if (!t.file) return 0;
  std::fwrite(data, 1, size, t.file);
  // Closing flushes the buffered bytes; the readers below open the file by its path.
  std::fclose(t.file);
  {
    World_Text_Report report;
    VORSK_Research_List list;
    if (list.load_text(t.native_path, &report)) exercise(list);
    VORSK_Tech_Tree tree;
    tree.load_text(t.native_path, &report, nullptr);
    VORSK_Tech_Tree copy(tree);
    copy.clear_layout();
    copy.lay_out(nullptr);
    copy.propagate_disabled();
  }
  const std::int32_t saved = compression_enabled;
  for (std::int32_t compressed : {1, 0}) {
    compression_enabled = compressed;
    int h = compressed_stream::open_read(t.native_path);
    if (h < 0) continue;
    VORSK_Research_List list(h);
    bool list_ok = !stream_read_failed;
    compressed_stream::close(h);
    if (list_ok) exercise(list);
    // Opened anew so that the tree reader starts at the first byte, not where the list reader
    // stopped.
    h = compressed_stream::open_read(t.native_path);
    if (h < 0) continue;
    VORSK_Tech_Tree tree(h);
    if (!stream_read_failed) tree.lay_out(nullptr);
    compressed_stream::close(h);
  }
  // The flag is global and outlives this call.
  compression_enabled = saved;
  platform::remove_file(t.native_path);
  return 0;
}
