// skarn-tool scenario dump: prints the scenario records of a scenario file (".scx") as the
// game reads them: the raw header, the player slots, the messages, the presentation names,
// the computer-player file names with the lengths of their embedded texts, the game part's
// victory settings and the timed events. Nothing of the map or the objects is read.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "app/core/compressed_stream.h"
#include "media/kvo_picture.h"
#include "scenario/vorsk_scenario.h"
#include "tools/skarn-tool/commands.h"

namespace skarn_tool {

namespace {

const char* const scenario_usage =
    "usage: skarn-tool scenario dump FILE\n"
    "\n"
    "  prints the header and the scenario information of a scenario file: one line a field,\n"
    "  \"slot N\" lines for the active slots, \"event N\" lines for the timed events. A file\n"
    "  that is not a scenario, or whose records are cut or damaged, gives 1.\n";

using cs = compressed_stream;

std::string quoted(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') out += '\\', out += char(c);
    else if (c == '\n') out += "\\n";
    else if (c < 32 || c == 127) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else out += char(c);
  }
  return out + "\"";
}

int dump(const std::string& path) {
  const int h = cs::open_read(path);
  if (h < 0) return fail("cannot open '" + path + "'");
  char version[5] = {};
  if (cs::read_raw(h, version, 4) != 4 || std::strcmp(version, "1.22") != 0) {
    cs::close(h);
    return fail("'" + path + "' is not a scenario file of version 1.22");
  }
  VORSK_Scenario_Header header(h);
  if (header.load_failed) {
    cs::close(h);
    return fail("the header of '" + path + "' is cut or damaged");
  }
  stream_read_failed = 0;
  (void)cs::read_i32(h);   // the id cursor
  std::unique_ptr<VORSK_Scenario> s = std::make_unique<VORSK_Scenario>(h, nullptr, 1);
  const bool damaged = stream_read_failed != 0;
  cs::close(h);
  if (damaged) return fail("the scenario information of '" + path + "' is cut or damaged");

  std::printf("header version: %d\n", int(header.version));
  std::printf("header time: %d\n", int(header.time_stamp));
  std::printf("header description: %s\n", header.get_description() ? quoted(header.description).c_str() : "none");
  std::printf("header custom objectives: %d\n", int(header.has_custom_objectives));
  std::printf("header players: %d\n", int(header.player_count));
  std::printf("version: %.2f\n", double(s->get_version()));
  std::printf("file name: %s\n", quoted(s->get_file_name()).c_str());
  for (int32_t i = 0; i < KVO_Scenario::SLOTS; ++i) {
    if (!s->get_player_active(i)) continue;
    std::printf("slot %d: name %s, human %d, civilisation %d, AI type %d, start values", int(i),
                quoted(s->get_player_name(i)).c_str(), int(s->get_player_is_human(i)),
                int(s->get_player_civilization(i)), int(s->get_player_ai_type(i)));
    for (int k = 0; k < 6; ++k) std::printf(" %d", int(s->get_start_value(i, k)));
    std::printf(", era %d\n", int(s->get_starting_era(i)));
    static const char* const kinds[3] = {"build list", "city plan", "rule set"};
    for (int32_t k = 0; k < 3; ++k) {
      const auto kind = KVO_Scenario::File_Kind(k);
      std::printf("slot %d %s: %s, embedded %d bytes\n", int(i), kinds[k], quoted(s->get_file_kind_name(kind, i)).c_str(),
                  int(s->get_embedded_text(kind, i) ? s->get_embedded_text(kind, i)->size() : 0));
    }
  }
  for (int32_t k = 0; k < KVO_Scenario::MESSAGES; ++k)
    std::printf("message %d (id %d): %s\n", int(k), int(s->get_message_id(k)),
                s->has_message(k) ? quoted(s->get_message(k)).c_str() : "none");
  for (int32_t k = 0; k < 3; ++k) std::printf("media %d: %s\n", int(k), quoted(s->get_media_name(k)).c_str());
  const KVO_Picture* picture = s->get_bitmap();
  std::printf("bitmap: %s, %d x %d\n", quoted(s->get_bitmap_name()).c_str(), picture ? int(picture->width) : 0,
              picture ? int(picture->height) : 0);
  std::printf("victory: type %d, values %d %d, custom", int(s->get_victory_type()), int(s->get_victory_value_a()),
              int(s->get_victory_value_b()));
  for (int k = 1; k <= 5; ++k) std::printf(" %d", int(s->get_victory_value(k)));
  std::printf(", all objectives %d, allied victory %d\n", int(s->get_all_objectives()), int(s->get_allied_victory()));
  int32_t vx = -1, vy = -1;
  s->get_start_view(vx, vy);
  std::printf("start view: %d %d\n", int(vx), int(vy));
  const auto& events = s->timed_script->events;
  std::printf("timed events: %d, last run %.3f\n", int(events.size()), double(s->timed_script->last_run));
  for (size_t n = 0; n < events.size(); ++n) {
    const KVO_Timed_Event& e = events[n];
    std::printf("event %d: time %.3f, kind %d, prototype %d, player %d, at %.3f %.3f %.3f, subject %d, target %d\n",
                int(n), double(e.time), int(e.kind), int(e.prototype), int(e.player), double(e.x), double(e.y),
                double(e.z), int(e.subject_key), int(e.target_key));
  }
  return 0;
}

}  // namespace

int scenario_command(const Arguments& args) {
  if (wants_help(args)) {
    std::fputs(scenario_usage, stdout);
    return 0;
  }
  if (args.size() != 2 || args[0] != "dump") return usage_error("scenario takes dump and a file", scenario_usage);
  return dump(args[1]);
}

}  // namespace skarn_tool
