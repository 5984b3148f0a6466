// The AI module base and the shared history log (see the header).
#include "ai/kvo_ai_module.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/files.h"

namespace {
// The one history file of the program; modules only write to it while it is open.
std::FILE* history = nullptr;
const KVO_AI_Module* history_owner = nullptr;
}  // namespace

KVO_AI_Module::KVO_AI_Module(int32_t id, const char* n, int32_t player)
    : id(id), name(std::string(n ? n : "").substr(0, 63)), player_number(player) {}

KVO_AI_Module::~KVO_AI_Module() {
  if (history_owner != this) return;
  // With the switch on the log is the whole run's: an AI read back after a save, or the
  // next game's, writes on in the same file.
  if (history_switch()) history_owner = nullptr;
  else set_logging(false);
}

bool KVO_AI_Module::history_switch() {
  static const bool on = [] {
    const char* e = std::getenv("SKARN_TEST_AI_LOG");
    return e && std::strcmp(e, "1") == 0;
  }();
  return on;
}

bool KVO_AI_Module::history_open() { return history != nullptr; }

void KVO_AI_Module::set_player(int32_t number, const std::string& player_name_) {
  player_number = number;
  player_name = player_name_.substr(0, 63);
}

void KVO_AI_Module::set_logging(bool on) {
  words[LOGGING_WORD] = on ? 1 : 0;
  if (on && !history) {
    history = platform::open_file(HISTORY_FILE, "w");
    if (!history) return;
    history_owner = this;
    const std::time_t now = std::time(nullptr);
    std::fprintf(history, "Common AI History File Started %s\n", std::ctime(&now));
    std::fflush(history);
  } else if (!on && history) {
    std::fclose(history);
    history = nullptr;
    history_owner = nullptr;
  }
}

void KVO_AI_Module::log_history(int32_t world_time, const std::string& text) const {
  if (!history) return;
  const std::string line = text.substr(0, 1023);
  if (line.empty()) std::fprintf(history, "P#%d\n", int(player_number));
  else std::fprintf(history, "P#%d %s(U=%ld): %s\n", int(player_number), name.c_str(), long(world_time), line.c_str());
  std::fflush(history);
}
