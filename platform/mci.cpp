// The media control interface over our own devices: CD audio with no disc, a MIDI sequencer
// (fluidsynth rendering a General MIDI sound font into the sound device's mixer) and a video
// device without codecs.
#include "platform/mci.h"

#include <fluidsynth.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio.h"
#include "platform/audio_internal.h"
#include "platform/mci_notice.h"

namespace platform {
namespace {

// Plays MIDI files as sequencer devices on one shared fluidsynth synthesizer. Opening a device
// checks the file, makes sure the synthesizer exists and registers render_source with the sound
// device; playing builds a player for that file. render_source then runs on the mixing thread,
// adds the synthesizer's sound to the mix and detects plays that have ended. mci_mutex guards the
// device map, the synthesizer and the notice poster, which both threads use. Notices are collected
// under that lock and posted after it is released.
struct Sequencer {
  std::string file;
  fluid_player_t* player = nullptr;
  bool playing = false;
  bool paused = false;
  bool notify = false;
  Mci_Window notify_window{};
  // The tick at which a play ends early. Each play sets both fields anew, so a play without an end
  // clears the one before.
  bool has_to = false;
  std::uint32_t to = 0;
  // Where a play without a from begins when the device has no player. mci_seek sets it, and a play
  // that builds a player puts it back to 0.
  std::uint32_t start_tick = 0;
};

// A copy of what a notice needs, so it can be posted after mci_mutex is released, whatever happens
// to the sequencer meanwhile.
struct Notice {
  Mci_Window window;
  std::uintptr_t wparam;
  Mci_Device_Id id;
};

std::mutex mci_mutex;
std::map<Mci_Device_Id, std::unique_ptr<Sequencer>> sequencers;
// Starts at 1 because 0 means no device. Closing a device does not give its id back.
Mci_Device_Id next_id = 1;
Mci_Notice_Poster notice_poster = nullptr;

// The synthesizer lives as long as the sound device it mixes into.
fluid_settings_t* settings = nullptr;
fluid_synth_t* synth = nullptr;
int synth_rate = 0;
// The mixer that render_source was last registered with. It is weak so as not to keep an old mixer
// alive; when it no longer matches the active one, open_sequencer registers the source again.
std::weak_ptr<Mixer_State> source_mixer;
int source_id = 0;
// Work space for render_source, kept between calls so that blocks of the same size need no new
// memory.
std::vector<float> left_buf, right_buf;

// Call this without holding mci_mutex: it takes the lock itself, and a std::mutex cannot be locked
// twice by one thread.
void post(const std::vector<Notice>& notices) {
  for (const Notice& n : notices) {
    Mci_Notice_Poster p;
    {
      std::lock_guard lock(mci_mutex);
      // The pointer is copied out so the poster runs unlocked and may itself call MCI functions.
      p = notice_poster;
    }
    if (p) {
      p(n.window, MM_MCINOTIFY, n.wparam, static_cast<std::intptr_t>(n.id));
    } else {
      post_mci_notice_to_window(n.window, MM_MCINOTIFY, n.wparam, static_cast<std::intptr_t>(n.id));
    }
  }
}

// Mixing thread: renders the synthesizer and notices plays that reached their end.
void render_source(void*, float* out, int frames, int) {
  std::vector<Notice> notices;
  {
    std::lock_guard lock(mci_mutex);
    if (!synth) return;
    left_buf.assign(static_cast<std::size_t>(frames), 0.0f);
    right_buf.assign(static_cast<std::size_t>(frames), 0.0f);
    // Rendering also moves the players forward, because their timing source is the sample count,
    // so the ticks read below include this block. The two channels are then added to the
    // interleaved mix: frame 3 goes to out[6] and out[7].
    fluid_synth_write_float(synth, frames, left_buf.data(), 0, 1, right_buf.data(), 0, 1);
    for (int i = 0; i < frames; ++i) {
      out[2 * i] += left_buf[i];
      out[2 * i + 1] += right_buf[i];
    }
    for (auto& [id, seq] : sequencers) {
      if (!seq->playing || seq->paused || !seq->player) continue;
      const int tick = fluid_player_get_current_tick(seq->player);
      // Checked once per block, so a play ends at the first block that reaches its end tick. With
      // to = 960 and ticks of 950 and then 970 after two blocks, it ends after the second.
      const bool past_to = seq->has_to && tick >= 0 && static_cast<std::uint32_t>(tick) >= seq->to;
      if (fluid_player_get_status(seq->player) == FLUID_PLAYER_DONE || past_to) {
        if (past_to) fluid_player_stop(seq->player);
        // The player itself is kept. mci_play recognises a finished play by a player that is
        // present but not playing, and starts it over from tick 0.
        seq->playing = false;
        fluid_synth_all_notes_off(synth, -1);
        if (seq->notify) {
          // Cleared with the first report, so one request gives at most one notice of success.
          seq->notify = false;
          notices.push_back({seq->notify_window, MCI_NOTIFY_SUCCESSFUL, id});
        }
      }
    }
  }
  post(notices);
}

// Removes fluidsynth's log output for each level, once per process.
void silence_logs() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level) {
      fluid_set_log_function(level, nullptr, nullptr);
    }
  });
}

// Called with mci_mutex held. Makes sure a synthesizer exists at the device's rate.
int ensure_synth(int rate) {
  if (synth && synth_rate == rate) return MCI_OK;
  if (synth) {
    // A synthesizer is made for one sample rate, so a device with another rate needs a new one.
    delete_fluid_synth(synth);
    synth = nullptr;
  }
  const std::string font = mci_sound_font_path();
  if (font.empty()) return MCI_ERR_HARDWARE;
  silence_logs();
  if (!settings) settings = new_fluid_settings();
  if (!settings) return MCI_ERR_HARDWARE;
  fluid_settings_setnum(settings, "synth.sample-rate", rate);
  fluid_settings_setint(settings, "synth.dynamic-sample-loading", 1);
  fluid_settings_setint(settings, "synth.cpu-cores", 1);
  // Players advance with the audio rendered, not with the system clock, so tempo and positions
  // follow what the mixer has asked for.
  fluid_settings_setstr(settings, "player.timing-source", "sample");
  fluid_settings_setint(settings, "player.reset-synth", 1);
  synth = new_fluid_synth(settings);
  if (!synth) return MCI_ERR_HARDWARE;
  if (fluid_synth_sfload(synth, font.c_str(), 1) == FLUID_FAILED) {
    delete_fluid_synth(synth);
    // Back to null, so the next open tries again instead of taking a synthesizer without a font as
    // ready.
    synth = nullptr;
    return MCI_ERR_HARDWARE;
  }
  synth_rate = rate;
  return MCI_OK;
}

// Called with mci_mutex held. It leaves notify and start_tick alone, so each caller decides what
// becomes of them. The channel -1 means all channels.
void drop_player(Sequencer& seq) {
  if (seq.player) {
    fluid_player_stop(seq.player);
    delete_fluid_player(seq.player);
    seq.player = nullptr;
  }
  if (synth) fluid_synth_all_notes_off(synth, -1);
  seq.playing = false;
  seq.paused = false;
}

int open_sequencer(const std::string& file, Mci_Device_Id* id) {
  if (file.empty() || !fluid_is_midifile(file.c_str())) return MCI_ERR_FILE_NOT_FOUND;
  Sound_Device* device = active_sound_device();
  std::shared_ptr<Mixer_State> mixer = active_mixer();
  if (!device || !mixer) return MCI_ERR_HARDWARE;
  const int rate = static_cast<int>(device->output_format().samples_per_sec);
  {
    std::lock_guard lock(mci_mutex);
    const int r = ensure_synth(rate);
    if (r != MCI_OK) return r;
  }
  // Registered outside mci_mutex: the mixer's lock comes before ours.
  if (source_mixer.lock() != mixer) {
    source_id = device->add_source(&render_source, nullptr);
    source_mixer = mixer;
  }
  std::lock_guard lock(mci_mutex);
  auto seq = std::make_unique<Sequencer>();
  seq->file = file;
  *id = next_id++;
  sequencers[*id] = std::move(seq);
  return MCI_OK;
}

}  // namespace

std::string mci_sound_font_path() {
  // An empty variable counts as unset. A path given here is not checked; if it cannot be loaded,
  // ensure_synth reports MCI_ERR_HARDWARE.
  if (const char* env = std::getenv("SKARN_SOUNDFONT"); env && *env) return env;
  for (const char* p : {"/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2",
                        "/usr/share/sounds/sf2/TimGM6mb.sf2"}) {
    if (std::FILE* f = std::fopen(p, "rb")) {
      std::fclose(f);
      return p;
    }
  }
  return {};
}

void set_mci_notice_poster(Mci_Notice_Poster poster) {
  std::lock_guard lock(mci_mutex);
  notice_poster = poster;
}

int mci_open(Mci_Device_Type type, const std::string& element, bool, Mci_Device_Id* id) {
  if (!id) return MCI_ERR_UNSUPPORTED_FUNCTION;
  mci_notices_bind_main_thread();
  *id = 0;
  switch (type) {
    case Mci_Device_Type::cd_audio:
      return MCI_ERR_DEVICE_NOT_READY;
    case Mci_Device_Type::video:
      return MCI_ERR_NO_CODEC;
    case Mci_Device_Type::sequencer:
      return open_sequencer(element, id);
  }
  return MCI_ERR_UNSUPPORTED_FUNCTION;
}

int mci_close(Mci_Device_Id id) {
  // Hands over notices still waiting from the mixing thread, so a play that ended before the close
  // is reported while its id is still known.
  deliver_mci_notices();
  std::lock_guard lock(mci_mutex);
  auto it = sequencers.find(id);
  if (it == sequencers.end()) return MCI_ERR_INVALID_DEVICE_ID;
  drop_player(*it->second);
  sequencers.erase(it);
  return MCI_OK;
}

int mci_play(Mci_Device_Id id, const Mci_Play_Params& params) {
  std::vector<Notice> notices;
  int result = MCI_OK;
  {
    std::lock_guard lock(mci_mutex);
    auto it = sequencers.find(id);
    if (it == sequencers.end()) return MCI_ERR_INVALID_DEVICE_ID;
    Sequencer& seq = *it->second;
    if (!synth) return MCI_ERR_HARDWARE;
    // Must come before the new window is stored, as the notice goes to the window of the older
    // play. If the new play asks for no notice, the older request stays and is answered when the
    // new play ends.
    if (seq.notify && params.notify) notices.push_back({seq.notify_window, MCI_NOTIFY_SUPERSEDED, id});
    if (params.notify) {
      seq.notify = true;
      seq.notify_window = params.notify_window;
    }
    seq.has_to = params.has_to;
    seq.to = params.to;
    // Only a paused device played without a from keeps its player and position. In the other cases
    // a new player is built.
    const bool resume = seq.player && seq.paused && !params.has_from;
    if (!resume) {
      std::uint32_t from = params.has_from ? params.from : seq.start_tick;
      // A player that is still there but not playing has run to its end, so the play starts over.
      // After a seek there is no player: a seek to 480 followed by a play starts at 480, and
      // playing again after the end starts at 0.
      if (seq.player && !params.has_from && !seq.playing) from = 0;
      drop_player(seq);
      seq.player = new_fluid_player(synth);
      if (!seq.player || fluid_player_add(seq.player, seq.file.c_str()) != FLUID_OK) {
        drop_player(seq);
        seq.notify = false;
        result = MCI_ERR_FILE_NOT_FOUND;
      } else {
        if (from > 0) fluid_player_seek(seq.player, static_cast<int>(from));
        seq.start_tick = 0;
      }
    }
    if (result == MCI_OK) {
      if (fluid_player_play(seq.player) != FLUID_OK) {
        result = MCI_ERR_HARDWARE;
      } else {
        seq.playing = true;
        seq.paused = false;
      }
    }
  }
  post(notices);
  return result;
}

int mci_seek(Mci_Device_Id id, std::uint32_t position) {
  std::lock_guard lock(mci_mutex);
  auto it = sequencers.find(id);
  if (it == sequencers.end()) return MCI_ERR_INVALID_DEVICE_ID;
  Sequencer& seq = *it->second;
  // No player is moved here. The old one is dropped, and the next play builds a new one that
  // begins at start_tick.
  drop_player(seq);
  seq.start_tick = position;
  return MCI_OK;
}

int mci_pause(Mci_Device_Id id) {
  std::lock_guard lock(mci_mutex);
  auto it = sequencers.find(id);
  if (it == sequencers.end()) return MCI_ERR_INVALID_DEVICE_ID;
  Sequencer& seq = *it->second;
  if (seq.playing && !seq.paused && seq.player) {
    fluid_player_stop(seq.player);
    if (synth) fluid_synth_all_notes_off(synth, -1);
    // playing stays true, so mci_status can tell a pause from a stop. The flag also makes
    // render_source skip the device; otherwise its stopped player could be taken for one that
    // reached the end.
    seq.paused = true;
  }
  return MCI_OK;
}

int mci_stop(Mci_Device_Id id) {
  std::lock_guard lock(mci_mutex);
  auto it = sequencers.find(id);
  if (it == sequencers.end()) return MCI_ERR_INVALID_DEVICE_ID;
  Sequencer& seq = *it->second;
  drop_player(seq);
  // Dropping the request also keeps a later play without a notice from answering it.
  seq.notify = false;
  seq.start_tick = 0;
  return MCI_OK;
}

int mci_status(Mci_Device_Id id, Mci_Status_Item item, std::uint32_t* value) {
  if (!value) return MCI_ERR_UNSUPPORTED_FUNCTION;
  std::lock_guard lock(mci_mutex);
  auto it = sequencers.find(id);
  if (it == sequencers.end()) return MCI_ERR_INVALID_DEVICE_ID;
  Sequencer& seq = *it->second;
  switch (item) {
    case Mci_Status_Item::number_of_tracks:
      *value = 1;
      return MCI_OK;
    case Mci_Status_Item::media_present:
      *value = 1;
      return MCI_OK;
    case Mci_Status_Item::position: {
      // Without a player, this is the tick where the next play would begin. Negative values are
      // reported as 0.
      const int tick = seq.player ? fluid_player_get_current_tick(seq.player) : static_cast<int>(seq.start_tick);
      *value = tick > 0 ? static_cast<std::uint32_t>(tick) : 0;
      return MCI_OK;
    }
    case Mci_Status_Item::length: {
      // The length comes from the player, so it is 0 before the first play and again after a seek
      // or stop.
      const int ticks = seq.player ? fluid_player_get_total_ticks(seq.player) : 0;
      *value = ticks > 0 ? static_cast<std::uint32_t>(ticks) : 0;
      return MCI_OK;
    }
    // playing is tested first because it stays true during a pause.
    case Mci_Status_Item::mode:
      *value = !seq.playing ? MCI_MODE_STOP : seq.paused ? MCI_MODE_PAUSE : MCI_MODE_PLAY;
      return MCI_OK;
  }
  return MCI_ERR_UNSUPPORTED_FUNCTION;
}

std::string mci_error_text(int error) {
  switch (error) {
    case MCI_OK: return "The command succeeded.";
    case MCI_ERR_INVALID_DEVICE_ID: return "Invalid device id.";
    case MCI_ERR_DEVICE_NOT_READY: return "The device is not ready: no disc is present.";
    case MCI_ERR_FILE_NOT_FOUND: return "The specified file cannot be found or is not a MIDI file.";
    case MCI_ERR_UNSUPPORTED_FUNCTION: return "The device does not support this command.";
    case MCI_ERR_HARDWARE: return "There is no sound device or no General MIDI sound font.";
    case MCI_ERR_NO_CODEC: return "No video decompressor is installed.";
    case MCI_ERR_OUTOFRANGE: return "The parameter is out of range.";
    default: return "Unknown media error " + std::to_string(error) + ".";
  }
}

bool video_codec_installed(std::uint32_t) { return false; }

}  // namespace platform
