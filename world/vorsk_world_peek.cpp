// What the saved-game list shows of a saved game, read with the loader's own readers as far
// as the map's size and no further: the rule records (whose length varies), the world's head
// and the map's first fields. The file is then read on to its end, so one that is cut short
// is not shown as whole. No world is made and nothing of the running game is touched.
#include "ai/kvo_rule_reader.h"
#include "ai/kvo_rule_script_state.h"
#include "app/core/compressed_stream.h"
#include "app/core/record_io.h"
#include "world/kvo_map.h"
#include "world/vorsk_world.h"

using cs = compressed_stream;

std::optional<VORSK_World::Saved_Game_Summary> VORSK_World::peek_saved_game(const std::string& path) {
  const int h = cs::open_read(path);
  if (h < 0) return std::nullopt;
  Saved_Game_Summary s;
  bool ok = read_saved_game_tag(h, nullptr);
  if (ok) {
    KVO_Rule_Reader* engine = nullptr;
    KVO_Rule_Script_State* state = nullptr;
    ok = read_saved_rules(h, nullptr, engine, state);
    if (ok && state) s.map_type = state->game_settings[KVO_Rule_Script_State::MAP_TYPE];
    delete_ai_rule_system(state);
    delete engine;
  }
  KVO_Saved_World_Head head;
  ok = ok && head.read(h);
  if (ok) {
    s.time = head.time;
    KVO_Stream_Reader in(h);
    ok = KVO_Map::read_state_size(in, s.map_width, s.map_height) && !stream_read_failed;
  }
  ok = ok && read_saved_game_to_end(h);
  cs::close(h);
  if (!ok) return std::nullopt;
  return s;
}
