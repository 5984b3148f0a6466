/*
 * Plays background music through an MCI sequencer or the stream manager, whichever the current
 * mode calls for. The public play calls only store a track range or a file name, and then start()
 * turns that stored state into an open device or stream. When a MIDI piece ends, its notice
 * reaches handle_message, which moves to the next track or repeats by calling start() again. The
 * window that receives the notices therefore has to pass its messages on to handle_message.
 * Changing the mode closes everything under the old mode before it opens the new one.
 */
#include "media/kvo_music_player.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/core/program_info.h"
#include "media/kvo_sound_driver.h"
#include "media/kvo_stream_manager.h"
#include "media/media_host.h"
#include "platform/files.h"

namespace {
void copy_text(char (&out)[260], const std::string& text) { std::snprintf(out, sizeof out, "%s", text.c_str()); }
}  // namespace

// The mode is stored before open_mode runs, because the folder, the device and the track count all
// follow from it.
KVO_Music_Player::KVO_Music_Player(int m, void* inst, platform::Window w, KVO_Sound_Driver* driver, const char*)
    : mode(static_cast<std::uint8_t>(m)), sound_driver(driver), instance(inst), notify_window(w) {
  open_mode();
}

KVO_Music_Player::~KVO_Music_Player() { close(); }

// A manager set on the player wins over the application's. The result can be null, so callers test
// it.
KVO_Stream_Manager* KVO_Music_Player::streams() const {
  if (stream_manager) return stream_manager;
  return media::host_stream_manager();
}

void KVO_Music_Player::build_folder() {
  const std::string work = media::host_working_folder();
  const program_info* info = media::host_prog_info();
  if (mode == MIDI) {
    const char* sound = info ? info->folder(program_info::SOUND_FOLDER) : "sound\\";
    // The folder ends in a backslash because file names are appended to it directly. Without
    // program info it is the working folder followed by \sound\midi\.
    copy_text(music_folder, work + "\\" + sound + "midi\\");
  } else if (mode == STREAM_WAVE || mode == STREAM_MP3) {
    const char* stream = info ? info->folder(program_info::SOUND_STREAM_FOLDER) : "stream\\";
    copy_text(music_folder, work + "\\" + stream);
  } else {
    music_folder[0] = 0;
  }
}

// Takes the first device whose volume control can be both found and read. If there is none,
// mixer_open stays 0 and set_volume leaves the mixer alone.
void KVO_Music_Player::open_mixer(platform::Mixer_Line line) {
  for (int d = 0; d < platform::mixer_device_count(); ++d) {
    platform::Mixer_Volume_Control c;
    std::uint32_t value = 0;
    if (!platform::mixer_find_volume_control(d, line, &c) || !platform::mixer_get_value(c, &value)) continue;
    mixer_open = 1;
    mixer_control = c;
    control_value = value;
    // The level found here is kept so that close() can put it back.
    saved_mixer_volume = KVO_Sound_Driver::control_to_volume(value, c.minimum, c.maximum);
    volume = saved_mixer_volume;
    return;
  }
}

void KVO_Music_Player::open_mode() {
  build_folder();
  track_count = 0;
  if (mode == CD_AUDIO) {
    if (platform::mci_open(platform::Mci_Device_Type::cd_audio, "", true, &device) != platform::MCI_OK) {
      device = 0;
      return;  // no CD device (or no disc): the player stays closed
    }
    std::uint32_t tracks = 0;
    platform::mci_status(device, platform::Mci_Status_Item::number_of_tracks, &tracks);
    track_count = static_cast<std::int32_t>(tracks);
    open_mixer(platform::Mixer_Line::cd_audio);
  } else if (mode == MIDI) {
    open_mixer(platform::Mixer_Line::synthesizer);
    // Tracks are counted by probing for files until the first gap: with music1, music2 and music4
    // present, track_count is 2.
    for (int n = 1;; ++n) {
      char name[300];
      std::snprintf(name, sizeof name, "%smusic%d.mid", music_folder, n);
      if (!platform::file_exists(name)) break;
      track_count = n;
    }
  } else {
    // With a count of 1, play_tracks narrows a range such as 3 to 5 down to track 1.
    track_count = 1;
  }
  open = 1;
}

// Asking for the current mode returns the open state and does not try to open again. Otherwise
// close() must run before the mode changes, since it picks its cleanup by mode.
int KVO_Music_Player::set_mode(int m) {
  if (m == mode) return open;
  close();
  mode = static_cast<std::uint8_t>(m);
  open_mode();
  return open;
}

// The volume runs from -10000 to 0, so -12000 is taken as -10000. With keep set it is remembered
// even while the player is closed.
int KVO_Music_Player::set_volume(int v, int keep) {
  v = std::clamp(v, -10000, 0);
  if (keep) volume = v;
  if (!open) return 0;
  if (mode == STREAM_WAVE || mode == STREAM_MP3) {
    KVO_Stream_Manager* sm = streams();
    return (sm && stream_id != -1) ? sm->set_volume(stream_id, v) : 0;
  }
  if (mixer_open) {
    control_value = KVO_Sound_Driver::volume_to_control(v, mixer_control.minimum, mixer_control.maximum);
    platform::mixer_set_value(mixer_control, control_value);
  }
  return 1;
}

void KVO_Music_Player::close_sequencer() {
  if (device) {
    platform::mci_stop(device);
    platform::mci_close(device);
    device = 0;
  }
  // A closed sequencer sends no notice for the play it had.
  pending_notices = 0;
}

// Starts whatever the play calls stored: the named file if file_name is set, otherwise a track of
// the range. A range whose first track is 0 is refused.
int KVO_Music_Player::start() {
  if (!open) return 0;
  // Closing the old sequencer also zeroes pending_notices, so the new play is counted from zero.
  if (mode == MIDI && playing) close_sequencer();
  if (file_name[0] == 0) {
    if (track_count == 0 || first_track < 1 || first_track > track_count) return 0;
    current_track = start_track ? start_track : first_track;
  }
  // Cleared before anything is opened, so a failure further down leaves the player marked as not
  // playing.
  playing = 0;
  if (mode == MIDI) {
    std::string file;
    if (file_name[0]) {
      file = std::string(music_folder) + file_name;
      // A name without a dot gets the extension: "theme" becomes "theme.mid", while "theme.rmi" is
      // left as it is.
      if (!std::strchr(file_name, '.')) file += ".mid";
    } else {
      char name[300];
      std::snprintf(name, sizeof name, "%smusic%d.mid", music_folder, static_cast<int>(current_track));
      file = name;
    }
    const std::string native = platform::map_path(file);
    if (platform::mci_open(platform::Mci_Device_Type::sequencer, native, false, &device) != platform::MCI_OK) {
      device = 0;
      return 0;
    }
    if (start_position) platform::mci_seek(device, static_cast<std::uint32_t>(start_position));
    play_params = {};
    play_params.notify = true;
    play_params.notify_window = notify_window;
    if (platform::mci_play(device, play_params) != platform::MCI_OK) {
      // The device was opened just above, so a refused play has to close it again.
      close_sequencer();
      return 0;
    }
    ++pending_notices;
    playing = 1;
  } else if (mode == STREAM_WAVE || mode == STREAM_MP3) {
    KVO_Stream_Manager* sm = streams();
    if (!sm) return 0;
    // Only one stream is held at a time, so the previous one is closed before its id is
    // overwritten.
    if (stream_id != -1) sm->close_stream(stream_id);
    char name[64];
    std::snprintf(name, sizeof name, mode == STREAM_WAVE ? "stream\\music%d.wav" : "stream\\music%d.mp3",
                  static_cast<int>(current_track ? current_track : 1));
    stream_id = sm->open_stream(name, 1, 0, 6);
    // If play fails, stream_id keeps the opened stream, and the next start() or close() closes it.
    if (stream_id == -1 || !sm->play(stream_id)) return 0;
    playing = 1;
  } else {
    return 0;  // CD audio: no device here ever opens
  }
  paused = 0;
  paused_by_deactivation = 0;
  return 1;
}

int KVO_Music_Player::play_track(int track, int rep, int position) {
  return play_tracks(track, track, rep, track, position);
}

int KVO_Music_Player::play_tracks(int first, int last, int rep, int start_at, int position) {
  if (track_count == 0) return 0;
  // With five tracks, a request for 7 to 9 becomes 5 to 5, and 3 to 1 becomes 3 to 3. A first
  // track below 1 is not raised here; start() refuses it.
  if (first > track_count) first = track_count;
  if (last < first) last = first;
  if (last > track_count) last = track_count;
  file_name[0] = 0;
  first_track = first;
  last_track = last;
  repeat = rep;
  start_track = start_at;
  start_position = position;
  return start();
}

int KVO_Music_Player::play_file(const char* name, int rep, int position) {
  if (mode == CD_AUDIO || !name) return 0;
  repeat = rep;
  start_position = position;
  if (mode == MIDI) {
    std::snprintf(file_name, sizeof file_name, "%s", name);
    // The zero range and the filled file_name together tell handle_message that a single file is
    // playing.
    first_track = last_track = 0;
    start_track = 0;
  } else {
    file_name[0] = 0;  // the streamed modes play the current track's stream instead
    if (current_track < 1) current_track = 1;
    first_track = last_track = start_track = current_track;
  }
  return start();
}

// Ends the music but leaves the player open in its mode. current_track survives, so a later
// play_file in a streamed mode uses it again.
int KVO_Music_Player::stop() {
  first_track = last_track = start_track = 0;
  file_name[0] = 0;
  repeat = 0;
  if (playing) {
    if (mode == MIDI) {
      close_sequencer();
    } else if (mode == STREAM_WAVE || mode == STREAM_MP3) {
      if (KVO_Stream_Manager* sm = streams(); sm && stream_id != -1) {
        sm->stop(stream_id);
        sm->close_stream(stream_id);
      }
      stream_id = -1;
    }
  }
  playing = 0;
  paused = 0;
  paused_by_deactivation = 0;
  return 1;
}

void KVO_Music_Player::pause() {
  if (!playing || paused) return;
  if (paused_by_deactivation) {
    paused_by_deactivation = 0;  // reactivation will not resume it
    return;
  }
  paused = 1;
  if (mode == MIDI && device) platform::mci_pause(device);
}

void KVO_Music_Player::resume() {
  if (!playing || !paused) return;
  paused = 0;
  paused_by_deactivation = 0;
  if (mode == MIDI && device) {
    // Played on from where it paused, with a notice, so the range goes on when it ends.
    play_params = {};
    play_params.notify = true;
    play_params.notify_window = notify_window;
    platform::mci_play(device, play_params);
    // Start counted one notice and this play adds another, making 2 if the first is still due. The
    // range moves on only once the count is back to 0.
    ++pending_notices;
  }
}

int KVO_Music_Player::handle_message(platform::Window, std::uint32_t message, platform::Wparam wparam,
                                     platform::Lparam lparam) {
  if (message == platform::WM_ACTIVATEAPP) {
    if (!wparam) {
      // A second deactivation message in a row changes nothing.
      if (!deactivated) {
        if (open && playing && !paused) {
          paused = 1;
          if (mode == MIDI && device) platform::mci_pause(device);
        }
        paused_by_deactivation = 1;
        deactivated = 1;
      }
    } else if (paused_by_deactivation && deactivated) {
      // Resumes also music the program had paused itself before the deactivation.
      resume();
      // resume() returns early when nothing is playing, so the flags are cleared here as well.
      paused_by_deactivation = 0;
      deactivated = 0;
    }
    return 0;
  }
  if (message == platform::MM_MCINOTIFY && (mode == MIDI || mode == CD_AUDIO)) {
    // A notice from a device closed since belongs to a play that is over.
    if (static_cast<platform::Mci_Device_Id>(lparam) != device || device == 0) return 0;
    if (pending_notices > 0) --pending_notices;
    if (pending_notices != 0 || paused) return 0;
    if (mode == MIDI) {
      if (file_name[0] == 0 && first_track) {
        if (current_track < last_track) {
          // For the range 2 to 4 with track 2 just ended, track 3 is next. playing is still set,
          // so start() closes the finished sequencer first.
          start_track = current_track + 1;
          start_position = 0;
          start();
        } else if (repeat) {
          // A repeat goes back to the first track of the range, not to the one play began with:
          // range 1 to 3 started at 2 plays 2, 3, 1, 2, 3.
          start_track = first_track;
          start_position = 0;
          start();
        } else {
          playing = 0;
        }
      } else if (file_name[0] && repeat) {
        start_position = 0;
        start();
      } else {
        playing = 0;
      }
    }
  }
  return 0;
}

// Any output pointer may be null, and name must have room for 260 characters. A closed player
// returns 0 and writes nothing; an open but silent one reports zeros and an empty name.
int KVO_Music_Player::get_state(int* m, int* first, int* last, int* current, char* name, int* rep, int* position) {
  if (!open) return 0;
  if (m) *m = mode;
  const bool p = playing != 0;
  if (first) *first = p ? first_track : 0;
  if (last) *last = p ? last_track : 0;
  if (current) *current = p ? current_track : 0;
  if (name) std::snprintf(name, 260, "%s", p ? file_name : "");
  if (rep) *rep = p ? repeat : 0;
  if (position) {
    std::uint32_t pos = 0;
    if ((mode == MIDI || mode == CD_AUDIO) && device) platform::mci_status(device, platform::Mci_Status_Item::position, &pos);
    *position = static_cast<int>(pos);
  }
  return 1;
}

// Can be called repeatedly, since each handle is reset once it is released.
void KVO_Music_Player::close() {
  first_track = last_track = start_track = 0;
  file_name[0] = 0;
  if (mode == MIDI || mode == CD_AUDIO) {
    close_sequencer();
    if (mixer_open) {
      // The value 1 lies outside the -10000 to 0 volume range, so it stands for no saved level.
      if (saved_mixer_volume != 1) {
        platform::mixer_set_value(mixer_control, KVO_Sound_Driver::volume_to_control(
                                                     saved_mixer_volume, mixer_control.minimum, mixer_control.maximum));
      }
      mixer_open = 0;
    }
  } else if (stream_id != -1) {
    if (KVO_Stream_Manager* sm = streams()) sm->close_stream(stream_id);
    stream_id = -1;
  }
  playing = 0;
  open = 0;
  track_count = 0;
}
