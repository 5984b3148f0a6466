// skarn-tool world: compiles the text world data into a world data file with the game's own
// compiler (the code "skarnhold loaddb" runs), and lists what a world data file holds.
#include <cstdio>
#include <filesystem>
#include <string>

#include "media/kvo_color_table.h"
#include "media/kvo_sound.h"
#include "media/kvo_sprite.h"
#include "platform/files.h"
#include "tools/skarn-tool/commands.h"
#include "world/kvo_civilization.h"
#include "world/kvo_effects.h"
#include "world/kvo_map.h"
#include "world/kvo_task_list.h"
#include "world/vorsk_world.h"
#include "world/world_text_report.h"

namespace skarn_tool {

namespace {

// Compiles text sources into a world data file and prints the tables of a finished one. The entry
// function at the end hands the sheet, run and map subcommands all that follows their name, and
// checks the argument counts of compile and dump itself. Those two each work on a VORSK_World that
// lives for one call: compile converts through it and collects messages in a report, while dump
// loads the file into it and then prints it table by table. Compile also changes the current
// folder of the whole process while it converts.
const char* const world_usage =
    "usage: skarn-tool world compile LIST OUT\n"
    "       skarn-tool world dump FILE\n"
    "       skarn-tool world sheet FILE OUT.bmp\n"
    "       skarn-tool world map FILE OUT.bmp [options]\n"
    "       skarn-tool world run --seed S --steps N [options]\n"
    "  compile  reads the text world list LIST (such as vk_wrld.txt) and the files it names,\n"
    "           which are found beside it, and writes the world data file OUT. Every source\n"
    "           that cannot be opened and every line that cannot be read is reported with its\n"
    "           file and line; then nothing is written and the old OUT is kept.\n"
    "  dump     reads a world data file as the game does and lists its tables and counts.\n"
    "  sheet    draws every sprite of a world data file into one 8-bit BMP for review\n"
    "           ('skarn-tool world sheet --help').\n"
    "  map      draws a map of the world's terrains, fog and units through the map view into\n"
    "           an 8-bit BMP ('skarn-tool world map --help').\n"
    "  run      plays a headless two-player game and prints a line of checksums per step\n"
    "           ('skarn-tool world run --help').\n";

// Both paths are made absolute and the current folder is noted before the folder changes;
// otherwise a relative OUT would land beside the list. Run from /work with data/list.txt and
// out.dat, it enters /work/data, passes the bare name list.txt and writes /work/out.dat. Returns 0
// only when the conversion succeeded.
int compile(const std::string& list, const std::string& out) {
  std::error_code ec;
  const std::filesystem::path target = std::filesystem::absolute(out, ec);
  const std::filesystem::path source = std::filesystem::absolute(list, ec);
  const std::string here = platform::current_directory();
  // The list names its files relative to itself, as the game's folder holds them.
  if (source.has_parent_path() && !platform::set_current_directory(source.parent_path().string()))
    return fail("cannot enter the folder of '" + list + "'");
  // Declared before the world, which keeps a pointer to it, so that it is destroyed after the
  // world. It has to be attached before the conversion for the messages to be collected.
  World_Text_Report report;
  VORSK_World world;
  world.text_report = &report;
  int ok = world.convert_text_data(target.string().c_str(), source.filename().string().c_str());
  // Done before the result is looked at, so the caller's folder is back on success and on failure
  // alike.
  platform::set_current_directory(here);
  for (const auto& e : report.errors) std::fprintf(stderr, "skarn-tool: %s\n", e.c_str());
  // When the report holds messages they have just been printed and the exit status is enough; a
  // failure without one gets a general message, so that it is not silent.
  if (!ok) return report.ok() ? fail("'" + out + "' was not written") : 1;
  return 0;
}

// The definitions whose records the civilisations, effects and task lists hold.
void dump_definitions(VORSK_World& w) {
  // A world without effects prints a count of 0; the size_t(0) gives both branches the type that
  // %zu expects.
  std::printf("effects: %zu\n", w.effects ? w.effects->effects.size() : size_t(0));
  if (w.effects) {
    for (size_t i = 0; i < w.effects->effects.size(); ++i) {
      const auto& e = w.effects->effects[i];
      std::printf("  %zu: %s, %zu command(s)\n", i, e.name.c_str(), e.commands.size());
    }
  }
  // Empty slots stay in the vector so that a list's index does not shift. With a list in slots 0
  // and 2 and nothing in slot 1, this prints "3 slots, 2 lists" and then lines for 0 and 2.
  size_t lists = 0;
  for (const auto& l : w.task_lists) lists += l != nullptr;
  std::printf("task lists: %zu slots, %zu lists\n", w.task_lists.size(), lists);
  for (size_t i = 0; i < w.task_lists.size(); ++i) {
    if (w.task_lists[i]) std::printf("  %zu: %d task(s)\n", i, w.task_lists[i]->task_count());
  }
  std::printf("civilisations: %zu\n", w.civilizations.size());
  for (size_t i = 0; i < w.civilizations.size(); ++i) {
    const auto* c = w.civilizations[i].get();
    // An empty slot still gets its line, so the numbers printed run on without a gap.
    if (!c) {
      std::printf("  %zu: none\n", i);
      continue;
    }
    size_t present = 0;
    for (const auto& p : c->prototypes) present += p != nullptr;
    std::printf("  %zu: %s, kind %d, style %d, %zu attribute(s), tree effect %d, %zu of %zu prototype slot(s)\n", i,
                c->name.c_str(), c->kind, c->style, c->attributes.size(), c->tech_tree_effect, present,
                c->prototypes.size());
    // Prototypes are printed with the id they carry themselves, not with the slot they were found
    // in.
    for (const auto& p : c->prototypes) {
      if (p) std::printf("    %d: %s, type %d, class %d\n", p->id, p->name.c_str(), p->type_code, p->unit_class);
    }
  }
}

// Prints the tables in a fixed order, most under a line with their count. The map, the researches
// and the technology tree may be absent; their sections are then left out without a message. A
// tool that compares two dumps depends on this order and wording.
void dump_world(VORSK_World& w) {
  std::printf("data-file values: %d %d %d %d\n", w.data_file_values[0], w.data_file_values[1],
              w.data_file_values[2], w.data_file_values[3]);
  std::printf("terrain restrictions: %d over %d terrains\n", w.restriction_count, w.terrain_count);
  // Only factors other than 0 are listed, so a terrain missing from a row has the factor 0. The
  // factors 1, 0 and 0.5 print as "0=1 2=0.5", and a row of zeros prints its number alone.
  for (size_t r = 0; r < w.restriction_factors.size(); ++r) {
    std::printf("  %zu:", r);
    for (size_t t = 0; t < w.restriction_factors[r].size(); ++t)
      if (w.restriction_factors[r][t] != 0) std::printf(" %zu=%g", t, double(w.restriction_factors[r][t]));
    std::printf("\n");
  }
  std::printf("colour tables: %zu\n", w.color_tables.size());
  for (const auto& c : w.color_tables)
    std::printf("  %d: type %d, colours %d %d %d %d %d %d %d\n", c->id, c->type, c->colors[0], c->colors[1],
                c->colors[2], c->colors[3], c->colors[4], c->colors[5], c->colors[6]);
  std::printf("sounds: %zu\n", w.sounds.size());
  for (const auto& s : w.sounds) {
    std::printf("  %d: %d variant(s)", s->id, s->variant_count);
    for (const auto& v : s->variants) std::printf(" %s (resource %d)", v.file_name, v.resource_id);
    std::printf("\n");
  }
  size_t present = 0;
  for (const auto& s : w.sprites) present += s != nullptr;
  std::printf("sprites: %zu slots, %zu present\n", w.sprites.size(), present);
  // A sprite without a name is counted as present above but not listed, so there can be fewer
  // lines than the count says.
  for (const auto& s : w.sprites) {
    if (s && !s->name.empty())
      std::printf("  %d: %s, shape %d, %d facet(s) x %d frame(s), layer %d\n", s->id, s->name.c_str(),
                  s->shape_resource_id, s->facet_count, s->frames_per_facet, s->layer);
  }
  if (w.map) {
    const KVO_Map& m = *w.map;
    std::printf("map: tile %d x %d, elevation step %d, %d terrain(s), %d border(s)\n", m.tile_width, m.tile_height,
                m.elevation_step, m.terrain_count, m.border_count);
    // Slots that have neither a name nor a loaded shape are passed over. The number printed is the
    // slot's index, so it can jump.
    for (size_t t = 0; t < m.terrains.size(); ++t) {
      const auto& e = m.terrains[t];
      if (!e.name.empty() || e.loaded)
        std::printf("  terrain %zu: %s, shape %d (%s), sound %d, %d object kind(s)\n", t, e.name.c_str(),
                    e.shape_resource, e.loaded ? "loaded" : "not loaded", e.sound_index, e.object_count);
    }
  }
  std::printf("prototype groups: %zu\n", w.master_groups.size());
  for (const auto& g : w.master_groups)
    std::printf("  %d: %s, %zu member(s)\n", g.number, g.name.c_str(), g.members.size());
  dump_definitions(w);
  if (w.research) {
    std::printf("researches: %d\n", w.research->count());
    for (int n = 0; n < w.research->count(); ++n) {
      const auto* d = w.research->get(n);
      std::printf("  %d: %s, time %d, effect %d, at %d\n", n, d->name.c_str(), d->research_time, d->effect,
                  d->location);
    }
  }
  std::printf("tuning values: %d %d %d %d %d %d %d\n", w.tuning[0], w.tuning[1], w.tuning[2], w.tuning[3],
              w.tuning[4], w.tuning[5], w.tuning[6]);
  if (w.tech_tree)
    std::printf("technology tree: %zu age(s), %zu building(s), %zu unit(s), %zu research(es)\n",
                w.tech_tree->ages.size(), w.tech_tree->buildings.size(), w.tech_tree->units.size(),
                w.tech_tree->researches.size());
}

// The separate test for the file lets a wrong path be told apart from a file that exists but does
// not load.
int dump(const std::string& file) {
  if (!platform::file_exists(file)) return fail("cannot open '" + file + "'");
  VORSK_World world;
  if (!world.load_data_file(file.c_str(), nullptr, nullptr))
    return fail("'" + file + "' is not a whole world data file (tag \"VER 5.9\")");
  // The tag is fixed text here, not read back from the world: a file that did not load has already
  // returned above.
  std::printf("%s: world data file \"VER 5.9\"\n", file.c_str());
  dump_world(world);
  return 0;
}

}  // namespace

// The order of the tests matters. Sheet, run and map are matched before the general help test,
// which would otherwise answer for them, and the test for empty arguments stands ahead of the
// first unguarded use of args[0].
int world_command(const Arguments& args) {
  // The subcommands with usages of their own answer their --help themselves.
  if (!args.empty()) {
    const Arguments rest(args.begin() + 1, args.end());
    if (args[0] == "sheet") return world_sheet_command(rest);
    if (args[0] == "run") return world_run_command(rest);
    if (args[0] == "map") return world_map_command(rest);
  }
  if (wants_help(args)) {
    std::fputs(world_usage, stdout);
    return 0;
  }
  if (args.empty()) return usage_error("world needs a subcommand", world_usage);
  if (args[0] == "compile") {
    // The count includes the subcommand's own name, so LIST and OUT make three.
    if (args.size() != 3) return usage_error("world compile needs LIST and OUT", world_usage);
    return compile(args[1], args[2]);
  }
  if (args[0] == "dump") {
    if (args.size() != 2) return usage_error("world dump needs FILE", world_usage);
    return dump(args[1]);
  }
  return usage_error("unknown world command '" + args[0] + "'", world_usage);
}

}  // namespace skarn_tool
