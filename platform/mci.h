// The media control interface: devices opened by type, played with an optional completion
// notice posted to a window. Here CD audio finds no disc, the sequencer plays MIDI files
// through a General MIDI synthesizer mixed into the sound device, and video finds no codec
// (videos play through the video window of platform/video.h instead).
//
// Notices: when a play asked for one, MM_MCINOTIFY is posted to its window with wparam
// MCI_NOTIFY_SUCCESSFUL when the play reaches its end, or MCI_NOTIFY_SUPERSEDED when a newer
// play with a notice replaces it on the same device; lparam is the device id. Pause, stop
// and close post nothing.
#pragma once

#include <cstdint>
#include <string>

#include "platform/window.h"

namespace platform {

using Mci_Device_Id = std::uint32_t;  // 0 = none

// MM_MCINOTIFY (0x03B9) is among the window message codes.
constexpr std::uint32_t MCI_NOTIFY_SUCCESSFUL = 0x0001;
constexpr std::uint32_t MCI_NOTIFY_SUPERSEDED = 0x0002;
constexpr std::uint32_t MCI_NOTIFY_ABORTED = 0x0004;
constexpr std::uint32_t MCI_NOTIFY_FAILURE = 0x0008;

enum Mci_Error : int {
  MCI_OK = 0,
  MCI_ERR_INVALID_DEVICE_ID = 257,
  MCI_ERR_DEVICE_NOT_READY = 276,   // CD audio: no disc
  MCI_ERR_FILE_NOT_FOUND = 275,
  MCI_ERR_UNSUPPORTED_FUNCTION = 274,
  MCI_ERR_HARDWARE = 262,           // no sound device or no sound font
  MCI_ERR_NO_CODEC = 343,           // video: no decompressor installed
  MCI_ERR_OUTOFRANGE = 282,
};

enum class Mci_Device_Type { cd_audio, sequencer, video };

// Positions: CD audio in tracks-minutes-seconds-frames, the sequencer in MIDI ticks.
enum class Mci_Status_Item { number_of_tracks, position, length, mode, media_present };
enum Mci_Mode : std::uint32_t { MCI_MODE_NOT_READY = 524, MCI_MODE_STOP = 525, MCI_MODE_PLAY = 526,
                                MCI_MODE_PAUSE = 529, MCI_MODE_OPEN = 530 };

// The window that receives the notice; none for no window.
using Mci_Window = Window;

struct Mci_Play_Params {
  bool notify = false;
  Mci_Window notify_window{};
  bool has_from = false;
  std::uint32_t from = 0;
  bool has_to = false;
  std::uint32_t to = 0;
};

// element: the file for the sequencer and video, unused for CD audio.
int mci_open(Mci_Device_Type type, const std::string& element, bool shareable, Mci_Device_Id* id);
int mci_close(Mci_Device_Id id);
int mci_play(Mci_Device_Id id, const Mci_Play_Params& params);  // no from: from where it is
int mci_seek(Mci_Device_Id id, std::uint32_t position);
int mci_pause(Mci_Device_Id id);
int mci_stop(Mci_Device_Id id);
int mci_status(Mci_Device_Id id, Mci_Status_Item item, std::uint32_t* value);
// A readable text for an error code (never shown by the game, kept for logs).
std::string mci_error_text(int error);

// True when a video decompressor for the four-character code is installed (never here).
bool video_codec_installed(std::uint32_t fourcc);

// Where notices go: by default to the window message queue. Tests may take them instead.
// The poster may run on the mixing thread.
using Mci_Notice_Poster = void (*)(Mci_Window window, std::uint32_t message, std::uintptr_t wparam,
                                   std::intptr_t lparam);
void set_mci_notice_poster(Mci_Notice_Poster poster);

// The General MIDI sound font the sequencer loads: $SKARN_SOUNDFONT, else the system's
// default one; empty when none is installed.
std::string mci_sound_font_path();

}  // namespace platform
