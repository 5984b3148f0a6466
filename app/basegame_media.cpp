// The application object's fonts, game sounds, music and stream manager: the font table
// from the string table's font triples, the sound set-up with its volumes in the registry,
// and sound closed and reopened when the program leaves and regains the foreground.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/basegame.h"
#include "app/core/chat_log.h"
#include "app/core/registry_key.h"
#include "app/setup_seams.h"
#include "media/kvo_draw_area.h"
#include "media/kvo_draw_system.h"
#include "media/kvo_music_player.h"
#include "media/kvo_shape.h"
#include "media/kvo_sound_driver.h"
#include "media/kvo_stream_manager.h"
#include "media/kvo_wave_buffer.h"
#include "media/media_host.h"
#include "platform/files.h"
#include "platform/gdi.h"
#include "platform/input.h"
#include "ui/panel_host.h"
#include "ui/panel_system.h"

// The hooks capture nothing and look at the_game on each call, so they can be installed before the
// application object exists. Without it they answer null, false or the current directory, and
// timings are dropped.
void install_media_host() {
  media::Media_Host& h = media::media_host();
  h.stream_manager = []() -> KVO_Stream_Manager* { return the_game ? the_game->stream_manager : nullptr; };
  h.working_folder = [] { return the_game ? std::string(the_game->working_folder) : platform::current_directory(); };
  h.prog_info = []() -> const program_info* { return the_game ? the_game->prog_info : nullptr; };
  h.display_windowed = [] {
    return the_game && the_game->draw_system &&
           the_game->draw_system->screen_mode == KVO_Draw_System::SCREEN_WINDOWED;
  };
  h.add_timing = [](std::int32_t bucket, std::uint32_t ms) {
    if (the_game) the_game->add_timing(bucket, ms);
  };
}

namespace {

constexpr int FONT_COUNT = 36;

// String id of each font's face name (0: no font) and whether it is struck out.
struct Font_Source {
  // Three consecutive strings describe a font: the id gives the face, id + 1 the size in points
  // and id + 2 the style letters. For 110 these are strings 110, 111 and 112.
  int string_id;
  bool strike_out;
};
// The position in this table is the number passed to get_font, so entries must not be moved or
// removed. Entry 5 has no font and only holds its place; entries 8 and 11 share the strings at 128
// and differ only in the strike-out.
constexpr Font_Source font_sources[FONT_COUNT] = {
    {110, false}, {113, false}, {134, false}, {137, false}, {116, false}, {0, false},   {131, false},
    {119, false}, {128, true},  {122, false}, {125, false}, {128, false}, {140, false}, {143, false},
    {146, false}, {149, false}, {152, false}, {155, false}, {158, false}, {161, false}, {164, false},
    {167, false}, {170, false}, {173, false}, {176, false}, {179, false}, {182, false}, {185, false},
    {188, true},  {191, false}, {194, false}, {197, false}, {200, false}, {203, false}, {206, false},
    {209, false}};

// The fonts of the table; the entries hand out plain pointers to them.
std::vector<std::shared_ptr<platform::Font>> font_store;

// The object's own registry key comes before the global one. With neither, the answer is -1, which
// the sound and music set-up treat as no stored value.
int read_registry_int(basegame& g, int per_user, const char* name) {
  registry_key* r = g.registry ? g.registry : the_registry;
  return r ? r->read_int(per_user, name) : -1;
}

void write_registry_int(basegame& g, int per_user, const char* name, int value) {
  registry_key* r = g.registry ? g.registry : the_registry;
  if (r) r->write_int(per_user, name, value);
}

// The panels reach the font table and the game sounds through their host hooks.
void install_media_hooks() {
  ui::host::App_Hooks& hooks = ui::host::app_hooks();
  hooks.get_font = [](int index, int* average_width, int* line_height) -> ui::Font_Ref {
    // The widths and heights are written even when there is no such font, as 0, so the caller's
    // variables never stay unset.
    font_entry* f = the_game ? the_game->get_font(index) : nullptr;
    if (average_width) *average_width = f ? f->average_width : 0;
    if (line_height) *line_height = f ? f->line_height : 0;
    return f ? f->font : nullptr;
  };
  hooks.get_sound = [](int index) -> ui::Sound_Ref { return the_game ? the_game->get_sound(index) : nullptr; };
  hooks.play_sound = [](ui::Sound_Ref s) {
    // The cast is unchecked, so a panel may pass in only what get_sound handed out, a
    // KVO_Wave_Buffer.
    if (s) static_cast<KVO_Wave_Buffer*>(s)->play(1);
  };
  hooks.play_sound_index = [](int index) {
    if (the_game) the_game->play_sound(index, 0, 0);
  };
}

}  // namespace

// ---- Fonts ----------------------------------------------------------------------------------

int basegame::setup_fonts() {
  install_media_hooks();
  font_store.assign(FONT_COUNT, nullptr);
  // A repeated call replaces the table, so entries and font pointers obtained from get_font before
  // it are no longer valid.
  delete[] fonts;
  fonts = new (std::nothrow) font_entry[FONT_COUNT]();
  if (!fonts) return 0;
  // The count is set before the drawing context is needed. If that fails, get_font still returns
  // entries, with a null font and zero metrics, as it does for fonts skipped in the loop below.
  font_count = FONT_COUNT;
  if (!primary_area) return 0;
  platform::Device_Context* dc = primary_area->get_dc("basegame::setup_fonts");
  if (!dc) return 0;
  char face[256], points[10], style[10];
  for (int i = 0; i < FONT_COUNT; ++i) {
    const Font_Source& src = font_sources[i];
    if (src.string_id == 0) continue;
    copy_string(src.string_id, face, sizeof face);
    if (face[0] == 0) continue;
    copy_string(src.string_id + 1, points, sizeof points);
    copy_string(src.string_id + 2, style, sizeof style);
    platform::Font_Spec spec;
    // With 10 points, (960 + 36) / 72 gives 13, so the height is -13; with 8 points, (768 + 36) /
    // 72 gives 11. Text that holds no number gives 0.
    const long size = std::strtol(points, nullptr, 10);
    // Points to pixels at 96 dots an inch, rounded as MulDiv rounds; negative: the em height.
    spec.height = -static_cast<std::int32_t>((size * 96 + (size >= 0 ? 36 : -36)) / 72);
    spec.weight = (std::strchr(style, 'B') || std::strchr(style, 'b')) ? platform::FONT_WEIGHT_BOLD
                                                                         : platform::FONT_WEIGHT_NORMAL;
    spec.italic = std::strchr(style, 'I') || std::strchr(style, 'i');
    spec.strike_out = src.strike_out;
    spec.face = face;
    std::shared_ptr<platform::Font> font = platform::create_font(spec);
    if (!font) continue;
    // Metrics describe the font that is selected at the time, so each new font is selected,
    // measured and then replaced by the old one. The context is thus released with the font it
    // came with.
    std::shared_ptr<platform::Font> old = dc->select_font(font);
    platform::Text_Metrics tm;
    if (dc->get_text_metrics(tm)) {
      fonts[i].average_width = tm.ave_char_width;
      // A line is at least one pixel taller than the font: height 16 with no external leading
      // gives 17, and with a leading of 3 gives 19.
      fonts[i].line_height = tm.height + (tm.external_leading ? tm.external_leading : 1);
    }
    dc->select_font(old);
    // font_store keeps the font alive; the table holds a bare pointer that is good only as long as
    // this reference stays.
    font_store[i] = font;
    fonts[i].font = font.get();
  }
  primary_area->release_dc("basegame::setup_fonts");
  return 1;
}

font_entry* basegame::get_font(int n) {
  if (!fonts || n < 0 || n >= font_count) return nullptr;
  return &fonts[n];
}

namespace seam {
void delete_fonts(basegame& g) {
  // The table goes before the store, so no entry is left pointing at a released font, and the zero
  // count makes get_font return null.
  delete[] g.fonts;
  g.fonts = nullptr;
  g.font_count = 0;
  font_store.clear();
}
}  // namespace seam

// ---- Game sounds ----------------------------------------------------------------------------

int basegame::load_sounds() {
  // The order gives the index used by get_sound and play_sound: 0 and 1 are the button sounds, 2
  // is chatrcvd.wav.
  static const struct {
    const char* name;
    int id;
  } table[] = {{"button1.wav", 50300}, {"button2.wav", 50301}, {"chatrcvd.wav", 50302}};
  constexpr int count = 3;
  install_media_hooks();
  // An earlier array is not freed here. close_sound does that and clears the pointer, so it has to
  // run before the sounds are loaded a second time.
  sounds = new (std::nothrow) KVO_Wave_Buffer*[count]();
  if (!sounds) return 0;
  sound_count = count;
  // The driver is null when setup_sound found no device; the buffers are created all the same and
  // get that null pointer.
  for (int i = 0; i < count; ++i) sounds[i] = new KVO_Wave_Buffer(sound_driver, table[i].name, table[i].id);
  for (int i = 0; i < count; ++i) {
    if (sounds[i]) sounds[i]->load(-1);
  }
  return 1;
}

KVO_Wave_Buffer* basegame::get_sound(int n) {
  if (!sounds || n < 0 || n >= sound_count) return nullptr;
  return sounds[n];
}

void basegame::play_sound(int index, int pan, int volume) {
  KVO_Wave_Buffer* s = get_sound(index);
  if (!s) return;
  // Each index has one shared buffer, so pan and volume are set before every play; otherwise the
  // values of the last caller would still apply.
  s->set_pan(pan);
  s->set_volume(volume);
  s->play(1);
}

// ---- Sound, music and streams ---------------------------------------------------------------

int basegame::setup_sound() {
  // The order matters: the music player and the stream manager both take the driver or its sound
  // object, so the driver comes first. The result is 1 even when the program ends up silent, so
  // callers test sound_driver, not the result.
  program_info* info = prog_info;
  if (info && info->sound) {
    sound_driver = new KVO_Sound_Driver(main_window, info->folder(program_info::SOUND_FOLDER), sound_sample_rate);
    if (!sound_driver->is_on()) {
      // No sound device: the program runs silent, with no music and no streams.
      delete sound_driver;
      sound_driver = nullptr;
      ::sound_driver = nullptr;
      return 1;
    }
    ::sound_driver = sound_driver;
    // The registry holds the volume with its sign turned, as close_sound writes it: a stored 600
    // becomes -600 here. A missing value, -1, gives 0.
    const int stored = read_registry_int(*this, 1, "Sound Volume");
    sound_driver->set_volume(stored == -1 ? 0 : -stored, 1);
  }
  setup_music();
  if (sound_driver) {
    stream_manager = new KVO_Stream_Manager(info ? info->instance : nullptr, main_window);
    if (info) {
      stream_manager->set_base_folder(info->folder(program_info::SOUND_FOLDER));
      stream_manager->set_terrain_folder(info->folder(program_info::SOUND_TERRAIN_FOLDER));
      stream_manager->set_campaign_folder(info->folder(program_info::SOUND_CAMPAIGN_FOLDER));
      stream_manager->set_stream_folder(info->folder(program_info::SOUND_STREAM_FOLDER));
    }
    stream_manager->set_direct_sound(sound_driver->get_direct_sound());
    registry_key* r = registry ? registry : the_registry;
    const char* cd = r ? r->read_string(0, "CDPath") : nullptr;
    stream_manager->set_cd_path(cd);
    // These are the streams that close_sound saved. Each is reopened and moved to its saved
    // position before it plays; empty slots and streams that fail to open are passed over.
    for (int i = 0; i < 5; ++i) {
      if (music_names[i][0] == 0) continue;
      const int id = stream_manager->open_stream(music_names[i], 1, 0, 6);
      if (id != -1) {
        stream_manager->set_position(id, static_cast<std::uint32_t>(music_values[i]));
        stream_manager->play(id);
      }
    }
    // The saved streams are used up, so a later set-up does not start them a second time.
    std::memset(music_names, 0, sizeof music_names);
    std::memset(music_values, 0, sizeof music_values);
  }
  return 1;
}

int basegame::setup_music() {
  if (!sound_driver) return 0;
  program_info* info = prog_info;
  if (!info || !info->music || !info->sound) return 1;
  const int stored = read_registry_int(*this, 1, "Music Volume");
  // A missing value gives -5000, and a stored 2000 gives -2000.
  const int volume = stored == -1 ? -5000 : -stored;
  if (volume <= -9900) {
    // A stored volume of 9900 or more counts as music off. Clearing the setting makes later calls
    // return at the test above, so no player is created.
    info->music = 0;
    delete music_player;
    music_player = nullptr;
    return 1;
  }
  if (music_player) return 1;
  // The settings are tried in a fixed order, so with several of them on the first one wins, CD
  // before MIDI before the two stream kinds. MIDI is also the choice when none is on.
  int mode = KVO_Music_Player::MIDI;
  if (info->cd_music) mode = KVO_Music_Player::CD_AUDIO;
  else if (info->midi_music) mode = KVO_Music_Player::MIDI;
  else if (info->stream_music_a) mode = KVO_Music_Player::STREAM_WAVE;
  else if (info->stream_music_b) mode = KVO_Music_Player::STREAM_MP3;
  char folder[600];
  std::snprintf(folder, sizeof folder, "%s\\%s", working_folder, info->folder(program_info::SOUND_FOLDER));
  music_player = new KVO_Music_Player(mode, info->instance, main_window, sound_driver, folder);
  music_player->set_volume(volume, 1);
  return 1;
}

void basegame::close_music() {
  if (!music_player) return;
  // The state has to be read from the player before it is deleted; restore_music_state later uses
  // it on a new player.
  save_music_state();
  write_registry_int(*this, 1, "Music Volume", -music_player->volume);
  delete music_player;
  music_player = nullptr;
}

void basegame::close_sound() {
  // Everything that uses the driver is released before the driver itself: taunts, panels, world,
  // game sounds, music and streams. Each part is tested for null, so a second call finds nothing
  // left to free.
  seam::chat_log_release_taunt_sounds(*this);
  seam::panels_release_sounds(*this);
  seam::world_reset_sound_buffers(*this, nullptr);
  if (sounds) {
    for (int i = 0; i < sound_count; ++i) {
      if (sounds[i]) sounds[i]->unload();
      delete sounds[i];
    }
    delete[] sounds;
    sounds = nullptr;
    sound_count = 0;
  }
  close_music();
  if (stream_manager) {
    // save_playing may fill fewer than five slots, so old names are wiped first; otherwise
    // setup_sound could reopen a stream that was no longer playing.
    std::memset(music_names, 0, sizeof music_names);
    std::memset(music_values, 0, sizeof music_values);
    stream_manager->save_playing(5, music_names, music_values);
    delete stream_manager;
    stream_manager = nullptr;
  }
  if (sound_driver) {
    write_registry_int(*this, 1, "Sound Volume", -sound_driver->get_volume());
    delete sound_driver;
    sound_driver = nullptr;
    ::sound_driver = nullptr;
  }
}

int basegame::reopen_sound() {
  // An existing driver means that sound was never closed. Otherwise the driver and the game sounds
  // come back first, then the world, panels and taunts that depend on them, and the music last.
  if (sound_driver) return 1;
  if (!setup_sound() || !load_sounds()) return 0;
  seam::world_reset_sound_buffers(*this, sound_driver);
  seam::panels_reload_sounds(*this);
  seam::chat_log_attach_taunt_player(*this);
  restore_music_state();
  return 1;
}

void basegame::save_music_state() {
  if (!music_player) return;
  int mode = 0, current = 0;
  music_player->get_state(&mode, &music_first_track, &music_last_track, &current, music_file_name,
                          &music_options[0], &music_start_position);
  // The second option slot holds the current track, which restore_music_state hands to
  // play_tracks. The state is read before the player is stopped.
  music_options[1] = current;
  music_player->stop();
}

int basegame::restore_music_state() {
  if (!music_player) return 1;
  // First and last both 3 replays the single track 3; 2 and 9 replay the range from the saved
  // current track; with no tracks, a saved file name is played. If nothing was saved, no music
  // starts and the result is still 1.
  if (music_first_track == music_last_track && music_first_track != 0) {
    music_player->play_track(music_first_track, music_options[0], music_start_position);
  } else if (music_first_track && music_last_track) {
    music_player->play_tracks(music_first_track, music_last_track, music_options[0], music_options[1],
                              music_start_position);
  } else if (music_file_name[0]) {
    music_player->play_file(music_file_name, music_options[0], music_start_position);
  }
  return 1;
}

namespace seam {
void chat_log_release_taunt_sounds(basegame&) {
  if (the_chat_log) the_chat_log->release_taunt_sounds();
}
void chat_log_attach_taunt_player(basegame& g) {
  if (the_chat_log) the_chat_log->attach_taunt_sounds(g.sound_driver);
}
void sound_message_hook(basegame& g, platform::Window w, std::uint32_t m, platform::Wparam wp, platform::Lparam lp) {
  // The sound driver's own hook does nothing; the music player watches activation and
  // the sequencer's completion notices.
  if (g.music_player) g.music_player->handle_message(w, m, wp, lp);
}
// This only reports whether there is a driver; no work is done, unlike the stream manager's idle
// call below.
bool sound_driver_idle(basegame& g) { return g.sound_driver != nullptr; }
bool stream_manager_idle(basegame& g) {
  if (!g.stream_manager) return false;
  g.stream_manager->update();
  return true;
}
void play_queued_sounds(basegame& g) {
  if (!g.sound_driver) return;
  g.sound_driver->play_queued();
  // The queue is emptied after playing, so a sound queued once is not heard again at the next
  // paint.
  g.sound_driver->clear_queue();
}
}  // namespace seam

// ---- Interface shapes -----------------------------------------------------------------------

int basegame::setup_shapes() {
  constexpr int count = 3;
  shapes = new (std::nothrow) KVO_Shape*[count]();
  if (!shapes) return 0;
  shape_count = count;
  // Only slot 0 is filled. The other two stay null from the initialization, so get_shape returns
  // null for 1 and 2 as well as for numbers out of range.
  shapes[0] = new KVO_Shape("groupnum.shp", 50403);
  return 1;
}

KVO_Shape* basegame::get_shape(int n) {
  if (!shapes || n < 0 || n >= shape_count) return nullptr;
  return shapes[n];
}

namespace seam {
void delete_shapes(basegame& g) {
  if (g.shapes) {
    for (int i = 0; i < g.shape_count; ++i) delete g.shapes[i];
    delete[] g.shapes;
  }
  g.shapes = nullptr;
  g.shape_count = 0;
}
}  // namespace seam

// ---- Wait and arrow cursors -----------------------------------------------------------------

void basegame::set_wait_cursor() {
  // current_cursor is recorded even while the game pointer is in use, but the system cursor is
  // touched only when it is the one on screen.
  if (cursor_visible) {
    current_cursor = platform::Cursor::wait;
    if (windows_cursor_in_use) platform::set_cursor(current_cursor);
  }
  // Panels take no mouse or key input while the program is busy.
  the_panel_system.disable_input();
  // These are plain flags, not counts: after two calls here, a single set_arrow_cursor sets both
  // back.
  input_enabled = 0;
  wait_cursor_state = 1;
  // The capture is given up and taken again at once, so capture_window holds it when this returns;
  // set_arrow_cursor releases it.
  if (capture_window) {
    platform::release_capture();
    platform::set_capture(capture_window);
  }
}

void basegame::set_arrow_cursor() {
  // The capture is released only if a window holds it at this moment. capture_window keeps its
  // value.
  if (capture_window && platform::get_capture()) platform::release_capture();
  the_panel_system.enable_input();
  input_enabled = 1;
  wait_cursor_state = 0;
  if (cursor_visible) {
    current_cursor = platform::Cursor::arrow;
    if (windows_cursor_in_use) platform::set_cursor(current_cursor);
  }
}
