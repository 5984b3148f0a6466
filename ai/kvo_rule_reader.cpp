// The rule-script reader and its symbol tables (see the header).
#include "ai/kvo_rule_reader.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>

#include "app/core/random.h"
#include "platform/files.h"
#include "scenario/random_map/kvo_random_map_objects.h"

namespace {
// Parses rule scripts by recursive descent and stores the finished rules in a rule set. read_rules
// resets the shared parsing state and calls read_file, which pushes an input and hands its tokens
// to directive() or command(); a load command comes back to read_file for the nested file.
// condition() and action() append elements to the one rule_ being built, and command() adds it to
// the set when it is complete. Words are looked up in the set's own table and the global one, so
// both must be filled before reading. An error is recorded once by fail(), whose false result
// unwinds the whole read.
constexpr size_t MAX_SCRIPT_BYTES = size_t(1) << 24;
constexpr size_t MAX_RULE_NAME = 64;

// The "ut-" constants: a base id and its five variants; any member converts to the id of
// the player's style (columns 1 to 6).
constexpr int16_t UNIT_TYPES[30][7] = {
    {40, 306, 307, 309, 308, 40, 310},   {41, 286, 287, 289, 288, 41, 290},   {42, 301, 302, 304, 303, 42, 305},
    {43, 261, 262, 264, 263, 43, 265},   {44, 251, 252, 254, 253, 44, 255},   {45, 246, 247, 249, 248, 45, 250},
    {46, 296, 297, 299, 298, 46, 300},   {49, 431, 432, 434, 433, 49, 435},   {50, 426, 427, 429, 428, 50, 430},
    {51, 421, 422, 424, 423, 51, 425},   {52, 441, 442, 444, 443, 52, 445},   {53, 416, 417, 419, 418, 53, 420},
    {55, 241, 242, 244, 243, 55, 245},   {56, 341, 342, 344, 343, 56, 345},   {57, 331, 332, 334, 333, 57, 335},
    {58, 336, 337, 339, 338, 58, 340},   {59, 346, 347, 349, 348, 59, 350},   {60, 351, 352, 354, 353, 60, 355},
    {86, 236, 237, 239, 238, 86, 240},   {90, 256, 257, 259, 258, 90, 260},   {93, 222, 223, 225, 224, 93, 226},
    {94, 227, 228, 229, 230, 94, 231},   {99, 311, 312, 314, 313, 99, 315},   {100, 291, 292, 294, 293, 100, 295},
    {107, 376, 377, 379, 378, 107, 380}, {108, 366, 367, 369, 368, 108, 370}, {109, 381, 382, 384, 383, 109, 385},
    {110, 371, 372, 374, 373, 110, 375}, {113, 472, 474, 476, 475, 113, 477}, {121, 436, 437, 439, 438, 121, 440},
};

// Looks for the id in a whole row, so a variant converts as well as its base: 308 with style 2
// finds the row of 40 and gives 307. Styles outside 1 to 6 and ids in no row come back unchanged.
int32_t unit_type_for_style(int32_t id, int32_t style) {
  if (style < 1 || style > 6) return id;
  for (const auto& row : UNIT_TYPES)
    if (std::find(std::begin(row), std::end(row), id) != std::end(row)) return row[style];
  return id;
}

// Only the text is lowered, so the prefix must be passed in lower case. The cast matters because
// tolower is undefined for negative char values.
bool starts_with_ci(const std::string& s, const char* prefix) {
  const size_t n = std::strlen(prefix);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

// atoi's reading, clamped to 32 bits instead of overflowing.
int32_t read_number(const std::string& s) {
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  int64_t v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    v = v * 10 + (s[i] - '0');
    // Capping at 2 to the power 32 keeps the next multiplication within 64 bits while the value
    // stays beyond the 32-bit range. So "99999999999" ends as 2147483647 and, with a minus sign,
    // as -2147483648. Reading stops at the first non-digit: "12ab" gives 12, a lone "+" gives 0.
    if (v > int64_t(1) << 32) v = int64_t(1) << 32;
  }
  if (negative) v = -v;
  return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_separator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0'; }

void put_text(std::array<uint8_t, KVO_Rule_Reader::Error_Record::SIZE>& b, size_t at, size_t size,
              const std::string& s) {
  // One byte of the field is left untouched, so in a zeroed buffer the text always ends with a
  // zero.
  const size_t n = std::min(s.size(), size - 1);
  std::memcpy(b.data() + at, s.data(), n);
}
void put_i32(std::array<uint8_t, KVO_Rule_Reader::Error_Record::SIZE>& b, size_t at, int32_t v) {
  // Writes the lowest byte first whatever the machine's own byte order, so the record has the same
  // layout everywhere.
  for (int k = 0; k < 4; ++k) b[at + size_t(k)] = uint8_t(uint32_t(v) >> (8 * k));
}
}  // namespace

// ---- the symbol table --------------------------------------------------------------------------

uint32_t KVO_Symbol_Table::hash(std::string_view name, uint32_t buckets) {
  uint32_t sum = 0;
  // Adds the name up in four-byte groups, low byte first, with missing bytes as zero; the sum may
  // wrap. "abcde" gives 0x64636261 + 0x65 = 0x646362C6, which is then reduced to a bucket number.
  for (size_t i = 0; i < name.size(); i += 4) {
    uint32_t w = 0;
    for (size_t k = 0; k < 4 && i + k < name.size(); ++k) w |= uint32_t(uint8_t(name[i + k])) << (8 * k);
    sum += w;
  }
  return buckets ? sum % buckets : 0;
}

// An existing entry of the same name and kind is returned unchanged, and callers notice a conflict
// by comparing its id with the one they passed. The reference points into the bucket's vector, so
// a later insert may invalidate it.
const KVO_Symbol_Table::Symbol& KVO_Symbol_Table::insert(std::string_view name, uint8_t kind, int16_t id) {
  std::vector<Symbol>& chain = buckets_[bucket_of(name)];
  for (const Symbol& s : chain)
    if (s.kind == kind && s.name == name) return s;
  chain.push_back(Symbol{std::string(name), kind, id});
  return chain.back();
}

const KVO_Symbol_Table::Symbol* KVO_Symbol_Table::find(std::string_view name, uint8_t kind) const {
  for (const Symbol& s : buckets_[bucket_of(name)])
    if (s.kind == kind && s.name == name) return &s;
  return nullptr;
}

// ---- the error record --------------------------------------------------------------------------

const char* KVO_Rule_Reader::error_message(int32_t code) {
  static const char* const MESSAGES[27] = {
      "ERR2012: Constant Already Defined", "ERR5001: File open failed", "ERR5002: File read failed",
      "ERR2005: Invalid identifier", "ERR2003: Invalid keyword", "ERR3001: Invalid preprocessor directive",
      "ERR6001: List full", "ERR2008: Missing arrow", "ERR2011: Missing closing parenthesis",
      "ERR2010: Missing closing quote", "ERR3006: Missing #end-if", "ERR2006: Missing file name",
      "ERR2004: Missing identifier", "ERR2002: Missing keyword", "ERR2007: Missing left-hand side ( LHS ) of the rule",
      "ERR2001: Missing opening parenthesis", "ERR3002: Missing preprocessor symbol",
      "ERR2009: Missing right-hand side ( RHS ) of the rule", "ERR8001: No rules",
      "ERR3003: Preprocessor nesting too deep", "ERR6002: Rule too long", "ERR6003: String table full",
      "ERR9000: Undocumented error", "ERR3004: Unexpected #else", "ERR3005: Unexpected #end-if",
      "ERR9001: Unexpected error", "ERR2013: Unexpected end-of-file"};
  // The code is the position in the list, not the number in the text: code 0 reads "ERR2012".
  // Reordering the list would attach wrong texts to codes; a code outside 0 to 26 gets the text
  // for UNEXPECTED.
  return code >= 0 && code <= 26 ? MESSAGES[code] : MESSAGES[UNEXPECTED];
}

std::array<uint8_t, KVO_Rule_Reader::Error_Record::SIZE> KVO_Rule_Reader::Error_Record::bytes() const {
  std::array<uint8_t, SIZE> b{};
  put_text(b, 0, 260, file);
  put_i32(b, 260, line);
  put_text(b, 264, 128, word);
  put_i32(b, 392, code);
  return b;
}

std::string KVO_Rule_Reader::Error_Record::describe() const {
  // Missing parts become a dash: an error without file, line or word, code 18, reads "-, -, -:
  // ERR8001: No rules".
  std::string s = file.empty() ? "-" : file;
  s += ", " + (line == -1 ? std::string("-") : std::to_string(line));
  s += ", " + (word.empty() ? std::string("-") : word);
  return s + ": " + error_message(code);
}

bool KVO_Rule_Reader::is_plain_name(std::string_view name) {
  // A name of exactly 64 characters still passes. Dots and slashes fail the test below, so a
  // script names a file without folder or extension.
  if (name.empty() || name.size() > MAX_RULE_NAME) return false;
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return is_letter(c) || is_digit(c) || c == '_' || c == '-'; });
}

// ---- registration ------------------------------------------------------------------------------

KVO_Rule_Reader::KVO_Rule_Reader(int32_t strings, int32_t facts, int32_t actions, int32_t sets)
    : KVO_Rule_System(strings, facts, actions, sets) {
  // A slot number indexes both sets_ and set_tables_, so the two must have the same length.
  set_tables_.assign(sets_.size(), KVO_Symbol_Table(SET_BUCKETS));
}

KVO_Rule_Reader::KVO_Rule_Reader(int handle) : KVO_Rule_System(handle) {
  set_tables_.assign(sets_.size(), KVO_Symbol_Table(SET_BUCKETS));
}

int KVO_Rule_Reader::define_fact(const char* name, int32_t kind, int32_t parameter_count, KVO_Rule_Callback cb) {
  // The id is handed out before the name is entered. A name that already belongs to another fact
  // keeps its earlier id and the call returns 0, as it does when no id is left.
  const int32_t id = add_fact(kind, parameter_count, std::move(cb));
  return id >= 0 && global_.insert(name, KVO_Symbol_Table::FACT, int16_t(id)).id == id ? 1 : 0;
}

int KVO_Rule_Reader::define_action(const char* name, int32_t parameter_count, KVO_Rule_Callback cb) {
  const int32_t id = add_action(parameter_count, std::move(cb));
  return id >= 0 && global_.insert(name, KVO_Symbol_Table::ACTION, int16_t(id)).id == id ? 1 : 0;
}

int KVO_Rule_Reader::define_logic_operator(const char* name, int16_t code) {
  // The kind decides how condition() reads on: a LOGIC word takes one or two operands, a LIST word
  // takes a count first.
  return global_.insert(name, KVO_Symbol_Table::LOGIC, code).id == code ? 1 : 0;
}

int KVO_Rule_Reader::define_list_operator(const char* name, int16_t code) {
  return global_.insert(name, KVO_Symbol_Table::LIST, code).id == code ? 1 : 0;
}

int KVO_Rule_Reader::define_constant(const char* name, int32_t value) {
  // Values are cut to 16 bits before storing and comparing, so 40000 is kept as -25536 and the
  // call still returns 1. The result is 0 when the name already holds a different value.
  return global_.insert(name, KVO_Symbol_Table::CONSTANT, int16_t(value)).id == int16_t(value) ? 1 : 0;
}

int KVO_Rule_Reader::define_symbol(const char* name) {
  // The stored value is fixed at 1, so defining a symbol again succeeds; its presence is what
  // counts.
  return global_.insert(name, KVO_Symbol_Table::SYMBOL, 1).id == 1 ? 1 : 0;
}

int KVO_Rule_Reader::define_constant_in_set(int32_t slot, const char* name, int32_t value) {
  if (!valid_slot(slot)) return 0;
  return set_tables_[size_t(slot)].insert(name, KVO_Symbol_Table::CONSTANT, int16_t(value)).id == int16_t(value) ? 1 : 0;
}

int KVO_Rule_Reader::define_symbol_in_set(int32_t slot, const char* name) {
  if (!valid_slot(slot)) return 0;
  return set_tables_[size_t(slot)].insert(name, KVO_Symbol_Table::SYMBOL, 1).id == 1 ? 1 : 0;
}

const KVO_Symbol_Table* KVO_Rule_Reader::set_symbols(int32_t slot) const {
  return valid_slot(slot) ? &set_tables_[size_t(slot)] : nullptr;
}

int32_t KVO_Rule_Reader::new_rule_set(int32_t capacity) {
  const int32_t slot = KVO_Rule_System::new_rule_set(capacity);
  // A reused slot must not inherit the constants, symbols and group names of its former rules.
  // Whatever belongs to a player has to be defined after this call.
  if (slot >= 0) set_tables_[size_t(slot)] = KVO_Symbol_Table(SET_BUCKETS);
  return slot;
}

int KVO_Rule_Reader::clear_rule_set(int32_t slot) {
  // The table is replaced only when the base class accepted the slot; otherwise the index below
  // could be out of range.
  if (!KVO_Rule_System::clear_rule_set(slot)) return 0;
  set_tables_[size_t(slot)] = KVO_Symbol_Table(SET_BUCKETS);
  return 1;
}

// ---- reading -----------------------------------------------------------------------------------

bool KVO_Rule_Reader::fail(int32_t code, std::string_view word) {
  Error_Record& e = *error_;
  if (e.code != NO_ERROR) return false;   // the first error stands
  // The innermost open file is blamed, cut to 259 characters to fit its field in the binary
  // record.
  e.file = inputs_.empty() ? std::string() : inputs_.back().name.substr(0, 259);
  e.line = inputs_.empty() ? -1 : inputs_.back().line_number;
  if (code == OPEN_FAILED || code == NO_RULES) e.line = -1;
  // UNEXPECTED and codes out of range are all recorded as UNDOCUMENTED, without a line.
  if (code == UNDOCUMENTED || code == UNEXPECTED || code < 0 || code > UNEXPECTED_EOF) {
    code = UNDOCUMENTED;
    e.line = -1;
  }
  e.word = std::string(word.substr(0, 127));
  e.code = code;
  return false;
}

// Rules are added to the set as they are completed, so when this returns 0 the ones before the
// error are already in it. The reader keeps pointers to error and path during the call, and its
// parsing state is shared, so a call must not start another read on the same reader.
int KVO_Rule_Reader::read_rules(int32_t player, int32_t slot, const char* file, const Open_Callback& path,
                                Error_Record& error) {
  error = Error_Record{};
  error_ = &error;
  path_ = &path;
  rules_defined_ = false;
  active_ = true;
  conditionals_.clear();
  inputs_.clear();
  slot_ = slot;
  style_ = player_style ? player_style(player) : 0;
  const std::string name = file ? file : "";
  int result = 0;
  if (!valid_slot(slot)) {
    // Written directly because no input is open yet and fail() would leave the file name empty.
    error.file = name.substr(0, 259);
    error.code = UNDOCUMENTED;
  } else if (read_file(name)) {
    // By now read_file has popped its input, so this error too is filled in by hand.
    if (rules_defined_) {
      result = 1;
    } else {
      error.file = name.substr(0, 259);
      error.code = NO_RULES;
    }
  }
  inputs_.clear();
  conditionals_.clear();
  error_ = nullptr;
  path_ = nullptr;
  return result;
}

bool KVO_Rule_Reader::read_file(const std::string& name) {
  // Names are never paths: only plain names, opened in the rule folders alone.
  if (!is_plain_name(name)) {
    // The refused name is pushed as an input so that fail() reports it as the file, not the script
    // that asked for it. read_rules clears the list afterwards.
    Input refused;
    refused.name = name;
    inputs_.push_back(std::move(refused));
    return fail(OPEN_FAILED, name);
  }
  // A file that is still open would load itself without end. Loading the same file twice in a row
  // is fine, since it is popped after the first time.
  const bool open = std::any_of(inputs_.begin(), inputs_.end(), [&](const Input& i) { return i.name == name; });
  if (open || int32_t(inputs_.size()) >= MAX_FILES) return fail(UNDOCUMENTED, name);
  Input in;
  in.name = name;
  inputs_.push_back(std::move(in));
  char buffer[264] = {};
  // The callback writes the path into the buffer and returns it; null, or no callback, ends as a
  // failed open.
  const char* p = *path_ ? (*path_)(buffer, sizeof buffer, name.c_str()) : nullptr;
  std::string text;
  bool got = false;
  if (p) {
    // When text_source is set it replaces the disk: the path is passed to it and no file is read.
    if (text_source) {
      got = text_source(p, text);
    } else if (auto bytes = platform::read_whole_file(p)) {
      got = true;
      text.assign(bytes->begin(), bytes->end());
    }
  }
  if (!got) return fail(OPEN_FAILED);
  if (text.size() > MAX_SCRIPT_BYTES) return fail(READ_FAILED);
  inputs_.back().text = std::move(text);
  // The number of open conditionals must be the same at the end of the file as here, so a block
  // opened in a file cannot be closed by the one that loaded it.
  const size_t depth = conditionals_.size();
  for (;;) {
    const Token t = next_token();
    if (t == FAILED) return false;
    if (t == END_OF_FILE) break;
    bool good;
    // At the top level a bare word must be a preprocessor directive and a parenthesis starts a
    // command; a quoted text or a closing parenthesis is an error.
    if (t == WORD) good = directive();
    else if (t == OPEN) good = command();
    else good = fail(MISSING_OPEN);
    if (!good) return false;
  }
  if (conditionals_.size() != depth) return fail(MISSING_END_IF);
  inputs_.pop_back();
  return true;
}

bool KVO_Rule_Reader::read_line(Input& in) {
  // False means either the end of the text or a line that is too long. next_token tells them apart
  // by the error code, so a failure here has to go through fail().
  if (in.next_line >= in.text.size()) {
    in.at_end = true;
    return false;
  }
  size_t end = in.text.find('\n', in.next_line);
  if (end == std::string::npos) end = in.text.size();
  ++in.line_number;
  in.line.assign(in.text, in.next_line, end - in.next_line);
  // Steps over the newline. After a last line without one this lies beyond the text, which the
  // test at the top accepts as the end.
  in.next_line = end + 1;
  in.pos = 0;
  if (!in.line.empty() && in.line.back() == '\r') in.line.pop_back();
  // A longer line is refused where it stands, never split.
  if (in.line.size() > size_t(MAX_LINE)) {
    in.line.clear();
    return fail(READ_FAILED);
  }
  return true;
}

KVO_Rule_Reader::Token KVO_Rule_Reader::next_token() {
  Input& in = inputs_.back();
  for (;;) {
    if (in.pos >= in.line.size()) {
      // Returns without touching word_ and token_, which keep the previous token.
      if (!read_line(in)) return error_->code != NO_ERROR ? FAILED : END_OF_FILE;
      continue;
    }
    const char c = in.line[in.pos];
    if (c == ';') {
      in.pos = in.line.size();
      continue;
    }
    if (is_separator(c)) {
      ++in.pos;
      continue;
    }
    if (c == '(' || c == ')') {
      ++in.pos;
      word_.assign(1, c);
      return token_ = c == '(' ? OPEN : CLOSE;
    }
    // A quoted text has to close on its own line and knows no escapes; semicolons and parentheses
    // inside it are plain characters. It may be empty, unlike a bare word.
    if (c == '"') {
      const size_t close = in.line.find('"', in.pos + 1);
      if (close == std::string::npos) {
        fail(MISSING_QUOTE);
        return token_ = FAILED;
      }
      word_.assign(in.line, in.pos + 1, close - in.pos - 1);
      in.pos = close + 1;
      return token_ = QUOTED;
    }
    const size_t start = in.pos;
    // A quote does not end a bare word, so ab"cd" is one word. Parentheses and semicolons do, so
    // "=>(" splits into the arrow and an opening parenthesis.
    while (in.pos < in.line.size() && !is_separator(in.line[in.pos]) && in.line[in.pos] != '(' &&
           in.line[in.pos] != ')' && in.line[in.pos] != ';')
      ++in.pos;
    word_.assign(in.line, start, in.pos - start);
    return token_ = WORD;
  }
}

namespace {
constexpr bool PASS = true;
}

// A required token of one kind: end-of-file is 26, another kind the given code.
#define SKARN_EXPECT(kind, code)                               \
  do {                                                         \
    const Token t_ = next_token();                             \
    if (t_ == FAILED) return false;                            \
    if (t_ == END_OF_FILE) return fail(UNEXPECTED_EOF);        \
    if (t_ != (kind)) return fail(code);                       \
  } while (0)

bool KVO_Rule_Reader::command() {
  SKARN_EXPECT(WORD, MISSING_KEYWORD);
  // Copied because word_ is overwritten by the next token; the same holds for the other names kept
  // in this method.
  const std::string keyword = word_;
  if (keyword == "defrule") {
    if (!rule_body()) return false;
    // Set in a false branch too, so a script whose rules are all switched off is not reported as
    // having none.
    rules_defined_ = true;
    // A rule in a false branch is parsed in full and its errors count; it is just not stored.
    if (active_) {
      rule_.enabled = 1;
      if (add_rule(slot_, group_, rule_) < 0) return fail(LIST_FULL);
    }
    return PASS;
  }
  if (keyword == "defconst") {
    SKARN_EXPECT(WORD, MISSING_IDENTIFIER);
    const std::string name = word_;
    SKARN_EXPECT(WORD, MISSING_IDENTIFIER);
    int32_t value = 0;
    // The value may be a number or a constant that is already known, and unit words are converted
    // to the player's style here.
    if (!convert(word_, value)) return false;
    SKARN_EXPECT(CLOSE, MISSING_CLOSE);
    if (active_) {
      const int16_t v = int16_t(value);
      // Repeating a definition with the same value is accepted, a different value is an error. The
      // check sees the set's own table alone, so a script may redefine a global word for itself.
      if (set_tables_[size_t(slot_)].insert(name, KVO_Symbol_Table::CONSTANT, v).id != v)
        return fail(CONSTANT_DEFINED, name);
    }
    return PASS;
  }
  if (keyword == "load") {
    SKARN_EXPECT(QUOTED, MISSING_FILE_NAME);
    const std::string name = word_;
    SKARN_EXPECT(CLOSE, MISSING_CLOSE);
    // Runs in a false branch as well: the file is opened and checked with active_ false, so a
    // missing file stops the read even there.
    return load(name);
  }
  if (keyword == "load-random") {
    // Drawn once per command, also inside a false branch.
    const int32_t r = skarn_rand() % 100 + 1;
    // Weights are added up and the first range that contains the draw wins. With 20 "a" 30 "b"
    // "c", draws 1 to 20 load a, 21 to 50 load b and the rest load c.
    int64_t sum = 0;
    bool chosen = false;
    for (;;) {
      const Token t = next_token();
      if (t == FAILED) return false;
      if (t == END_OF_FILE) return fail(UNEXPECTED_EOF);
      if (t == CLOSE) return PASS;
      // A name without a weight is the fallback and must be the last entry. Without one, a draw
      // beyond the sum loads nothing.
      if (t == QUOTED) {
        const std::string name = word_;
        if (!chosen && !load(name)) return false;
        SKARN_EXPECT(CLOSE, MISSING_CLOSE);
        return PASS;
      }
      if (t != WORD || !(is_digit(word_[0]) || word_[0] == '+')) return fail(MISSING_IDENTIFIER);
      const int32_t weight = read_number(word_);
      SKARN_EXPECT(QUOTED, MISSING_IDENTIFIER);
      const int64_t before = sum;
      sum += weight;
      // The lower bound is exclusive, so a weight of 0 is never chosen. The remaining entries are
      // still parsed after a choice.
      if (!chosen && before < r && r <= sum) {
        chosen = true;
        // This passes word_ by reference, and the nested read overwrites it; read_file must
        // therefore be finished with the name before it takes its first token.
        if (!load(word_)) return false;
      }
    }
  }
  return fail(INVALID_KEYWORD, keyword);
}

bool KVO_Rule_Reader::load(const std::string& name) { return read_file(name); }

bool KVO_Rule_Reader::directive() {
  const std::string d = word_;
  if (d == "#load-if-defined" || d == "#load-if-not-defined") {
    if (int32_t(conditionals_.size()) >= MAX_CONDITIONALS) return fail(NESTING_TOO_DEEP);
    SKARN_EXPECT(WORD, MISSING_SYMBOL);
    const KVO_Symbol_Table& own = set_tables_[size_t(slot_)];
    const bool defined = own.find(word_, KVO_Symbol_Table::SYMBOL) || global_.find(word_, KVO_Symbol_Table::SYMBOL);
    // Saves the state of the enclosing block, so a nested block inside a false branch stays false
    // whatever its symbol.
    conditionals_.push_back(active_);
    active_ = active_ && (d == "#load-if-defined" ? defined : !defined);
    return PASS;
  }
  if (d == "#else") {
    if (conditionals_.empty()) return fail(UNEXPECTED_ELSE);
    // Flips the branch only if the enclosing block is active. With an active outside and an
    // undefined symbol, active_ goes from false to true here, and #end-if restores true.
    active_ = conditionals_.back() ? !active_ : false;
    return PASS;
  }
  if (d == "#end-if") {
    if (conditionals_.empty()) return fail(UNEXPECTED_END_IF);
    active_ = conditionals_.back();
    conditionals_.pop_back();
    return PASS;
  }
  return fail(INVALID_DIRECTIVE, d);
}

bool KVO_Rule_Reader::add_element(const KVO_Rule_Element& e) {
  // Conditions, list counts and actions share the one array, so they count together towards the
  // limit.
  if (rule_.element_count >= KVO_Rule::ELEMENTS) return fail(RULE_TOO_LONG);
  rule_.elements[rule_.element_count++] = e;
  return PASS;
}

bool KVO_Rule_Reader::rule_body() {
  rule_ = KVO_Rule{};
  group_ = -1;
  Token t = next_token();
  if (t == FAILED) return false;
  if (t == END_OF_FILE) return fail(UNEXPECTED_EOF);
  if (t == WORD) {
    if (!is_letter(word_[0])) return fail(MISSING_LHS);
    if (active_) {
      KVO_Symbol_Table& own = set_tables_[size_t(slot_)];
      // Group names live in the set's table, so rules with the same name share a group even across
      // loaded files.
      if (const auto* g = own.find(word_, KVO_Symbol_Table::GROUP)) {
        group_ = g->id;
      } else {
        const int32_t id = new_rule_group(slot_);
        // With every group taken the rule simply has none.
        if (id >= 0) group_ = own.insert(word_, KVO_Symbol_Table::GROUP, int16_t(id)).id;
      }
    }
    // The group name runs straight into the first condition, without its "(".
    if (!condition()) return false;
  } else if (t == OPEN) {
    if (!condition()) return false;
  } else {
    return fail(MISSING_LHS);
  }
  for (;;) {
    t = next_token();
    if (t == FAILED) return false;
    if (t == END_OF_FILE) return fail(UNEXPECTED_EOF);
    if (t == OPEN) {
      if (!condition()) return false;
      continue;
    }
    if (t == WORD && word_ == "=>") break;
    return fail(MISSING_ARROW);
  }
  // Marks the border in the shared array: elements below this index are conditions, those from it
  // on are actions.
  rule_.condition_count = rule_.element_count;
  for (;;) {
    t = next_token();
    if (t == FAILED) return false;
    if (t == END_OF_FILE) return fail(UNEXPECTED_EOF);
    if (t != OPEN) break;
    if (!action()) return false;
  }
  if (t != CLOSE) return fail(MISSING_CLOSE);
  // Equal counts mean that no action followed the arrow.
  if (rule_.element_count == rule_.condition_count) return fail(MISSING_RHS);
  return PASS;
}

bool KVO_Rule_Reader::condition() {
  // The caller has already consumed the opening parenthesis; this method consumes the closing one.
  // Elements are stored operator first, so (and (x) (y)) becomes and, x, y.
  SKARN_EXPECT(WORD, MISSING_IDENTIFIER);
  const std::string name = word_;
  auto operand = [&]() {
    SKARN_EXPECT(OPEN, MISSING_OPEN);
    return condition();
  };
  if (const auto* s = global_.find(name, KVO_Symbol_Table::LOGIC)) {
    // Stored before the operands are read, which keeps the order and also bounds the recursion:
    // deep nesting runs into the element limit.
    if (!add_element({KVO_Rule_Element::LOGIC, s->id, {}})) return false;
    const int operands = s->id == NOT ? 1 : 2;
    for (int k = 0; k < operands; ++k)
      if (!operand()) return false;
    SKARN_EXPECT(CLOSE, MISSING_CLOSE);
    return PASS;
  }
  if (const auto* s = global_.find(name, KVO_Symbol_Table::LIST)) {
    if (!add_element({KVO_Rule_Element::LIST, s->id, {}})) return false;
    const Token t = next_token();
    if (t == FAILED) return false;
    if (t == END_OF_FILE) return fail(UNEXPECTED_EOF);
    // A count that is not a number ends the read with no code of its own.
    if (t != WORD || !is_digit(word_[0])) return false;
    // The count gets an element of its own behind the operator. Zero is accepted and reads no
    // operands, while a count larger than the operands given fails at the closing parenthesis.
    const int32_t n = read_number(word_);
    if (!add_element({KVO_Rule_Element::COUNT, int16_t(std::min(n, int32_t(INT16_MAX))), {}})) return false;
    for (int32_t k = 0; k < n; ++k)
      if (!operand()) return false;
    SKARN_EXPECT(CLOSE, MISSING_CLOSE);
    return PASS;
  }
  if (const auto* s = global_.find(name, KVO_Symbol_Table::FACT)) {
    KVO_Rule_Element e{KVO_Rule_Element::FACT, s->id, {}};
    // The low byte alone holds the number of parameters here and in the dump.
    const int32_t count = s->id >= 0 && s->id < int32_t(facts_.size()) ? facts_[size_t(s->id)].parameter_count & 0xff : 0;
    for (int32_t k = 0; k < count; ++k) {
      SKARN_EXPECT(WORD, MISSING_IDENTIFIER);
      int32_t v = 0;
      if (!convert(word_, v)) return false;
      // Further parameters are still read and checked, but the first four are the ones kept.
      if (k < 4) e.args[size_t(k)] = v;
    }
    if (!add_element(e)) return false;
    SKARN_EXPECT(CLOSE, MISSING_CLOSE);
    return PASS;
  }
  return fail(INVALID_IDENTIFIER, name);
}

bool KVO_Rule_Reader::action() {
  SKARN_EXPECT(WORD, MISSING_IDENTIFIER);
  const auto* s = global_.find(word_, KVO_Symbol_Table::ACTION);
  if (!s) return fail(INVALID_IDENTIFIER, word_);
  KVO_Rule_Element e{KVO_Rule_Element::ACTION, s->id, {}};
  const int32_t count = s->id >= 0 && s->id < int32_t(actions_.size()) ? actions_[size_t(s->id)].parameter_count : 0;
  for (int32_t k = 0; k < count; ++k) {
    const Token t = next_token();
    if (t == FAILED) return false;
    if (t == END_OF_FILE) return fail(UNEXPECTED_EOF);
    int32_t v = 0;
    if (t == WORD) {
      if (!convert(word_, v)) return false;
    } else if (t == QUOTED) {
      // Texts enter the string table only for rules that will be stored; the parameter then holds
      // the index of the text.
      if (active_) {
        v = add_string(word_);
        if (v < 0) return fail(STRING_TABLE_FULL);
      }
    } else {
      return fail(MISSING_IDENTIFIER);
    }
    if (k < 4) e.args[size_t(k)] = v;
  }
  if (!add_element(e)) return false;
  SKARN_EXPECT(CLOSE, MISSING_CLOSE);
  return PASS;
}

#undef SKARN_EXPECT

const KVO_Symbol_Table::Symbol* KVO_Rule_Reader::find_constant(const std::string& name) const {
  // The set's own constants come first, so a script that defines "hard" as 7 sees 7 and not the
  // global 1.
  if (const auto* s = set_tables_[size_t(slot_)].find(name, KVO_Symbol_Table::CONSTANT)) return s;
  return global_.find(name, KVO_Symbol_Table::CONSTANT);
}

bool KVO_Rule_Reader::convert(const std::string& word, int32_t& value) {
  // A leading digit or sign makes the word a number with the full 32-bit range: 40000 stays 40000
  // here, but becomes -25536 once stored as a constant.
  if (!word.empty() && (is_digit(word[0]) || word[0] == '+' || word[0] == '-')) {
    value = read_number(word);
    return PASS;
  }
  const auto* s = find_constant(word);
  if (!s) return fail(INVALID_IDENTIFIER, word);
  value = s->id;
  // The name's prefix decides, not the value: a "ut-" constant of 40 becomes 307 for style 2,
  // while a plain 40 stays 40.
  if (starts_with_ci(word, "ut-"))
    value = unit_type_for_style(value, style_);
  else if (starts_with_ci(word, "unit-") || starts_with_ci(word, "boat-") || starts_with_ci(word, "siege-") ||
           starts_with_ci(word, "sub-"))
    value = get_unit_variant(value, style_);
  return PASS;
}

// ---- the dump ----------------------------------------------------------------------------------

std::string KVO_Rule_Reader::dump_rule_set(int32_t slot) const {
  const KVO_Rule_Set* set = rule_set(slot);
  const KVO_Rule_Group_Index* groups = rule_groups(slot);
  if (!set || !groups) return {};
  std::vector<int32_t> group_of(set->rules.size(), -1);
  for (int16_t g = 0; g < groups->count; ++g) {
    // Limits the walk along the next links, so a chain that loops back cannot hang the dump.
    size_t steps = 0;
    for (int16_t id = groups->heads[size_t(g)]; id >= 0 && size_t(id) < set->rules.size() && steps++ <= set->rules.size();
         id = set->rules[size_t(id)].next)
      group_of[size_t(id)] = g;
  }
  std::string out;
  for (const KVO_Rule& r : set->rules) {
    // Uses the rule's id as an index, so ids must match positions in the set. A rule in no group
    // shows -1.
    out += std::to_string(r.id) + " group " + std::to_string(group_of[size_t(r.id)]) + ":";
    for (int32_t i = 0; i < r.element_count && i < KVO_Rule::ELEMENTS; ++i) {
      // The arrow is printed before the first action, the position recorded in condition_count.
      if (i == r.condition_count) out += " =>";
      const KVO_Rule_Element& e = r.elements[size_t(i)];
      static const char LETTERS[] = "?ALFSN";
      out += ' ';
      out += e.kind >= 0 && e.kind <= 5 ? LETTERS[e.kind] : '?';
      out += std::to_string(e.id);
      int32_t count = 0;
      if (e.kind == KVO_Rule_Element::FACT && e.id >= 0 && e.id < int32_t(facts_.size()))
        count = facts_[size_t(e.id)].parameter_count & 0xff;
      if (e.kind == KVO_Rule_Element::ACTION && e.id >= 0 && e.id < int32_t(actions_.size()))
        count = actions_[size_t(e.id)].parameter_count;
      for (int32_t k = 0; k < count && k < 4; ++k) out += (k ? "," : "(") + std::to_string(e.args[size_t(k)]);
      if (count > 0) out += ')';
    }
    out += '\n';
  }
  return out;
}
