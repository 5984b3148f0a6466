// A rule reader with the shared words, stand-in facts and actions, and scripts held in
// memory, for the rule engine's tests.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "ai/kvo_rule_actions.h"
#include "ai/kvo_rule_constants.h"
#include "ai/kvo_rule_reader.h"

namespace rule_test {

using Files = std::map<std::string, std::string>;

// A reader with the shared words and a few stand-in facts and actions: "true" and "false"
// refreshed (ids 0, 1), "value" with two arguments (2), "once" evaluated once a pass (3);
// "do-nothing" (0), "chat" with one text (1), "set" with two words (2).
struct Reader_Fixture {
  // handle: a saved engine to restore (its first set is the one read), as a loaded game does.
  // With `game_words`, the game's own facts and actions come first (without a game to read).
  explicit Reader_Fixture(Files files, int handle = -1, bool game_words = false)
      : files(std::move(files)),
        reader(handle >= 0 ? KVO_Rule_Reader(handle) : KVO_Rule_Reader(2500, 120, 100, 8)) {
    if (game_words) {
      register_ai_script_facts(nullptr, &reader);
      register_ai_script_actions(nullptr, &reader);
    } else {
      register_ai_script_words(nullptr, &reader);
    }
    reader.define_fact("true", 3, 0, [](int32_t, const int32_t*) { return 1; });
    reader.define_fact("false", 3, 0, [](int32_t, const int32_t*) { return 0; });
    reader.define_fact("value", 1, 2, [](int32_t, const int32_t* a) { return a[0] > a[1] ? 1 : 0; });
    reader.define_fact("once", 2, 0, [](int32_t, const int32_t*) { return 1; });
    reader.define_action("do-nothing", 0, [](int32_t, const int32_t*) { return 0; });
    reader.define_action("chat", 1, [](int32_t, const int32_t*) { return 0; });
    reader.define_action("set", 2, [](int32_t, const int32_t*) { return 0; });
    reader.refresh_facts();
    reader.text_source = [this](const std::string& path, std::string& text) {
      opened.push_back(path);
      auto it = this->files.find(path);
      if (it == this->files.end()) return false;
      text = it->second;
      return true;
    };
    slot = handle >= 0 ? 0 : reader.new_rule_set(1000);
  }
  int read(const std::string& top, int32_t player = 1) {
    return reader.read_rules(player, slot, top.c_str(),
                             [](char* b, size_t n, const char* name) {
                               std::snprintf(b, n, "%s", name);
                               return b;
                             },
                             error);
  }
  Files files;
  KVO_Rule_Reader reader;
  int32_t slot = -1;
  KVO_Rule_Reader::Error_Record error;
  std::vector<std::string> opened;
};

}  // namespace rule_test
