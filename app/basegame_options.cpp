// The application object's settings: command-line options, the player settings kept in
// the registry, the game options block and its exchange, the detail level.
#include <cstring>
#include <fstream>
#include <string>

#include "app/basegame.h"
#include "app/core/command_line.h"
#include "app/core/registry_key.h"
#include "app/setup_seams.h"

namespace {

// While set, this function's figure takes the place of the kernel's clock.
double (*processor_speed_source)() = nullptr;

// The processor clock from the kernel's processor table; 0 when it cannot be read. (The
// game used to time the processor itself at the highest priority for five seconds; the
// kernel already knows the answer.)
double read_processor_speed() {
  // If the table cannot be opened, the first getline fails and the result is 0.0.
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line)) {
    // rfind from position 0 can match only at the start of the line, so this is a prefix test.
    // "cpu MHz : 2400.000" gives 2400.0, and the first such line with a colon decides.
    if (line.rfind("cpu MHz", 0) == 0) {
      std::size_t colon = line.find(':');
      if (colon != std::string::npos) return std::atof(line.c_str() + colon + 1);
    }
  }
  return 0.0;
}

}  // namespace

// Passing null goes back to the kernel's figure, or to the one already measured.
void set_processor_speed_source(double (*source)()) { processor_speed_source = source; }

double measure_processor_speed() {
  static double measured = 0.0;
  // The source is asked before the kept value is looked at, so a new source counts at once and its
  // answers are not kept.
  if (processor_speed_source) return processor_speed_source();
  if (measured > 0.0) return measured;
  double mhz = read_processor_speed();
  // Unknown: assume a machine fast enough for the highest detail.
  if (mhz <= 0.0) mhz = 1000.0;
  // The assumed 1000 is kept too, so a failed read is not tried again in this run.
  measured = mhz;
  return measured;
}

// A null word counts as absent; prog_info must already exist.
bool basegame::has_command_line_option(const char* word) const {
  if (!word) return false;
  return command_line::has_option(prog_info->command_line, word);
}

// Later tests override earlier ones, so their order matters. Options that are absent leave their
// fields as they were.
int basegame::parse_command_line() {
  // The second and third spellings may be null; the first is required.
  auto any = [this](const char* a, const char* b, const char* c) {
    return has_command_line_option(a) || (b && has_command_line_option(b)) ||
           (c && has_command_line_option(c));
  };
  if (any("NOSTARTUP", "NO STARTUP", "NO_STARTUP")) prog_info->no_startup = 1;
  if (any("SYSTEMMEMORY", "SYSTEM MEMORY", "SYSTEM_MEMORY")) prog_info->system_memory = 1;
  if (any("MIDIMUSIC", "MIDI MUSIC", "MIDI_MUSIC")) {
    prog_info->music = 1;
    prog_info->cd_music = 0;
    prog_info->midi_music = 1;
    prog_info->stream_music_a = 0;
    prog_info->stream_music_b = 0;
  }
  if (has_command_line_option("MSYNC")) msync = 1;
  if (has_command_line_option("MFILL")) fill_blit = 0;
  if (any("NOSOUND", "NO SOUND", "NO_SOUND")) prog_info->sound = 0;
  // Tested in this order, so the highest level present wins.
  static const char* const LEVELS[] = {"-G0", "-G1", "-G2", "-G3"};
  for (int level = 0; level < 4; ++level)
    if (has_command_line_option(LEVELS[level])) current_detail_level = level;
  if (has_command_line_option("RESEND1="))
    resend_values[0] = command_line::option_number(prog_info->command_line, "RESEND1=");
  if (has_command_line_option("RESEND2="))
    resend_values[1] = command_line::option_number(prog_info->command_line, "RESEND2=");
  if (any("LOGFPS", "LOG FPS", "LOG_FPS")) fps_log_wanted = 1;
  // This comes after the MIDIMUSIC block, which switches music on, so NOMUSIC wins when both are
  // given.
  if (any("NOMUSIC", "NO MUSIC", "NO_MUSIC")) prog_info->music = 0;
  // No sound means no music either, even if MIDIMUSIC was given.
  if (!prog_info->sound) prog_info->music = 0;
  if (prog_info->direct_draw && prog_info->full_screen) game_pointer = 1;
  // Tested after the full-screen rule above, so the player's wish for the normal mouse prevails.
  // setup_mouse reads the result.
  if (any("NORMALMOUSE", "NORMAL MOUSE", "NORMAL_MOUSE")) game_pointer = 0;
  return 1;
}

// An absent registry reads as -1, just like an absent value. The range tests below refuse -1, so
// those settings keep what they had.
void basegame::read_registry_settings() {
  registry_key* r = registry;
  auto read_user = [r](const char* name) { return r ? r->read_int(1, name) : -1; };

  // The detail level first: stored, or chosen from the processor speed.
  int level = read_user("Graphics Detail Level");
  if (level != -1) {
    current_detail_level = level;
    prog_info->detail_level = std::int16_t(level);
    detail_above_1 = level >= 2;
  } else {
    // The speed is stored under 0, the machine's side where "Custom Mouse" also lives; the
    // player's settings use 1. Once it is stored, later starts skip the measuring.
    int mhz = r ? r->read_int(0, "Processor Speed") : -1;
    if (mhz == -1) {
      mhz = int(measure_processor_speed());
      if (r) r->write_int(0, "Processor Speed", mhz);
    }
    // 209 gives level 1, 210 gives 2, and 310 or more gives 3. The 1000 assumed for an unknown
    // processor therefore lands on 3.
    if (mhz < 210) level = 1;
    else if (mhz < 310) level = 2;
    else level = 3;
    current_detail_level = level;
    prog_info->detail_level = std::int16_t(level);
    detail_above_1 = level >= 2;
    if (r) r->write_int(1, "Graphics Detail Level", level);
  }

  // Only a stored 2 turns the text off; with no value it is on.
  rollover_text = read_user("Rollover Text") == 2 ? 0 : 1;
  int style = read_user("Mouse Style");
  if (style == 1 || style == 2) prog_info->mouse_style = std::int16_t(style);
  // Speeds are stored in tenths: 15 becomes 1.5, and the range 1 to 160 covers 0.1 to 16.0.
  int speed = read_user("Game Speed");
  if (speed >= 1 && speed <= 160) game_speed = float(speed) * 0.1f;
  int mp_speed = read_user("MP Game Speed");
  if (mp_speed >= 1 && mp_speed <= 20) set_mp_game_speed(float(mp_speed) * 0.1f);
  // Stored as 1 to 5 but used as 0 to 4; write_registry_settings adds the 1 back.
  int diff = read_user("Difficulty");
  if (diff >= 1 && diff <= 5) difficulty = diff - 1;
  int scroll = read_user("Scroll Speed");
  if (scroll >= 10 && scroll <= 200) {
    prog_info->scroll_speed = scroll;
    prog_info->scroll_speed_in_effect = scroll;
  }
}

void basegame::write_registry_settings() {
  registry_key* r = registry;
  if (!r) return;
  // Taken from prog_info, not current_detail_level. A -G option changes only the latter, so a
  // level forced on the command line is not stored as the player's choice.
  r->write_int(1, "Graphics Detail Level", prog_info->detail_level);
  r->write_int(1, "Rollover Text", rollover_text ? 1 : 2);
  // A style other than 2 is stored as 1, so the reader finds a value it accepts.
  r->write_int(1, "Mouse Style", prog_info->mouse_style == 2 ? 2 : 1);
  r->write_int(1, "Game Speed", int(game_speed * 10.0f));
  r->write_int(1, "MP Game Speed", int(get_mp_game_speed() * 10.0f));
  r->write_int(1, "Difficulty", difficulty + 1);
  r->write_int(1, "Scroll Speed", prog_info->scroll_speed);
}

int basegame::get_detail_level() const { return current_detail_level; }

// The level lives in three fields that must change together; setting one alone would leave the
// others on the old level.
void basegame::set_detail_level(int level) {
  current_detail_level = level;
  prog_info->detail_level = std::int16_t(level);
  detail_above_1 = level >= 2;
}

// ---- The game options block -------------------------------------------------------------------

void basegame::set_single_player(int v) {
  // The two flags are written as a pair: 1 here clears the multiplayer byte, 0 sets it.
  options.set_byte(game_options_block::SINGLE_PLAYER, std::uint8_t(v));
  options.set_byte(game_options_block::MULTIPLAYER, v ? 0 : 1);
}

void basegame::set_multiplayer(int v) {
  options.set_byte(game_options_block::MULTIPLAYER, std::uint8_t(v));
  options.set_byte(game_options_block::SINGLE_PLAYER, v ? 0 : 1);
}

void basegame::set_map_dimensions(int width, int height, int third) {
  // Each dimension has one byte in the block, so only 0 to 255 survive the cast.
  options.set_byte(game_options_block::MAP_WIDTH, std::uint8_t(width));
  options.set_byte(game_options_block::MAP_HEIGHT, std::uint8_t(height));
  options.set_byte(game_options_block::MAP_THIRD, std::uint8_t(third));
}

int basegame::get_slot_version(int slot) const {
  if (slot < 0 || slot >= SLOTS) return 0;
  // The code is in the upper seven bits and bit 0 is a separate flag: a byte of 11 holds code 5
  // with the flag set.
  return options.byte(game_options_block::SLOT_VERSIONS + slot) >> 1;
}

void basegame::set_slot_version(int slot, int code) {
  if (slot < 0 || slot >= SLOTS) return;
  int o = game_options_block::SLOT_VERSIONS + slot;
  // Bit 0 is carried over. With the byte at 3 and code 5, (3 & 1) | (5 << 1) gives 11. Codes above
  // 127 lose their higher bits.
  options.set_byte(o, std::uint8_t((options.byte(o) & 1) | ((code & 0x7f) << 1)));
}

const char* basegame::get_slot_version_text(int slot) const {
  int code = get_slot_version(slot);
  // A slot without a code shows this program's own version.
  return slot_version_text(code == 0 ? 1 : code);
}

// Replaces the whole byte, bit 0 included, where set_slot_version keeps that bit.
void basegame::set_slot_byte(int slot, int value) {
  if (slot < 0 || slot >= SLOTS) return;
  options.set_byte(game_options_block::SLOT_VERSIONS + slot, std::uint8_t(value));
}

int basegame::get_team(int slot) const {
  if (slot < 0 || slot >= SLOTS) return 1;
  return options.byte(game_options_block::TEAMS + slot);
}

void basegame::set_team(int slot, int team) {
  if (slot < 0 || slot >= SLOTS) return;
  options.set_byte(game_options_block::TEAMS + slot, std::uint8_t(team));
}

void basegame::send_game_options() {
  // The flag is written as exactly 0 or 1 just before the block goes out.
  options.set_byte(game_options_block::SCENARIO_GAME, std::uint8_t(is_scenario_game() ? 1 : 0));
  seam::comm_set_game_options(*this, options.bytes().data(), game_options_block::SIZE);
}

void basegame::receive_game_options() {
  int length = 0;
  const std::uint8_t* data = seam::comm_get_game_options(*this, &length);
  // Only a block of exactly the expected size is taken; otherwise the present options stay as they
  // are.
  if (!data || length != game_options_block::SIZE) return;
  options.receive(std::span<const std::uint8_t>(data, std::size_t(length)));
}

int basegame::is_scenario_game() { return options.byte(game_options_block::SCENARIO_GAME); }
int basegame::is_not_scenario_game() { return options.byte(game_options_block::SCENARIO_GAME) ? 0 : 1; }
int basegame::is_campaign_game() { return campaign_flag; }
