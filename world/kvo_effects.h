// Technology effects: named, ordered lists of commands that change one player's prototypes,
// resources and research. The game layer's table also carries out the research commands.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class KVO_Player;
class KVO_Byte_Reader;
class KVO_Byte_Writer;

struct KVO_Effect_Command {
  uint8_t code = 0;
  int16_t a = 0, b = 0, c = 0;
  float d = 0;
};

struct KVO_Effect {
  static constexpr size_t NAME_SIZE = 31;   // at most 30 characters
  int16_t index = 0;
  std::string name;
  std::vector<KVO_Effect_Command> commands;
};

// What research commands change in a game player's research state.
class VORSK_Research_Changes {
 public:
  virtual ~VORSK_Research_Changes() = default;
  virtual void disable(int32_t research) = 0;
  virtual void set_cost_change(int16_t research, int16_t resource, int32_t amount, int add) = 0;
  virtual void set_time_change(int16_t research, int32_t time, int add) = 0;
};

class KVO_Effects {
 public:
  static constexpr int32_t MAX_RECORDS = 32767;   // effect numbers are 16-bit
  KVO_Effects() = default;
  // The data-file form; a damaged count fails the reader.
  explicit KVO_Effects(KVO_Byte_Reader& in);
  // The text form; text_error() names the file and line of a bad one (the table is empty then).
  explicit KVO_Effects(const char* file);
  virtual ~KVO_Effects() = default;

  virtual void write(KVO_Byte_Writer& out) const;
  virtual void apply(int16_t effect, KVO_Player* player);
  const KVO_Effect* get_effect(int32_t effect) const {
    return (effect < 0 || effect >= int32_t(effects.size())) ? nullptr : &effects[size_t(effect)];
  }
  const std::string& text_error() const { return text_error_; }

  std::vector<KVO_Effect> effects;

 protected:
  std::string text_error_;
};

class VORSK_Effects : public KVO_Effects {
 public:
  VORSK_Effects() = default;
  explicit VORSK_Effects(KVO_Byte_Reader& in) : KVO_Effects(in) {}
  // Disables the code-102 researches first, then runs every engine command.
  void apply(int16_t effect, KVO_Player* player) override;
  // Only codes 101 to 103, in order (a new game player's technology-tree effect).
  void apply_research_commands(int16_t effect, KVO_Player* player);
};
