// A campaign file: scenarios played one after another, handed on as one file. Its layout
// (little-endian, not compressed; ".cpx", older files ".cpn"):
//   0    tag "1.00" (4 characters, no terminator)
//   4    campaign name (256, zero-terminated)
//   260  entry count n (int32)
//   264  n entries of 520 bytes: size (int32), offset from the file's start (int32),
//        scenario name shown to the player (255, zero-terminated), scenario file name with
//        its extension (257, zero-terminated)
//   then the scenario files themselves, whole, in entry order. An entry whose file could
//   not be read when the campaign was written has size 0 and offset 0.
// Campaigns come from other players, so nothing read is trusted: texts are cut at their
// field's end, the count must fit the file, and an entry whose bytes lie outside the file
// opens no scenario.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/kvo_game_info.h"

class KVO_Campaign : public KVO_Campaign_Source {
 public:
  static constexpr uint32_t HEADER_SIZE = 264, ENTRY_SIZE = 520;
  static constexpr uint32_t NAME_SIZE = 256, SCENARIO_NAME_SIZE = 255, FILE_NAME_SIZE = 257;

  struct Entry {
    int32_t size = 0;
    int32_t offset = 0;
    std::string scenario_name;
    std::string file_name;
    bool usable = false;   // its bytes lie inside the file read
  };

  // Reads the header and the table of folder + file_name. A file that does not open is
  // named "FILE NOT FOUND" and has no scenario; a damaged one keeps its name and has none.
  KVO_Campaign(const std::string& folder, const std::string& file_name);
  // Builds a campaign of the scenario files (scenario_folder + files[i], shown as
  // scenario_names[i]) and writes it at once; problem() tells when that failed.
  KVO_Campaign(const std::string& folder, const std::string& file_name, const std::string& name,
               const std::vector<std::string>& files, const std::vector<std::string>& scenario_names,
               const std::string& scenario_folder);

  // Writes the campaign to its path (removing the same name with the older extension):
  // false when it could not be written whole.
  bool write(const std::string& scenario_folder);

  std::string get_name() const override { return name_; }
  int get_scenario_count() const override { return int(entries_.size()); }
  std::string get_scenario_name(int index) const override;
  std::vector<std::string> get_scenario_names() const;
  // The compressed stream of scenario index, positioned at its first byte, with its size
  // as the bytes left; -1 for an index out of range, an unusable entry or a file that does
  // not open. The caller closes the stream.
  int open_scenario(int index) override;

  const std::string& path() const { return path_; }
  const std::vector<Entry>& entries() const { return entries_; }
  // Why the file was not taken whole (empty when it was).
  const std::string& problem() const { return problem_; }

 private:
  std::string path_;
  char tag_[4] = {};
  std::string name_;
  std::vector<Entry> entries_;
  std::string problem_;
};

// The campaign files of a folder: "*.cpn" first, then "*.cpx", each sorted by name.
std::vector<std::unique_ptr<KVO_Campaign_Source>> scan_campaign_folder(const std::string& folder);

// The game's own campaigns, which players neither list among theirs nor overwrite: a name
// beginning "cam" (any case) of 4 + extension_length characters, or "xcam" of 5 + it
// ("cam1", "xcam2.cpx"). extension_length is 4 for file names, 0 for campaign names.
bool is_built_in_campaign(std::string_view name, size_t extension_length);
