// skarn-tool palette: turns a palette source ("color" and "ramp" lines) into the palette
// text the game reads and into the shadow table "data\shadow.col".
#include <cstdio>
#include <string>

#include "media/palette_file.h"
#include "media/palette_source.h"
#include "media/mix_table_file.h"
#include "tools/skarn-tool/commands.h"

namespace skarn_tool {

namespace {

// Picks one of four jobs by the first argument and gives back the exit code. The three writing
// jobs run alike: read_source parses the whole source into entries, a media function turns them
// into text or blend tables, and the result goes to the output path, so a bad source is reported
// before the output is touched. The check job only reads a finished palette text. Messages travel
// in an error string until palette_command hands them to fail, while wrong arguments end in
// usage_error.
const char* const palette_usage =
    "usage: skarn-tool palette build SOURCE OUT.pal\n"
    "       skarn-tool palette shadow SOURCE OUT.col\n"
    "       skarn-tool palette mix SOURCE OUT.bln\n"
    "       skarn-tool palette check FILE.pal\n"
    "  build   writes the palette of SOURCE as the game's palette text (256 colours).\n"
    "  mix     writes the 20 blend tables of SOURCE that scenes fade with (\".bln\").\n"
    "  shadow  writes the shadow table of SOURCE: line i is the entry colour i becomes in\n"
    "          shadow (the nearest entry to colour i at half brightness, never a reserved\n"
    "          system entry 1-9 or 246-254).\n"
    "  check   reads a palette text as the game does and says whether it is whole.\n"
    "  SOURCE lines: 'color INDEX R G B' and 'ramp FIRST LAST R0 G0 B0 R1 G1 B1'; '#' starts\n"
    "  a comment. Every one of the 256 entries must be given exactly once.\n";

// A read failure leaves error as read_file set it; a parse failure puts the quoted path before the
// parser's detail, so the user sees which file is meant. The entries are for use only when this
// returns true.
bool read_source(const std::string& path, platform::Palette_Entries& entries, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!read_file(path, bytes, error)) return false;
  std::string detail;
  if (!parse_palette_source(std::string(bytes.begin(), bytes.end()), entries, detail)) {
    error = "'" + path + "' " + detail;
    return false;
  }
  return true;
}

// write_file takes bytes, so the text is copied as it stands, with no newline changed.
std::vector<uint8_t> bytes_of(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

}  // namespace

int palette_command(const Arguments& args) {
  if (wants_help(args)) {
    std::fputs(palette_usage, stdout);
    return 0;
  }
  if (args.empty()) return usage_error("palette needs a subcommand", palette_usage);
  const std::string& what = args[0];
  std::string error;
  if (what == "build" || what == "shadow") {
    if (args.size() != 3) return usage_error("palette " + what + " needs SOURCE and OUT", palette_usage);
    platform::Palette_Entries entries{};
    if (!read_source(args[1], entries, error)) return fail(error);
    // Both outputs are texts made from the same entries, so the two subcommands share this branch
    // and differ only here.
    const std::string text = what == "build" ? palette_file_text(entries) : shadow_table_text(entries);
    if (!write_file(args[2], bytes_of(text), error)) return fail(error);
    return 0;
  }
  if (what == "mix") {
    if (args.size() != 3) return usage_error("palette mix needs SOURCE and OUT", palette_usage);
    platform::Palette_Entries entries{};
    if (!read_source(args[1], entries, error)) return fail(error);
    // The writer gives back only success or failure, so the message is put together here instead
    // of coming from error.
    if (!write_mix_table_file(args[2], build_mix_tables(entries))) return fail("cannot write '" + args[2] + "'");
    return 0;
  }
  if (what == "check") {
    if (args.size() != 2) return usage_error("palette check needs FILE", palette_usage);
    std::vector<uint8_t> bytes;
    if (!read_file(args[1], bytes, error)) return fail(error);
    auto p = parse_palette_text(std::string(bytes.begin(), bytes.end()), 0);
    if (!p) return fail("'" + args[1] + "' is not a whole palette (fewer colours than it announces, or none)");
    std::printf("%u colours\n", p->size());
    return 0;
  }
  return usage_error("unknown palette subcommand '" + what + "'", palette_usage);
}

}  // namespace skarn_tool
