// The reader of the computer players' rule scripts (".per" text files): it turns one
// player's script, with the scripts it loads, into rules of that player's rule set, naming
// everything through symbol tables: the facts, actions, operators and constants every player
// shares, and the constants, preprocessor symbols and rule groups of the one player. It
// stops at the first error and reports its file, line, word and code.
//
// Script names are never paths: only plain names (1 to 64 of A-Z a-z 0-9 _ -) are opened,
// through the caller's path function, so a script reaches no file outside the rule folder.
//
// Error record as stored in a scenario (396 bytes): file name char[260], int32 line (-1
// none), word char[128], int32 code (25: no error recorded).
//
// Per-game state: the game's one rule engine (see kvo_rule_system.h).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ai/kvo_rule_system.h"

class KVO_Symbol_Table {
 public:
  enum Kind : uint8_t { ACTION, LOGIC, CONSTANT, FACT, GROUP, SYMBOL, LIST };
  struct Symbol {
    std::string name;
    uint8_t kind;
    int16_t id;
  };
  explicit KVO_Symbol_Table(uint32_t buckets) : buckets_(buckets ? buckets : 1) {}
  // The sum of the name's little-endian 4-byte groups, the zero-filled tail included,
  // modulo 2^32 and then the bucket count.
  static uint32_t hash(std::string_view name, uint32_t buckets);
  uint32_t bucket_of(std::string_view name) const { return hash(name, uint32_t(buckets_.size())); }
  // An existing (name, kind) comes back unchanged: the first registration wins.
  const Symbol& insert(std::string_view name, uint8_t kind, int16_t id);
  const Symbol* find(std::string_view name, uint8_t kind) const;
  const std::vector<Symbol>& bucket(uint32_t b) const { return buckets_[b % buckets_.size()]; }
  uint32_t bucket_count() const { return uint32_t(buckets_.size()); }

 private:
  std::vector<std::vector<Symbol>> buckets_;
};

class KVO_Rule_Reader : public KVO_Rule_System {
 public:
  static constexpr uint32_t GLOBAL_BUCKETS = 1013, SET_BUCKETS = 211;
  static constexpr int32_t MAX_LINE = 255, MAX_FILES = 10, MAX_CONDITIONALS = 50;
  static constexpr int32_t NO_ERROR = 25;
  // The codes of the error record; their texts come from error_message.
  enum Error : int32_t {
    CONSTANT_DEFINED = 0, OPEN_FAILED, READ_FAILED, INVALID_IDENTIFIER, INVALID_KEYWORD, INVALID_DIRECTIVE,
    LIST_FULL, MISSING_ARROW, MISSING_CLOSE, MISSING_QUOTE, MISSING_END_IF, MISSING_FILE_NAME,
    MISSING_IDENTIFIER, MISSING_KEYWORD, MISSING_LHS, MISSING_OPEN, MISSING_SYMBOL, MISSING_RHS, NO_RULES,
    NESTING_TOO_DEEP, RULE_TOO_LONG, STRING_TABLE_FULL, UNDOCUMENTED, UNEXPECTED_ELSE, UNEXPECTED_END_IF,
    UNEXPECTED = 25, UNEXPECTED_EOF = 26
  };
  struct Error_Record {
    static constexpr size_t SIZE = 396;
    std::string file;   // at most 259 characters
    int32_t line = -1;
    std::string word;   // at most 127 characters
    int32_t code = NO_ERROR;
    std::array<uint8_t, SIZE> bytes() const;
    // "file, line, word: message" for a modder's tools.
    std::string describe() const;
  };
  // Writes the path of a named script into the buffer and gives it back (none: not found).
  using Open_Callback = std::function<char*(char* buffer, size_t size, const char* name)>;
  // The whole text of the file at a path; false when it cannot be read.
  using Text_Source = std::function<bool(const std::string& path, std::string& text)>;

  static const char* error_message(int32_t code);
  static bool is_plain_name(std::string_view name);

  KVO_Rule_Reader(int32_t strings, int32_t facts, int32_t actions, int32_t sets);
  explicit KVO_Rule_Reader(int handle);

  int define_fact(const char* name, int32_t kind, int32_t parameter_count, KVO_Rule_Callback callback);
  int define_action(const char* name, int32_t parameter_count, KVO_Rule_Callback callback);
  int define_logic_operator(const char* name, int16_t code);
  int define_list_operator(const char* name, int16_t code);
  int define_constant(const char* name, int32_t value);
  int define_symbol(const char* name);
  int define_constant_in_set(int32_t slot, const char* name, int32_t value);
  int define_symbol_in_set(int32_t slot, const char* name);

  int32_t new_rule_set(int32_t capacity) override;
  int clear_rule_set(int32_t slot) override;

  // Reads one script with what it loads into the slot; 1, or 0 with the record filled.
  int read_rules(int32_t player, int32_t slot, const char* file, const Open_Callback& path, Error_Record& error);
  int read_rule_file(int32_t player, int32_t slot, const char* file, const Open_Callback& path, Error_Record& error) {
    return read_rules(player, slot, file, path, error);
  }

  // One line per rule of the slot: "ID group G: conditions => actions", each element its
  // kind letter (F fact, A action, L logic operator, S list operator, N list count) with its
  // id and, for facts and actions, the arguments of its parameter count.
  std::string dump_rule_set(int32_t slot) const;

  const KVO_Symbol_Table& global_symbols() const { return global_; }
  const KVO_Symbol_Table* set_symbols(int32_t slot) const;

  // The civilisation style (1 to 6) a player's unit names convert to; none: no conversion.
  std::function<int32_t(int32_t player)> player_style;
  // Where the files' text comes from; the disk unless replaced.
  Text_Source text_source;

 private:
  enum Token : int32_t { END_OF_FILE = 0, WORD = 1, OPEN = 2, CLOSE = 3, QUOTED = 4, FAILED = -1 };
  struct Input {
    std::string name;
    std::string text;
    size_t next_line = 0;   // where the next line starts in text
    std::string line;
    size_t pos = 0;
    int32_t line_number = 0;
    bool at_end = false;
  };

  bool fail(int32_t code, std::string_view word = {});
  bool read_file(const std::string& name);
  bool read_line(Input& in);
  Token next_token();
  bool command();
  bool directive();
  bool rule_body();
  bool condition();
  bool action();
  bool add_element(const KVO_Rule_Element& e);
  bool argument(int32_t& value, bool allow_text);
  bool convert(const std::string& word, int32_t& value);
  bool load(const std::string& name);
  const KVO_Symbol_Table::Symbol* find_constant(const std::string& name) const;

  KVO_Symbol_Table global_{GLOBAL_BUCKETS};
  std::vector<KVO_Symbol_Table> set_tables_;

  // Only while read_rules runs.
  std::vector<Input> inputs_;   // the files being read, the current one last
  std::string word_;
  Token token_ = END_OF_FILE;
  KVO_Rule rule_;
  int32_t group_ = -1;
  int32_t slot_ = -1;
  int32_t style_ = 0;
  const Open_Callback* path_ = nullptr;
  Error_Record* error_ = nullptr;
  bool active_ = true;
  bool rules_defined_ = false;
  std::vector<bool> conditionals_;   // the saved active flags
};
