// skarn-tool campaign: lists a campaign file's scenarios, builds one from scenario files,
// and takes one scenario file out of it whole, through the game's own campaign reader.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/core/file_handles.h"
#include "app/core/win32_file.h"
#include "scenario/kvo_campaign.h"
#include "tools/skarn-tool/commands.h"

namespace skarn_tool {

namespace {

namespace fs = std::filesystem;

// Lists, builds and extracts campaign files, with campaign_command choosing the operation from the
// first argument and the argument count. list and extract open an existing file through
// KVO_Campaign and then work from its entries, while build uses the longer constructor, which
// writes the file. Neither constructor's outcome is returned, so callers must look at problem()
// before they trust the object. extract takes only the position and size from the entry and cuts
// the bytes out of the campaign file itself.
const char* const campaign_usage =
    "usage: skarn-tool campaign list FILE\n"
    "       skarn-tool campaign build OUT NAME SCENARIO...\n"
    "       skarn-tool campaign extract FILE INDEX OUT\n"
    "  list prints the campaign's name and, a line each, its scenarios: the name shown to\n"
    "  the player, the scenario file's name, its size and offset (\"empty\" for a scenario\n"
    "  that was not in the campaign when it was written). A damaged file gives 1.\n"
    "  build writes the campaign file OUT (\".cpx\") named NAME of the scenario files in\n"
    "  order, all of one folder, each shown under its file name without extension.\n"
    "  extract writes scenario INDEX (from 0) of FILE to OUT as the scenario file it was.\n";

// KVO_Campaign takes folder and file name apart, so the folder carries its own slash: "camp/a.cpx"
// gives "camp/", and a bare "a.cpx" gives an empty string.
std::string folder_of(const fs::path& p) {
  const std::string parent = p.parent_path().string();
  return parent.empty() ? std::string() : parent + "/";
}

int list(const std::string& file) {
  const fs::path p(file);
  KVO_Campaign c(folder_of(p), p.filename().string());
  // The test depends on the exact text of problem(). If that wording changes, a file that can't be
  // opened is listed and then reported as damaged.
  if (c.problem() == "cannot be opened") return fail("cannot open '" + file + "'");
  std::printf("name: \"%s\"\nscenarios: %d\n", c.get_name().c_str(), c.get_scenario_count());
  for (size_t i = 0; i < c.entries().size(); ++i) {
    const KVO_Campaign::Entry& e = c.entries()[i];
    if (e.usable)
      std::printf("scenario %zu: \"%s\" file \"%s\" size %d offset %d\n", i, e.scenario_name.c_str(),
                  e.file_name.c_str(), e.size, e.offset);
    else
      std::printf("scenario %zu: \"%s\" file \"%s\" empty\n", i, e.scenario_name.c_str(), e.file_name.c_str());
  }
  // Checked after the listing, so a damaged file still shows the entries that were read before the
  // command returns 1.
  if (!c.problem().empty()) return fail("'" + file + "' is damaged: " + c.problem());
  return 0;
}

int build(const std::string& out, const std::string& name, const std::vector<std::string>& scenarios) {
  // size() counts bytes, not letters. The 255 in the message is written out by hand and has to
  // follow NAME_SIZE.
  if (name.empty() || name.size() >= KVO_Campaign::NAME_SIZE) return fail("the name must be 1 to 255 characters");
  std::vector<std::string> files, shown;
  std::string folder;
  for (const std::string& s : scenarios) {
    const fs::path p(s);
    const std::string here = folder_of(p);
    // The first scenario sets the folder and later ones must match it. The comparison is of text,
    // so "a/x" and "./a/y" count as two folders.
    if (!files.empty() && here != folder) return fail("the scenario files must be in one folder");
    folder = here;
    const std::string base = p.filename().string();
    if (!is_plain_file_name(base) || base.size() >= KVO_Campaign::FILE_NAME_SIZE) return fail("bad scenario name '" + s + "'");
    // Every scenario must go in whole: a campaign with an empty entry cannot be played through.
    std::vector<uint8_t> bytes;
    std::string error;
    // The bytes are read only to prove that the file opens and isn't empty; the constructor below
    // gets names and a folder, not contents.
    if (!read_file(s, bytes, error) || bytes.empty()) return fail("cannot read the scenario '" + s + "'");
    files.push_back(base);
    shown.push_back(p.stem().string());
  }
  const fs::path o(out);
  KVO_Campaign c(folder_of(o), o.filename().string(), name, files, shown, folder);
  if (!c.problem().empty()) return fail("cannot write '" + out + "'");
  return 0;
}

int extract(const std::string& file, const std::string& index_text, const std::string& out) {
  const fs::path p(file);
  KVO_Campaign c(folder_of(p), p.filename().string());
  if (c.problem() == "cannot be opened") return fail("cannot open '" + file + "'");
  size_t index = 0;
  try {
    size_t used = 0;
    // stoul stops at the first character that isn't a digit, so "3x" gives used = 1 against a
    // length of 2 and is refused. Empty or overflowing text makes stoul throw into the same catch.
    // "-1" wraps to a huge value, which the range check below turns away.
    index = size_t(std::stoul(index_text, &used));
    if (used != index_text.size()) throw 0;
  } catch (...) {
    return usage_error("INDEX must be a number", campaign_usage);
  }
  if (index >= c.entries().size()) return fail("'" + file + "' has no scenario " + index_text);
  const KVO_Campaign::Entry& e = c.entries()[index];
  if (!e.usable) return fail("scenario " + index_text + " of '" + file + "' is empty or lies outside the file");
  std::vector<uint8_t> bytes;
  std::string error;
  if (!read_file(file, bytes, error)) return fail(error);
  // The entry comes from the constructor's reading and the bytes from a second one, so the range
  // is checked again before the iterators are formed. An entry at offset 600 with size 500 needs
  // at least 1100 bytes.
  if (size_t(e.offset) + size_t(e.size) > bytes.size()) return fail("'" + file + "' changed while it was read");
  const std::vector<uint8_t> scenario(bytes.begin() + e.offset, bytes.begin() + e.offset + e.size);
  if (!write_file(out, scenario, error)) return fail(error);
  return 0;
}

}  // namespace

int campaign_command(const Arguments& args) {
  if (wants_help(args)) {
    std::fputs(campaign_usage, stdout);
    return 0;
  }
  if (args.size() == 2 && args[0] == "list") return list(args[1]);
  // The count includes the word "build", so 4 means OUT, NAME and at least one scenario. A wrong
  // count for any of the three operations falls through to the usage error.
  if (args.size() >= 4 && args[0] == "build")
    return build(args[1], args[2], std::vector<std::string>(args.begin() + 3, args.end()));
  if (args.size() == 4 && args[0] == "extract") return extract(args[1], args[2], args[3]);
  return usage_error("campaign takes list, build or extract", campaign_usage);
}

}  // namespace skarn_tool
