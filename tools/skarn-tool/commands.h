// The subcommand families of skarn-tool. Each family lives in its own file and has one row
// in the table of main.cpp. A command gets the arguments after its own name and gives the
// exit code: 0 success, 1 failure, 2 bad usage.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class KVO_Map;
class VORSK_World;

namespace skarn_tool {

using Arguments = std::vector<std::string>;

int archive_command(const Arguments& args);
int deflate_command(const Arguments& args);
int inflate_command(const Arguments& args);
int shape_command(const Arguments& args);
int palette_command(const Arguments& args);
int world_command(const Arguments& args);
int map_command(const Arguments& args);
// "trace-view" (trace_view_cmd.cpp): prints the launcher's trace texts as they arrive.
int trace_view_command(const Arguments& args);
// "ai compile" (ai_cmd.cpp): a computer player's rule scripts read as a game would.
int ai_command(const Arguments& args);
// "scenario dump" (scenario_cmd.cpp): the scenario records of a scenario file.
int scenario_command(const Arguments& args);
// "campaign list|build|extract" (campaign_cmd.cpp): campaign files of scenarios.
int campaign_command(const Arguments& args);
// "world sheet" (world_sheet.cpp): the review sheet of a compiled world's sprites.
int world_sheet_command(const Arguments& args);
// "world run" (world_run.cpp): a whole headless game with a line of checksums per step.
int world_run_command(const Arguments& args);
// "world map" (world_map.cpp): the default world's map drawn through the map view.
int world_map_command(const Arguments& args);

// The map as "map generate" writes BASE.grid: a character a tile ('#' blocked, '~' water,
// ',' shallows, '.' land), a line a row.
std::string map_grid_text(KVO_Map& map);

// The world's map, players, objects and triggers as the scenario file `path`, with the
// header the game writes (map_cmd.cpp). 0, or 1 after telling why.
int write_scenario_file(VORSK_World& world, const std::string& path);
// "scenario build" (scenario_build.cpp): a scenario file from its text description.
int scenario_build(const std::string& description, const std::string& out, const std::string& world_file);

// Helpers shared by the families.
bool wants_help(const Arguments& args);
// Prints "skarn-tool: <message>" to stderr and gives 1.
int fail(const std::string& message);
// Prints the usage text to stderr and gives 2.
int usage_error(const std::string& message, const char* usage);
// A whole decimal 32-bit number, nothing else.
bool parse_int(const std::string& s, int32_t& v);
bool read_file(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);
// Writes the whole file or leaves the old one untouched.
bool write_file(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);

}  // namespace skarn_tool
