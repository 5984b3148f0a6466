// Videos and campaign scenes (see the header). Without a decompressor nothing is shown;
// the lookups and the end steps are those of a real video.
#include "app/vorsk_game_video.h"

#include <cstdio>
#include <string>

#include "app/core/program_info.h"
#include "app/core/registry_key.h"
#include "app/front_end_seams.h"
#include "app/vorsk_game.h"
#include "media/kvo_music_player.h"
#include "platform/files.h"
#include "scenario/kvo_scenario.h"
#include "screens/vorsk_screen_achievements.h"
#include "ui/panel_ez.h"
#include "ui/panel_system.h"
#include "world/kvo_game_world.h"
#include "world/kvo_player.h"

namespace {

constexpr int KEY_RETURN = 13, KEY_ESCAPE = 27, KEY_SPACE = 32;

// The achievements screen after an end video, or the menus when it cannot be made.
void show_achievements(VORSK_Game& g) { show_end_of_game_achievements(g); }

}  // namespace

std::string find_video_file(VORSK_Game& g, const char* name) {
  if (!name || !*name) return {};
  const char* folder = g.prog_info ? g.prog_info->folder(program_info::AVI_FOLDER) : "";
  char path[600];
  std::snprintf(path, sizeof path, "%s%s.avi", folder ? folder : "", name);
  if (platform::file_exists(path)) return path;
  const char* cd = g.registry ? g.registry->read_string(0, "CDPath") : nullptr;
  if (!cd || !*cd) return {};
  std::snprintf(path, sizeof path, "%sgame\\avi\\%s.avi", cd, name);
  return platform::file_exists(path) ? path : std::string();
}

int play_video(VORSK_Game& g, int kind, const char* name) {
  // A campaign flow shows the campaign's scene instead; the multimedia screen plays none
  // here, so it has finished as soon as it is asked.
  if (g.get_campaign_kind() != 0) {
    g.set_game_mode(2);
    g.video_kind = kind;
    end_video(g, 1);
    return 0;
  }
  g.video_kind = kind;
  // In a session nobody waits for one player's video.
  if (g.is_multiplayer() || !name || !*name || find_video_file(g, name).empty() || !g.video_codec_present) {
    end_video(g, 1);
    return 0;
  }
  // A video file and a decompressor: the decompressor is what this program lacks, so the
  // check above never lets a video through; were one installed, it would play here.
  end_video(g, 1);
  return 0;
}

void end_video(VORSK_Game& g, int) {
  const int kind = g.video_kind;
  g.video_kind = VIDEO_NONE;
  if (g.get_campaign_kind() != 0) {
    ui::destroy_panel("Multimedia Screen");
    if (g.get_campaign_step() != 4) {
      g.start_play();
      return;
    }
    if (!g.world || g.get_campaign_number() == 8) {
      g.leave_game();
      return;
    }
    show_achievements(g);
    return;
  }
  if (kind == VIDEO_START) {
    if (g.game_mode == 1) g.set_game_mode(2);
    g.start_play();
  } else if (kind == VIDEO_END) {
    if (g.game_mode == 1) g.set_game_mode(2);
    if (g.world) show_achievements(g);
  }
}

void handle_game_over(VORSK_Game& g) {
  if (g.music_player) g.music_player->stop();
  // The others hear at once that this machine's game has ended, while it is still in play
  // mode: leaving later from the Achievements Screen happens in mode 0, which tells nobody.
  front_seam::end_session(g);
  if (g.editor_return_name[0]) {
    g.leave_game();
    return;
  }
  if (g.game_mode < 3 || g.game_mode > 6) return;
  g.set_game_mode(0);
  if (!g.world) {
    g.leave_game();
    return;
  }
  g.world->stop_sounds();
  the_panel_system.set_current_panel("Blank Screen", 0);
  g.set_menu_window_size();
  // The scenario's victory video when the player won, its defeat video otherwise.
  const KVO_Player* p = g.world->get_player(g.world->local_player);
  const bool won = p && p->game_status == STATUS_WON;
  const KVO_Scenario* info = g.world->scenario_info;
  const std::string video =
      info ? info->get_media_name(won ? KVO_Scenario::VICTORY_VIDEO : KVO_Scenario::DEFEAT_VIDEO) : std::string();
  play_video(g, VIDEO_END, video.c_str());
}

int video_key(VORSK_Game& g, int key) {
  if (key == KEY_RETURN || key == KEY_SPACE || key == KEY_ESCAPE) {
    end_video(g, 1);
    return 0;
  }
  return 1;
}
