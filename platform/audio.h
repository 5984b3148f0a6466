// Sound output: one device with a primary format, secondary sound buffers that a software
// mixer adds together (volume, pan, frequency, once or looping), and the mixer's volume
// lines. The sdl backend feeds SDL audio; the null backend mixes into memory only when a
// test asks for samples (null_audio_render), so every play cursor moves deterministically,
// or, in the headless program, with the clock (null_audio_follow_clock).
//
// Units: volume in hundredths of a decibel, -10000 (silent) to 0 (full); pan -10000 (left
// only) to 10000 (right only), the other side attenuated by |pan| hundredths of a decibel;
// frequency in samples per second, 0 = the buffer's own rate. Positions are byte offsets.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

constexpr std::uint16_t WAVE_FORMAT_PCM = 1;

struct Wave_Format {
  std::uint16_t format_tag = 0;
  std::uint16_t channels = 0;
  std::uint32_t samples_per_sec = 0;
  std::uint32_t avg_bytes_per_sec = 0;
  std::uint16_t block_align = 0;
  std::uint16_t bits_per_sample = 0;
};

// Results of the sound calls: 0 success, negative failure.
enum Audio_Result : int {
  AUDIO_OK = 0,
  AUDIO_ERR_GENERIC = -1,
  AUDIO_ERR_INVALID_PARAM = -2,
  AUDIO_ERR_BAD_FORMAT = -3,
  AUDIO_ERR_BUFFER_LOST = -4,  // the samples are gone: restore() and fill it again
  AUDIO_ERR_NO_DEVICE = -5,
  AUDIO_ERR_OUT_OF_MEMORY = -6,
  AUDIO_ERR_NOT_LOCKED = -7,
};

constexpr int AUDIO_VOLUME_MIN = -10000;
constexpr int AUDIO_VOLUME_MAX = 0;
constexpr int AUDIO_PAN_LEFT = -10000;
constexpr int AUDIO_PAN_RIGHT = 10000;

// Buffer description flags.
constexpr std::uint32_t SOUND_BUFFER_PRIMARY = 0x01;
constexpr std::uint32_t SOUND_BUFFER_CTRL_VOLUME = 0x02;
constexpr std::uint32_t SOUND_BUFFER_CTRL_PAN = 0x04;
constexpr std::uint32_t SOUND_BUFFER_CTRL_FREQUENCY = 0x08;
constexpr std::uint32_t SOUND_BUFFER_CTRL_POSITION_NOTIFY = 0x10;
constexpr std::uint32_t SOUND_BUFFER_GET_CURRENT_POSITION2 = 0x20;
constexpr std::uint32_t SOUND_BUFFER_SOFTWARE = 0x40;

// Status bits.
constexpr std::uint32_t SOUND_STATUS_PLAYING = 0x01;
constexpr std::uint32_t SOUND_STATUS_BUFFER_LOST = 0x02;
constexpr std::uint32_t SOUND_STATUS_LOOPING = 0x04;

struct Sound_Buffer_Desc {
  std::uint32_t flags = 0;
  std::uint32_t bytes = 0;  // secondary buffers: whole blocks, at least one block
  Wave_Format format;       // secondary buffers: PCM, 1 or 2 channels, 8 or 16 bits
};

struct Audio_Caps {
  bool primary_16bit = false;
  bool primary_8bit = false;
  bool primary_stereo = false;
  bool primary_mono = false;
};

enum class Cooperative_Level { normal, priority };

struct Mixer_State;
struct Sound_Voice;

// One sound buffer. Secondary buffers hold samples the mixer plays; the primary buffer only
// carries the device's output format and its running state.
class Sound_Buffer {
 public:
  ~Sound_Buffer();
  Sound_Buffer(const Sound_Buffer&) = delete;
  Sound_Buffer& operator=(const Sound_Buffer&) = delete;

  // Gives one or two regions covering `bytes` from `offset` (wrapping round the end); bytes 0
  // (or the whole flag) locks the whole buffer. Write the samples, then unlock.
  int lock(std::uint32_t offset, std::uint32_t bytes, std::uint8_t** part1, std::uint32_t* size1,
           std::uint8_t** part2, std::uint32_t* size2, bool whole = false);
  int unlock(std::uint8_t* part1, std::uint32_t size1, std::uint8_t* part2, std::uint32_t size2);

  int play(bool looping);
  int stop();  // the position stays where it is
  int get_status(std::uint32_t* status) const;
  int set_current_position(std::uint32_t play_cursor);
  // The play cursor (next byte to be mixed) and the write cursor (first byte safe to write).
  int get_current_position(std::uint32_t* play_cursor, std::uint32_t* write_cursor) const;
  int set_volume(int volume);
  int get_volume(int* volume) const;
  int set_pan(int pan);
  int get_pan(int* pan) const;
  int set_frequency(std::uint32_t frequency);
  int set_format(const Wave_Format& format);  // primary buffer only
  int get_format(Wave_Format* format) const;
  int restore();  // brings a lost buffer back (its samples are silence until refilled)

  std::uint32_t size() const;
  bool is_primary() const;

 private:
  friend class Sound_Device;
  Sound_Buffer(std::shared_ptr<Mixer_State> mixer, std::shared_ptr<Sound_Voice> voice);
  std::shared_ptr<Mixer_State> mixer_;
  std::shared_ptr<Sound_Voice> voice_;
};

// The sound device (DirectSound object). create() gives null when no audio device can be
// opened (no sound card, CI, a display server without sound): the game then runs silent.
class Sound_Device {
 public:
  static std::unique_ptr<Sound_Device> create(int* result = nullptr);
  ~Sound_Device();
  Sound_Device(const Sound_Device&) = delete;
  Sound_Device& operator=(const Sound_Device&) = delete;

  int get_caps(Audio_Caps* caps) const;
  int set_cooperative_level(Cooperative_Level level);
  // A primary buffer (flags holding SOUND_BUFFER_PRIMARY) or a secondary one; null on
  // failure with the reason in *result.
  std::unique_ptr<Sound_Buffer> create_buffer(const Sound_Buffer_Desc& desc, int* result = nullptr);

  // The output format the mixer produces (the primary format).
  Wave_Format output_format() const;

  // Extra sources mixed after the buffers (the MIDI synthesizer). The callback adds
  // interleaved stereo float samples to `out` for `frames` frames at `rate`; it runs on the
  // mixing thread with the mixer locked. Returns an id for remove_source.
  using Source_Fn = void (*)(void* user, float* out, int frames, int rate);
  int add_source(Source_Fn fn, void* user);
  void remove_source(int id);

 private:
  friend class Sound_Buffer;
  struct Backend_Impl;
  Sound_Device();
  std::shared_ptr<Mixer_State> mixer_;
  std::unique_ptr<Backend_Impl> backend_;
};

// The one sound device alive, or null. MCI's sequencer mixes into it.
Sound_Device* active_sound_device();

// Mixer lines (the system mixer's volume controls). One mixer device with three source
// lines, each with a volume control from 0 to 65535 that scales what it carries. The values
// outlive any sound device, as a system mixer's would.
enum class Mixer_Line { wave_out, cd_audio, synthesizer };
constexpr std::uint32_t MIXER_VOLUME_MINIMUM = 0;
constexpr std::uint32_t MIXER_VOLUME_MAXIMUM = 65535;

struct Mixer_Volume_Control {
  int device = -1;
  Mixer_Line line = Mixer_Line::wave_out;
  std::uint32_t minimum = 0;
  std::uint32_t maximum = 0;
};

int mixer_device_count();
// Finds the line's volume control on mixer device `device`; false when there is none.
bool mixer_find_volume_control(int device, Mixer_Line line, Mixer_Volume_Control* control);
bool mixer_get_value(const Mixer_Volume_Control& control, std::uint32_t* value);
bool mixer_set_value(const Mixer_Volume_Control& control, std::uint32_t value);

// Null backend only: mixes `frames` output frames (advancing every playing buffer and source)
// and returns them as interleaved 16-bit samples in the output format. With no device it
// returns nothing.
std::vector<std::int16_t> null_audio_render(int frames);
// Null backend only: marks every secondary buffer lost, as when another program takes the
// sound card; their next play answers AUDIO_ERR_BUFFER_LOST.
void null_audio_lose_buffers();
// Null backend only: make the next Sound_Device::create fail (no device).
void null_audio_set_device_available(bool available);
// Null backend only: with on, the mixer also plays at the pace of the clock, as a sound card
// would. Each look at the message queue mixes, and drops, the frames the clock has moved on
// since the last look (at most half a second at once). The headless program turns it on, so
// that nothing waiting for a sound to end waits for ever; tests that render leave it off.
void null_audio_follow_clock(bool on);

// Gain of a volume in hundredths of a decibel: 10^(v/2000), 0 at -10000 and below.
float audio_gain(int volume);

}  // namespace platform
