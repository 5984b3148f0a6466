// The developer's two dumps of the edited scenario's triggers: a text dump of each
// trigger's name, description and chat and instruction effects, and a list of the names.
// Both are plain text files in the game folder; names and messages are written as they
// are, never as formats.
#include <cstdio>
#include <string>

#include "app/vorsk_game.h"
#include "platform/files.h"
#include "scenario/kvo_scenario.h"
#include "scenario/vorsk_trigger_system.h"
#include "screens/scr_sed.h"
#include "world/kvo_game_world.h"
#include "world/kvo_player.h"
#include "world/vorsk_world.h"

namespace {

constexpr const char* TEXT_DUMP = "trigger_text.txt";
constexpr const char* INFO_DUMP = "trigger_info.txt";
constexpr int GAIA_TEXT = 10102, PLAYER_TEXT = 10340, CULTURE_TEXT = 10230;

VORSK_Trigger_System* system_of(KVO_Game_World* w) {
  auto* v = dynamic_cast<VORSK_World*>(w);
  return v ? v->trigger_system : nullptr;
}

// Closes the file however the writing ends.
struct Out {
  explicit Out(const std::string& name) : f(std::fopen(platform::map_path(name).c_str(), "w")) {}
  ~Out() {
    if (f) std::fclose(f);
  }
  Out(const Out&) = delete;
  Out& operator=(const Out&) = delete;
  void put(const std::string& s) { std::fwrite(s.data(), 1, s.size(), f); }
  std::FILE* f;
};

std::string trigger_heading(int index, const VORSK_Trigger& t) {
  if (t.name.empty()) return " unknown trigger \n";
  return "\n\ntrigger #" + std::to_string(index) + "  trigger name :" + t.name + "\n";
}

}  // namespace

std::string scr_sed::trigger_text_dump_name(const std::string& scenario_file) {
  const size_t dot = scenario_file.find('.');
  if (dot == std::string::npos || dot == 0) return TEXT_DUMP;
  const std::string base = scenario_file.substr(0, dot + 1);
  // The scenario's name comes from a file anyone may hand out: only a plain name in the
  // game folder, never a path.
  if (base.find_first_of("/\\:") != std::string::npos) return TEXT_DUMP;
  return base + "txt";
}

void scr_sed::write_trigger_text_dump() {
  VORSK_Trigger_System* s = system_of(world);
  if (!s) return;
  const KVO_Scenario* info = world->scenario_info;
  const std::string name = trigger_text_dump_name(info ? info->get_file_name() : std::string());
  Out out(name);
  if (!out.f) return;
  out.put(name + "\n");
  for (int32_t i = 0; i < s->get_trigger_count(); ++i) {
    VORSK_Trigger& t = *s->get_trigger(i);
    out.put(trigger_heading(i, t));
    if (!t.description.empty()) {
      out.put(std::string(t.objective == 1 ? "\n      **Description String Id:" : "\n      Description String Id:") +
              std::to_string(t.description_id) + "\n      " + t.description + "\n");
    } else {
      out.put("      No description \n");
    }
    for (int32_t k = 0; k < int32_t(t.effects.size()); ++k) {
      VORSK_Trigger_Effect& e = t.effects[size_t(k)];
      if (e.type != 3 && e.type != 20) continue;
      std::vector<KVO_Static_Object*> objects;
      KVO_Static_Object* object = nullptr;
      KVO_Player *source = nullptr, *target = nullptr;
      const bool valid = e.validate(world, objects, object, source, target);
      const std::string kind = e.type == 3 ? "is chat type" : "is instructional type";
      out.put("\n  effect #" + std::to_string(k) + " " + kind + (valid ? " and is valid \n" : " is not valid \n"));
      const int32_t from = e.fields[7];
      if (e.type == 3 && from >= 0) {
        const KVO_Player* p = world->get_player(from);
        const std::string who = text_of(from == 0 ? GAIA_TEXT : PLAYER_TEXT + from);
        const std::string culture = text_of(CULTURE_TEXT + (p ? p->civilization : 0));
        out.put("    " + who + " culture " + culture + " \n");
      }
      if (VORSK_Trigger_Effect::use(e.type, 10) != FIELD_UNUSED) {
        out.put(e.fields[10] < 0 ? std::string("    *string table id : not used \n")
                                 : "    *string table id :" + std::to_string(e.fields[10]) + " \n");
        // Without a text the line ends without its line break, as the dump always had it.
        out.put(e.message.empty() ? std::string("    *message : is not there") : "    *message : " + e.message + " \n");
      }
      if (VORSK_Trigger_Effect::use(e.type, 11) != FIELD_UNUSED) {
        out.put(e.fields[11] < 0 ? std::string("    *sound resource id : not used \n")
                                 : "    *sound resource id :" + std::to_string(e.fields[11]) + " \n");
        out.put(e.sound.empty() ? std::string("    *sound file : is not there\n") : "    *sound file : " + e.sound + " \n");
      }
    }
  }
}

void scr_sed::write_trigger_info_dump() {
  VORSK_Game* g = the_vorsk_game();
  VORSK_Trigger_System* s = system_of(world);
  if (!g || g->get_cheat_override() != 1 || !s) return;
  Out out(INFO_DUMP);
  if (!out.f) return;
  for (int32_t i = 0; i < s->get_trigger_count(); ++i) out.put(trigger_heading(i, *s->get_trigger(i)));
}
