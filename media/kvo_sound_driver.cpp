/*
 * Opens the sound device, starts its primary buffer, controls the mixer volume and holds a queue
 * of pending plays. The constructor publishes the object in both global pointers and then runs
 * create, which on failure drops the device and leaves sound_on at 0. After success open_mixer
 * remembers the volume it found, and shutdown writes it back. Plays collect through queue_play,
 * start in play_queued and stay in the queue until clear_queue or shutdown.
 */
#include "media/kvo_sound_driver.h"

#include <cstdio>
#include <cstring>

#include "media/kvo_wave_buffer.h"

KVO_Sound_Driver* sound_driver = nullptr;
KVO_Sound_Driver* game_sound_driver = nullptr;

KVO_Sound_Driver::KVO_Sound_Driver(platform::Window w, const char* folder, int rate) {
  sound_driver = this;
  game_sound_driver = this;
  create(w, folder, rate);
}

KVO_Sound_Driver::~KVO_Sound_Driver() {
  shutdown();
  // shutdown leaves this second pointer alone. The comparison keeps an old driver's end from
  // clearing a newer driver's pointer.
  if (game_sound_driver == this) game_sound_driver = nullptr;
}

std::uint32_t KVO_Sound_Driver::volume_to_control(int v, std::uint32_t minimum, std::uint32_t maximum) {
  if (v < -10000) v = -10000;
  if (v > 0) v = 0;
  const std::uint64_t range = maximum - minimum;
  // The clamps above make v + 10000 non-negative before the unsigned cast, and 64 bits hold the
  // product for any 32-bit range. For 0..65535 a volume of -5000 gives 32767.
  return static_cast<std::uint32_t>(range * static_cast<std::uint64_t>(v + 10000) / 10000u);
}

int KVO_Sound_Driver::control_to_volume(std::uint32_t value, std::uint32_t minimum, std::uint32_t maximum) {
  const std::uint64_t range = maximum - minimum;
  if (range == 0) return 0;
  // Rounded, so that a value written for a volume reads back as that volume.
  const std::uint64_t scaled = (static_cast<std::uint64_t>(value) * 10000u + range / 2) / range;
  // 32767 out of 65535 comes back as -5000; without the added half range the division would give
  // 4999 and so -4999.
  return static_cast<int>(scaled) - 10000;
}

int KVO_Sound_Driver::create(platform::Window w, const char* folder, int rate) {
  std::snprintf(sound_folder, sizeof sound_folder, "%s", folder ? folder : "");
  window = w;
  sample_rate = rate;
  sound_on = 0;

  int r = platform::AUDIO_OK;
  direct_sound = platform::Sound_Device::create(&r);
  last_result = r;
  if (!direct_sound) return 0;

  bool ok = true;
  platform::Audio_Caps caps;
  platform::Wave_Format format;
  bool format_chosen = false;
  direct_sound->get_caps(&caps);
  // A format is chosen only if the device offers 16-bit or stereo and grants the priority level.
  // Otherwise the normal level is used and set_format is skipped.
  if (!caps.primary_16bit && !caps.primary_stereo) {
    last_result = direct_sound->set_cooperative_level(platform::Cooperative_Level::normal);
    ok = last_result == platform::AUDIO_OK;
  } else if (direct_sound->set_cooperative_level(platform::Cooperative_Level::priority) != platform::AUDIO_OK) {
    last_result = direct_sound->set_cooperative_level(platform::Cooperative_Level::normal);
    ok = last_result == platform::AUDIO_OK;
  } else {
    format.format_tag = platform::WAVE_FORMAT_PCM;
    format.bits_per_sample = caps.primary_16bit ? 16 : 8;
    format.channels = caps.primary_stereo ? 2 : 1;
    format.samples_per_sec = static_cast<std::uint32_t>(sample_rate);
    // 16-bit stereo gives 4 bytes per sample frame, so 22050 frames make 88200 bytes a second.
    format.block_align = static_cast<std::uint16_t>(format.bits_per_sample * format.channels / 8);
    format.avg_bytes_per_sec = format.samples_per_sec * format.block_align;
    format_chosen = true;
  }
  if (ok) {
    platform::Sound_Buffer_Desc desc;
    desc.flags = platform::SOUND_BUFFER_PRIMARY;
    primary_buffer = direct_sound->create_buffer(desc, &r);
    last_result = r;
    ok = primary_buffer != nullptr;
  }
  if (ok && format_chosen) primary_buffer->set_format(format);  // result not checked
  if (ok) {
    last_result = primary_buffer->play(true);
    ok = last_result == platform::AUDIO_OK;
  }
  if (!ok) {
    // The buffer goes before the device that created it; last_result still holds the failing
    // step's code.
    primary_buffer.reset();
    direct_sound.reset();
    return 0;
  }
  sound_on = 1;
  open_mixer();
  return 1;
}

void KVO_Sound_Driver::open_mixer() {
  // The first device whose control can be both found and read is used. If there is none,
  // mixer_open stays unset and set_volume merely records.
  for (int d = 0; d < platform::mixer_device_count(); ++d) {
    platform::Mixer_Volume_Control c;
    std::uint32_t value = 0;
    if (!platform::mixer_find_volume_control(d, platform::Mixer_Line::wave_out, &c)) continue;
    if (!platform::mixer_get_value(c, &value)) continue;
    mixer_open = 1;
    mixer_control = c;
    control_value = value;
    saved_mixer_volume = control_to_volume(value, c.minimum, c.maximum);
    volume = saved_mixer_volume;
    return;
  }
}

void KVO_Sound_Driver::set_volume(int v, int keep) {
  // With keep 0 get_volume still returns the earlier value, so a caller can restore it after a
  // temporary change.
  if (keep) volume = v;
  if (mixer_open) {
    control_value = volume_to_control(v, mixer_control.minimum, mixer_control.maximum);
    platform::mixer_set_value(mixer_control, control_value);
  }
}

int KVO_Sound_Driver::queue_play(KVO_Wave_Buffer* buffer, int force) {
  if (suppressed || queue_length >= QUEUE_SIZE) return 0;
  // The queue holds a plain pointer: the buffer must live until the queue has been played for the
  // last time or cleared.
  queued_buffers[queue_length] = buffer;
  queued_force[queue_length] = force ? 1 : 0;
  ++queue_length;
  return 1;
}

void KVO_Sound_Driver::play_queued() {
  // The length is left as it is, so a second call before clear_queue would start the same buffers
  // again.
  for (int i = 0; i < queue_length; ++i) {
    if (queued_buffers[i]) queued_buffers[i]->play(queued_force[i]);
  }
}

void KVO_Sound_Driver::clear_queue() { queue_length = 0; }

void KVO_Sound_Driver::shutdown() {
  if (mixer_open) {
    if (saved_mixer_volume != 1) {
      platform::mixer_set_value(mixer_control,
                                volume_to_control(saved_mixer_volume, mixer_control.minimum, mixer_control.maximum));
    }
    // Makes a repeated shutdown harmless to the mixer, as when the destructor follows an explicit
    // call.
    mixer_open = 0;
  }
  if (primary_buffer) {
    primary_buffer->stop();
    primary_buffer.reset();
  }
  direct_sound.reset();
  sound_on = 0;
  queue_length = 0;
  if (sound_driver == this) sound_driver = nullptr;
}
