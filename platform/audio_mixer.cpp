// The software mixer behind the sound device: sound buffers, their mixing into the output
// format, the mixer lines, and the device object that the backends feed from.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "platform/audio.h"
#include "platform/audio_internal.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/window.h"

namespace platform {
namespace {

// Turns playing sound buffers and extra sources into one stream of 16-bit samples. A Sound_Buffer
// is a handle that shares a Sound_Voice with the Mixer_State: buffer calls change the voice under
// the mixer's mutex, and Mixer_State::mix reads it under the same mutex when a backend, a render
// or the clock hook asks for frames. A Sound_Device must exist first, since it makes the mixer,
// opens the backend and creates the buffers. Two locks split the state: device_mutex guards the
// record of the live device, and the mixer's mutex guards voices, sources and output format. The
// line volumes are atomics outside both, so they survive a change of device.
std::mutex device_mutex;
// A plain pointer that owns nothing: create() sets it once the backend has opened, and the
// device's destructor clears it.
Sound_Device* live_device = nullptr;
std::shared_ptr<Mixer_State> live_mixer;
bool live_is_null = false;
bool null_device_available = true;

// Mixer line values, process-wide like a system mixer's.
std::array<std::atomic<std::uint32_t>, 3> line_values = {MIXER_VOLUME_MAXIMUM, MIXER_VOLUME_MAXIMUM,
                                                         MIXER_VOLUME_MAXIMUM};

// A straight ratio, not decibels: a line value of 32768 gives about 0.5.
float line_gain(Mixer_Line line) {
  return static_cast<float>(line_values[static_cast<int>(line)].load()) /
         static_cast<float>(MIXER_VOLUME_MAXIMUM);
}

// Later code relies on these checks: block_align comes out as 1, 2 or 4, so dividing by it is
// defined and a frame holds whole samples. 16-bit stereo must give 2 * 16 / 8 = 4.
bool valid_secondary_format(const Wave_Format& f) {
  return f.format_tag == WAVE_FORMAT_PCM && (f.channels == 1 || f.channels == 2) &&
         (f.bits_per_sample == 8 || f.bits_per_sample == 16) && f.samples_per_sec >= 100 &&
         f.samples_per_sec <= 200000 && f.block_align == f.channels * f.bits_per_sample / 8;
}

// Scales one sample to the range -1 to just under 1. It checks no bounds, so the frame must be
// below v.frames and channel 1 may be asked for only on stereo data.
float sample_at(const Sound_Voice& v, std::uint32_t frame, int channel) {
  const std::size_t at = static_cast<std::size_t>(frame) * v.format.block_align;
  if (v.format.bits_per_sample == 8) {
    // 8-bit PCM is unsigned with silence at 128: 0 becomes -1.0, 128 becomes 0 and 255 becomes
    // about 0.992.
    return (static_cast<float>(v.data[at + channel]) - 128.0f) / 128.0f;
  }
  const std::uint8_t* p = &v.data[at + 2 * channel];
  // The bytes are joined low byte first, whatever the host's byte order, and then read as signed:
  // 0x00 0x80 gives -32768, which is -1.0.
  const auto s = static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
  return static_cast<float>(s) / 32768.0f;
}

}  // namespace

// Example: -2000 gives 10^-1 = 0.1. The bottom of the range is cut to true zero, where the formula
// would still leave 0.00001.
float audio_gain(int volume) {
  if (volume <= AUDIO_VOLUME_MIN) return 0.0f;
  if (volume >= 0) return 1.0f;
  return static_cast<float>(std::pow(10.0, volume / 2000.0));
}

// Adds everything up as stereo floats in scratch and converts to the output's channels and 16 bits
// only at the end, so loud voices are not clipped before they are summed. The mutex is held
// throughout, so volumes, pans and the voice list cannot change within one block.
void Mixer_State::mix(std::int16_t* out, int frames) {
  std::lock_guard lock(mutex);
  const int out_channels = output.channels == 1 ? 1 : 2;
  const std::uint32_t out_rate = output.samples_per_sec ? output.samples_per_sec : 22050;
  scratch.assign(static_cast<std::size_t>(frames) * 2, 0.0f);
  const float master = line_gain(Mixer_Line::wave_out);

  // The list holds voices weakly and the Sound_Buffer owns them, so entries of destroyed buffers
  // are dropped here.
  std::erase_if(voices, [](const std::weak_ptr<Sound_Voice>& w) { return w.expired(); });
  for (auto& weak : voices) {
    auto v = weak.lock();
    // The test for zero frames also protects the sample read and the modulo by v->frames below.
    if (!v || !v->playing || v->lost || v->frames == 0) continue;
    const float gain = audio_gain(v->volume) * master;
    float left = gain, right = gain;
    // Pan only weakens the opposite side: 2000 multiplies the left by 0.1 and leaves the right as
    // it is, and 10000 silences the left.
    if (v->pan > 0) left *= audio_gain(-v->pan);
    if (v->pan < 0) right *= audio_gain(v->pan);
    const std::uint32_t rate = v->frequency ? v->frequency : v->format.samples_per_sec;
    // Source frames per output frame in 16.16 fixed point. An 11025 Hz buffer in a 22050 Hz output
    // gives 32768, half a frame, so each source frame is heard twice; 44100 Hz gives 131072, so
    // every second one is skipped. There is no interpolation.
    const std::uint64_t step = (static_cast<std::uint64_t>(rate) << 16) / out_rate;
    for (int i = 0; i < frames && v->playing; ++i) {
      float l = sample_at(*v, v->frame, 0);
      float r = v->format.channels == 2 ? sample_at(*v, v->frame, 1) : l;
      scratch[2 * i] += l * left;
      scratch[2 * i + 1] += r * right;
      // The fraction left from the last output frame is carried on, also from one mix call to the
      // next, so the pitch does not drift at block borders.
      const std::uint64_t advance = static_cast<std::uint64_t>(v->fraction) + step;
      v->fraction = static_cast<std::uint32_t>(advance & 0xFFFF);
      std::uint64_t next = v->frame + (advance >> 16);
      if (next >= v->frames) {
        if (v->looping) {
          // A modulo and not a subtraction, because one step may pass the end of a very short
          // buffer several times. With 3 frames, frame 2 plus a step of 2 gives 4 % 3 = 1.
          next %= v->frames;
        } else {
          // A buffer played once stops at its end with the cursor back at the start.
          v->playing = false;
          next = 0;
          v->fraction = 0;
        }
      }
      v->frame = static_cast<std::uint32_t>(next);
    }
  }

  if (!sources.empty()) {
    // Sources fill their own zeroed buffer so that the synthesizer line scales them alone; the
    // wave_out gain is already in scratch.
    std::vector<float> extra(static_cast<std::size_t>(frames) * 2, 0.0f);
    // The callback runs with the mutex held, and that mutex is not recursive: a callback that
    // calls back into a buffer or add_source would lock it twice.
    for (auto& s : sources) s.fn(s.user, extra.data(), frames, static_cast<int>(out_rate));
    const float synth = line_gain(Mixer_Line::synthesizer);
    for (std::size_t i = 0; i < extra.size(); ++i) scratch[i] += extra[i] * synth;
  }

  for (int i = 0; i < frames; ++i) {
    float l = scratch[2 * i], r = scratch[2 * i + 1];
    auto to16 = [](float x) {
      const long s = std::lround(static_cast<double>(x) * 32768.0);
      // The sum of several voices can leave the 16-bit range, and even 1.0 gives 32768, one too
      // many, so the value is clamped and does not wrap round.
      return static_cast<std::int16_t>(std::clamp<long>(s, -32768, 32767));
    };
    if (out_channels == 1) {
      // Mono output is the average of both sides, so a centred sound keeps its level.
      out[i] = to16((l + r) * 0.5f);
    } else {
      out[2 * i] = to16(l);
      out[2 * i + 1] = to16(r);
    }
  }
}

// Sound_Buffer ---------------------------------------------------------------------------

Sound_Buffer::Sound_Buffer(std::shared_ptr<Mixer_State> mixer, std::shared_ptr<Sound_Voice> voice)
    : mixer_(std::move(mixer)), voice_(std::move(voice)) {}

// Taking the mutex waits for a mix in progress. The buffer's shared pointer keeps the mixer state
// alive even when the device was destroyed first.
Sound_Buffer::~Sound_Buffer() {
  std::lock_guard lock(mixer_->mutex);
  voice_->playing = false;
}

// Hands out pointers straight into the voice's samples. A primary buffer has no samples and is
// refused.
int Sound_Buffer::lock(std::uint32_t offset, std::uint32_t bytes, std::uint8_t** part1,
                       std::uint32_t* size1, std::uint8_t** part2, std::uint32_t* size2, bool whole) {
  if (!part1 || !size1) return AUDIO_ERR_INVALID_PARAM;
  std::lock_guard lock(mixer_->mutex);
  Sound_Voice& v = *voice_;
  if (v.primary) return AUDIO_ERR_INVALID_PARAM;
  if (v.lost) return AUDIO_ERR_BUFFER_LOST;
  const auto total = static_cast<std::uint32_t>(v.data.size());
  if (whole) {
    offset = 0;
    bytes = total;
  }
  if (offset >= total || bytes == 0 || bytes > total) return AUDIO_ERR_INVALID_PARAM;
  // Example: in 1000 bytes, 300 bytes from offset 900 give a first part of 100 bytes at 900 and a
  // second of 200 bytes at the start.
  const std::uint32_t first = std::min(bytes, total - offset);
  *part1 = v.data.data() + offset;
  *size1 = first;
  const std::uint32_t rest = bytes - first;
  if (rest > 0 && (!part2 || !size2)) return AUDIO_ERR_INVALID_PARAM;
  if (part2) *part2 = rest ? v.data.data() : nullptr;
  if (size2) *size2 = rest;
  return AUDIO_OK;
}

// The samples were written in place, so nothing is copied back; only a null first part is refused.
int Sound_Buffer::unlock(std::uint8_t* part1, std::uint32_t, std::uint8_t*, std::uint32_t) {
  return part1 ? AUDIO_OK : AUDIO_ERR_NOT_LOCKED;
}

// Starts from the present cursor without rewinding; on a buffer already playing it changes only
// the looping flag. For a primary buffer this is mere status, as its voice is not in the mixer's
// list.
int Sound_Buffer::play(bool looping) {
  std::lock_guard lock(mixer_->mutex);
  if (voice_->lost) return AUDIO_ERR_BUFFER_LOST;
  voice_->playing = true;
  voice_->looping = voice_->primary ? true : looping;
  return AUDIO_OK;
}

int Sound_Buffer::stop() {
  std::lock_guard lock(mixer_->mutex);
  voice_->playing = false;
  return AUDIO_OK;
}

int Sound_Buffer::get_status(std::uint32_t* status) const {
  if (!status) return AUDIO_ERR_INVALID_PARAM;
  std::lock_guard lock(mixer_->mutex);
  std::uint32_t s = 0;
  if (voice_->playing) s |= SOUND_STATUS_PLAYING;
  // Looping is reported only while playing, although the voice keeps the flag after a stop.
  if (voice_->playing && voice_->looping) s |= SOUND_STATUS_LOOPING;
  if (voice_->lost) s |= SOUND_STATUS_BUFFER_LOST;
  *status = s;
  return AUDIO_OK;
}

int Sound_Buffer::set_current_position(std::uint32_t play_cursor) {
  std::lock_guard lock(mixer_->mutex);
  Sound_Voice& v = *voice_;
  if (v.primary) return AUDIO_ERR_INVALID_PARAM;
  if (v.lost) return AUDIO_ERR_BUFFER_LOST;
  if (play_cursor >= v.data.size()) return AUDIO_ERR_INVALID_PARAM;
  // Rounds down to a whole frame: with 4-byte blocks, byte 10 becomes frame 2, which reads back as
  // byte 8.
  v.frame = play_cursor / v.format.block_align;
  v.fraction = 0;
  return AUDIO_OK;
}

// The write cursor leads by a hundredth of a second and wraps round the end: at 22050 Hz with
// 4-byte blocks, 220 frames or 880 bytes. create_buffer refuses empty secondary buffers, so the
// modulo has a divisor.
int Sound_Buffer::get_current_position(std::uint32_t* play_cursor, std::uint32_t* write_cursor) const {
  std::lock_guard lock(mixer_->mutex);
  const Sound_Voice& v = *voice_;
  if (v.primary) {
    if (play_cursor) *play_cursor = 0;
    if (write_cursor) *write_cursor = 0;
    return AUDIO_OK;
  }
  const std::uint32_t play = v.frame * v.format.block_align;
  if (play_cursor) *play_cursor = play;
  if (write_cursor) {
    // The mixer takes samples a few milliseconds ahead of what is heard.
    const std::uint32_t lead = v.format.block_align * (v.format.samples_per_sec / 100);
    *write_cursor = static_cast<std::uint32_t>((play + lead) % v.data.size());
  }
  return AUDIO_OK;
}

int Sound_Buffer::set_volume(int volume) {
  if (volume < AUDIO_VOLUME_MIN || volume > AUDIO_VOLUME_MAX) return AUDIO_ERR_INVALID_PARAM;
  std::lock_guard lock(mixer_->mutex);
  voice_->volume = volume;
  return AUDIO_OK;
}

int Sound_Buffer::get_volume(int* volume) const {
  if (!volume) return AUDIO_ERR_INVALID_PARAM;
  std::lock_guard lock(mixer_->mutex);
  *volume = voice_->volume;
  return AUDIO_OK;
}

int Sound_Buffer::set_pan(int pan) {
  if (pan < AUDIO_PAN_LEFT || pan > AUDIO_PAN_RIGHT) return AUDIO_ERR_INVALID_PARAM;
  std::lock_guard lock(mixer_->mutex);
  voice_->pan = pan;
  return AUDIO_OK;
}

int Sound_Buffer::get_pan(int* pan) const {
  if (!pan) return AUDIO_ERR_INVALID_PARAM;
  std::lock_guard lock(mixer_->mutex);
  *pan = voice_->pan;
  return AUDIO_OK;
}

int Sound_Buffer::set_frequency(std::uint32_t frequency) {
  // Zero passes as the request for the buffer's own rate; the other limits match those for a
  // buffer's format.
  if (frequency != 0 && (frequency < 100 || frequency > 200000)) return AUDIO_ERR_INVALID_PARAM;
  std::lock_guard lock(mixer_->mutex);
  if (voice_->primary) return AUDIO_ERR_INVALID_PARAM;
  voice_->frequency = frequency;
  return AUDIO_OK;
}

int Sound_Buffer::get_format(Wave_Format* format) const {
  if (!format) return AUDIO_ERR_INVALID_PARAM;
  std::lock_guard lock(mixer_->mutex);
  *format = voice_->primary ? mixer_->output : voice_->format;
  return AUDIO_OK;
}

int Sound_Buffer::restore() {
  std::lock_guard lock(mixer_->mutex);
  if (voice_->lost) {
    voice_->lost = false;
    // Silence depends on the sample size: zero bytes in an 8-bit buffer would read as -1.0. The
    // cursor is kept, and playing starts again only with play().
    const std::uint8_t silence = voice_->format.bits_per_sample == 8 ? 0x80 : 0;
    std::fill(voice_->data.begin(), voice_->data.end(), silence);
  }
  return AUDIO_OK;
}

std::uint32_t Sound_Buffer::size() const { return static_cast<std::uint32_t>(voice_->data.size()); }
bool Sound_Buffer::is_primary() const { return voice_->primary; }

// Sound_Device ---------------------------------------------------------------------------

struct Sound_Device::Backend_Impl {
  std::unique_ptr<Audio_Backend> backend;
};

Sound_Device::Sound_Device() = default;

// Checks under device_mutex, builds and opens the device without it, then takes it again to
// publish. A failed device is therefore never seen by active_sound_device().
std::unique_ptr<Sound_Device> Sound_Device::create(int* result) {
  const bool null = current_backend() == Backend::null;
  {
    std::lock_guard guard(device_mutex);
    int refuse = AUDIO_OK;
    if (live_device) refuse = AUDIO_ERR_GENERIC;  // one device per process
    else if (null && !null_device_available) refuse = AUDIO_ERR_NO_DEVICE;
    if (refuse != AUDIO_OK) {
      if (result) *result = refuse;
      return nullptr;
    }
  }
  std::unique_ptr<Sound_Device> device(new Sound_Device());
  device->mixer_ = std::make_shared<Mixer_State>();
  Wave_Format& out = device->mixer_->output;
  out.format_tag = WAVE_FORMAT_PCM;
  out.channels = 2;
  out.bits_per_sample = 16;
  out.samples_per_sec = 22050;
  out.block_align = 4;
  out.avg_bytes_per_sec = 22050 * 4;
  device->backend_ = std::make_unique<Backend_Impl>();
  device->backend_->backend = null ? make_null_audio_backend() : make_sdl_audio_backend();
  if (!device->backend_->backend || !device->backend_->backend->open(device->mixer_)) {
    if (result) *result = AUDIO_ERR_NO_DEVICE;
    return nullptr;  // the device is destroyed outside the lock
  }
  std::lock_guard guard(device_mutex);
  live_device = device.get();
  live_mixer = device->mixer_;
  live_is_null = null;
  if (result) *result = AUDIO_OK;
  return device;
}

// The backend is closed before the lock is taken and the record cleared. The comparison matters
// for a device whose backend failed to open, which was never the live one.
Sound_Device::~Sound_Device() {
  if (backend_ && backend_->backend) backend_->backend->close();
  std::lock_guard guard(device_mutex);
  if (live_device == this) {
    live_device = nullptr;
    live_mixer.reset();
  }
}

int Sound_Device::get_caps(Audio_Caps* caps) const {
  if (!caps) return AUDIO_ERR_INVALID_PARAM;
  caps->primary_16bit = caps->primary_8bit = caps->primary_stereo = caps->primary_mono = true;
  return AUDIO_OK;
}

int Sound_Device::set_cooperative_level(Cooperative_Level) { return AUDIO_OK; }

// For a primary buffer the size and format in the description are ignored, and its voice stays out
// of the mixer's list.
std::unique_ptr<Sound_Buffer> Sound_Device::create_buffer(const Sound_Buffer_Desc& desc, int* result) {
  auto fail = [&](int r) {
    if (result) *result = r;
    return std::unique_ptr<Sound_Buffer>();
  };
  auto voice = std::make_shared<Sound_Voice>();
  voice->flags = desc.flags;
  if (desc.flags & SOUND_BUFFER_PRIMARY) {
    voice->primary = true;
  } else {
    if (!valid_secondary_format(desc.format)) return fail(AUDIO_ERR_BAD_FORMAT);
    // The format check must come first, as it rules out a block_align of 0 in this modulo. The
    // upper limit is 256 MiB.
    if (desc.bytes < desc.format.block_align || desc.bytes % desc.format.block_align != 0 ||
        desc.bytes > (256u << 20)) {
      return fail(AUDIO_ERR_INVALID_PARAM);
    }
    voice->format = desc.format;
    try {
      voice->data.assign(desc.bytes, desc.format.bits_per_sample == 8 ? 0x80 : 0);
    } catch (const std::bad_alloc&) {
      return fail(AUDIO_ERR_OUT_OF_MEMORY);
    }
    voice->frames = desc.bytes / desc.format.block_align;
    // The voice joins the list only when its samples and frame count are complete, because a mix
    // may run on another thread right after.
    std::lock_guard lock(mixer_->mutex);
    mixer_->voices.push_back(voice);
  }
  if (result) *result = AUDIO_OK;
  return std::unique_ptr<Sound_Buffer>(new Sound_Buffer(mixer_, std::move(voice)));
}

// The mixer's output is changed first and its mutex released, since a backend's reformat() expects
// the new format to be in place already.
int Sound_Buffer::set_format(const Wave_Format& format) {
  if (!voice_->primary) return AUDIO_ERR_INVALID_PARAM;
  if (format.format_tag != WAVE_FORMAT_PCM || (format.channels != 1 && format.channels != 2) ||
      format.samples_per_sec < 8000 || format.samples_per_sec > 96000) {
    return AUDIO_ERR_BAD_FORMAT;
  }
  Wave_Format out;
  out.format_tag = WAVE_FORMAT_PCM;
  out.channels = format.channels;
  out.bits_per_sample = 16;  // mixed in 16 bits whatever the primary asks for
  out.samples_per_sec = format.samples_per_sec;
  out.block_align = static_cast<std::uint16_t>(2 * out.channels);
  out.avg_bytes_per_sec = out.samples_per_sec * out.block_align;
  {
    std::lock_guard lock(mixer_->mutex);
    mixer_->output = out;
  }
  std::lock_guard guard(device_mutex);
  // A buffer whose mixer is not the live one changes only its own mixer's output and leaves the
  // live backend alone.
  if (live_device && live_mixer == mixer_ && live_device->backend_ && live_device->backend_->backend) {
    if (!live_device->backend_->backend->reformat(out)) return AUDIO_ERR_GENERIC;
  }
  return AUDIO_OK;
}

Wave_Format Sound_Device::output_format() const {
  std::lock_guard lock(mixer_->mutex);
  return mixer_->output;
}

int Sound_Device::add_source(Source_Fn fn, void* user) {
  std::lock_guard lock(mixer_->mutex);
  Mixer_Source s;
  // Ids count up from 1 and a removed one is not handed out again by this mixer.
  s.id = mixer_->next_source_id++;
  s.fn = fn;
  s.user = user;
  mixer_->sources.push_back(s);
  return s.id;
}

// Because mix runs the callbacks under this mutex, the callback is not running once this returns,
// and its user data may then be released. An unknown id changes nothing.
void Sound_Device::remove_source(int id) {
  std::lock_guard lock(mixer_->mutex);
  std::erase_if(mixer_->sources, [id](const Mixer_Source& s) { return s.id == id; });
}

// The lock covers only the reading of the pointer; it does not keep the device alive for the
// caller.
Sound_Device* active_sound_device() {
  std::lock_guard guard(device_mutex);
  return live_device;
}

// Unlike the device pointer, the shared pointer keeps the mixer state alive while the caller holds
// it.
std::shared_ptr<Mixer_State> active_mixer() {
  std::lock_guard guard(device_mutex);
  return live_mixer;
}

bool active_device_is_null() {
  std::lock_guard guard(device_mutex);
  // live_is_null keeps its last value after a device goes, so it counts only together with
  // live_device.
  return live_device && live_is_null;
}

// Mixer lines ---------------------------------------------------------------------------

int mixer_device_count() { return 1; }

bool mixer_find_volume_control(int device, Mixer_Line line, Mixer_Volume_Control* control) {
  if (device != 0 || !control) return false;
  control->device = 0;
  control->line = line;
  control->minimum = MIXER_VOLUME_MINIMUM;
  control->maximum = MIXER_VOLUME_MAXIMUM;
  return true;
}

bool mixer_get_value(const Mixer_Volume_Control& control, std::uint32_t* value) {
  if (control.device != 0 || !value) return false;
  *value = line_values[static_cast<int>(control.line)].load();
  return true;
}

bool mixer_set_value(const Mixer_Volume_Control& control, std::uint32_t value) {
  if (control.device != 0) return false;
  // Values above the maximum are cut, so 70000 is stored as 65535. The next mix uses the new
  // value.
  line_values[static_cast<int>(control.line)] = std::min(value, MIXER_VOLUME_MAXIMUM);
  return true;
}

// Null backend hooks ---------------------------------------------------------------------

std::vector<std::int16_t> null_audio_render(int frames) {
  if (frames <= 0 || !active_device_is_null()) return {};
  auto mixer = active_mixer();
  if (!mixer) return {};
  int channels;
  {
    std::lock_guard lock(mixer->mutex);
    // The channel count is read in a scope of its own, because mix() takes the same mutex and
    // would otherwise lock it twice.
    channels = mixer->output.channels == 1 ? 1 : 2;
  }
  std::vector<std::int16_t> out(static_cast<std::size_t>(frames) * channels);
  mixer->mix(out.data(), frames);
  return out;
}

void null_audio_lose_buffers() {
  if (!active_device_is_null()) return;
  auto mixer = active_mixer();
  std::lock_guard lock(mixer->mutex);
  for (auto& weak : mixer->voices) {
    if (auto v = weak.lock()) {
      v->lost = true;
      // Lost buffers also stop, so after restore() they stay silent until play() is called.
      v->playing = false;
    }
  }
}

void null_audio_set_device_available(bool available) {
  std::lock_guard guard(device_mutex);
  // Only later create() calls look at this; a device already open goes on.
  null_device_available = available;
}

namespace {

// Where the clock-paced mixing stands: the mixer it last played (a new device starts afresh),
// the clock then, and the thousandths of a frame still owed from earlier looks.
struct Clock_Pace {
  // The pump hook's id, or -1 while clock pacing is off.
  int hook = -1;
  // Weak, so that pacing does not keep a closed device's mixer alive.
  std::weak_ptr<Mixer_State> mixer;
  Millis last = 0;
  std::uint64_t owed = 0;
  std::vector<std::int16_t> out;
};
Clock_Pace clock_pace;

constexpr Millis CLOCK_PACE_MOST_MS = 500;

void play_by_clock() {
  Clock_Pace& p = clock_pace;
  std::shared_ptr<Mixer_State> mixer = active_device_is_null() ? active_mixer() : nullptr;
  const Millis now = time_ms();
  // A first look, or one at another mixer, only notes the time, so the time before it is not
  // mixed.
  if (!mixer || mixer != p.mixer.lock()) {
    p.mixer = mixer;
    p.last = now;
    p.owed = 0;
    return;
  }
  const std::int32_t elapsed = time_diff(now, p.last);
  // The noted time stays as it is, so the next look still measures from the same point.
  if (elapsed <= 0) return;
  p.last = now;
  std::uint32_t rate, channels;
  {
    std::lock_guard lock(mixer->mutex);
    rate = mixer->output.samples_per_sec ? mixer->output.samples_per_sec : 22050;
    channels = mixer->output.channels == 1 ? 1 : 2;
  }
  // A clock that jumps far (a long wait on the manual clock) is met like a card that fell
  // behind: the rest of the jump is skipped, not mixed.
  const std::uint64_t thousandths =
      std::uint64_t(std::min<Millis>(Millis(elapsed), CLOCK_PACE_MOST_MS)) * rate + p.owed;
  // Example at 22050 Hz: 16 ms gives 352800 thousandths, so 352 frames are mixed and 800 are owed;
  // the next 16 ms gives 353600, so 353 frames and 600 owed. Without the remainder the sound would
  // slowly fall behind the clock.
  const int frames = int(thousandths / 1000);
  p.owed = thousandths % 1000;
  if (frames <= 0) return;
  p.out.resize(std::size_t(frames) * channels);
  // The samples are dropped; the call is made to move the cursors and to end sounds played once.
  mixer->mix(p.out.data(), frames);
}

}  // namespace

void null_audio_follow_clock(bool on) {
  Clock_Pace& p = clock_pace;
  // Asking for the state already set does nothing, so the hook is not added twice.
  if (on == (p.hook >= 0) || current_backend() != Backend::null) return;
  if (on) {
    // Forgetting the mixer makes the next look start afresh, so the time spent switched off is not
    // mixed.
    p.mixer.reset();
    p.hook = add_pump_hook(play_by_clock);
  } else {
    remove_pump_hook(p.hook);
    p.hook = -1;
  }
}

}  // namespace platform
