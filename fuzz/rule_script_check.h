// The rule-script reader's check on arbitrary text, shared by its two targets: the input is
// split at byte 0x01 into the files "top", "a", "b" and "c", which load one another by name.
// Every read ends in success or in one recorded error (or the one unnamed failure, code 25
// without a line); it opens only plain names, and whatever it stored before stopping is a set
// of rules the engine can run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "ai/tests/rule_test_fixture.h"
#include "app/core/random.h"

inline int check_rule_script(const std::uint8_t* data, std::size_t size, bool game_words) {

  static const char* const NAMES[] = {"top", "a", "b", "c"};
  rule_test::Files files;
  size_t file = 0;
  std::string text;
  for (size_t i = 0; i <= size; ++i) {
    if (i == size || (data[i] == 1 && file < 3)) {
      files[NAMES[file++]] = text;
      text.clear();
    } else {
      text += char(data[i]);
    }
  }
  rule_test::Reader_Fixture f(files, -1, game_words);
  skarn_srand(uint32_t(size));
  const int ok = f.read("top", 2);
  const KVO_Rule_Reader::Error_Record& e = f.error;
  if (ok && e.code != KVO_Rule_Reader::NO_ERROR) __builtin_trap();
  if (!ok && (e.code < 0 || e.code > 26)) __builtin_trap();
  if (e.code == 1 || e.code == 18 || e.code == 22 || e.code == 25) {
    if (e.line != -1) __builtin_trap();
  }
  if (e.file.size() > 259 || e.word.size() > 127) __builtin_trap();
  for (const std::string& path : f.opened)
    if (!KVO_Rule_Reader::is_plain_name(path)) __builtin_trap();
  if (!f.reader.check_rules()) __builtin_trap();
  int32_t out = 0;
  f.reader.evaluate_rules(f.slot, &out);
  f.reader.dump_rule_set(f.slot);
  return 0;
}
