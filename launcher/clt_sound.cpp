// One voice on the platform's sound device, made at the first sound.
#include "launcher/clt_sound.h"

#include "launcher/clt_trace.h"
#include "platform/audio.h"
#include "platform/files.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

struct Voice {
  std::unique_ptr<platform::Sound_Device> device;
  std::unique_ptr<platform::Sound_Buffer> buffer;
  bool device_tried = false;
  std::chrono::milliseconds length{0};
  std::vector<std::string> started;
};

Voice& voice() {
  static Voice v;
  return v;
}

std::uint16_t u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t u32(const std::uint8_t* p) {
  return p[0] | static_cast<std::uint32_t>(p[1]) << 8 | static_cast<std::uint32_t>(p[2]) << 16 |
         static_cast<std::uint32_t>(p[3]) << 24;
}

// The 44-byte canonical header and the samples after it; false for anything else.
bool read_wave(const char* path, platform::Wave_Format& format, std::vector<std::uint8_t>& samples) {
  std::FILE* f = platform::open_file(path, "rb");
  if (!f) return false;
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[4096];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
  std::fclose(f);
  if (bytes.size() < 44) return false;
  const std::uint8_t* h = bytes.data();
  if (u32(h) != 0x46464952u || u32(h + 8) != 0x45564157u || u32(h + 12) != 0x20746D66u || u32(h + 36) != 0x61746164u)
    return false;
  format.format_tag = u16(h + 20);
  format.channels = u16(h + 22);
  format.samples_per_sec = u32(h + 24);
  format.avg_bytes_per_sec = u32(h + 28);
  format.block_align = u16(h + 32);
  format.bits_per_sample = u16(h + 34);
  if (format.format_tag != platform::WAVE_FORMAT_PCM || (format.channels != 1 && format.channels != 2) ||
      (format.bits_per_sample != 8 && format.bits_per_sample != 16) || format.samples_per_sec == 0 ||
      format.block_align != format.channels * format.bits_per_sample / 8)
    return false;
  // A data size past the file's end is cut to what the file holds, to whole blocks.
  std::size_t size = std::min<std::size_t>(u32(h + 40), bytes.size() - 44);
  size -= size % format.block_align;
  if (size == 0) return false;
  samples.assign(bytes.begin() + 44, bytes.begin() + 44 + static_cast<std::ptrdiff_t>(size));
  return true;
}

void stop(Voice& v) {
  if (v.buffer) v.buffer->stop();
  v.buffer.reset();
}

// The platform keeps one sound device: while the voice is silent it lets go of it, so the
// sound check before the game start can open its own.
void release(Voice& v) {
  stop(v);
  v.device.reset();
  v.device_tried = false;
}

}  // namespace

bool clt_SoundPlaying() {
  Voice& v = voice();
  std::uint32_t status = 0;
  return v.buffer && v.buffer->get_status(&status) == platform::AUDIO_OK && (status & platform::SOUND_STATUS_PLAYING);
}

bool clt_PlaySound(const char* path, unsigned flags) {
  Voice& v = voice();
  if ((flags & CLT_SND_PURGE) || !path || !*path) {
    release(v);
    return true;
  }
  if ((flags & CLT_SND_NOSTOP) && clt_SoundPlaying()) return false;
  platform::Wave_Format format;
  std::vector<std::uint8_t> samples;
  if (!read_wave(path, format, samples)) return false;
  if (!v.device_tried) {
    v.device_tried = true;
    v.device = platform::Sound_Device::create();
    if (!v.device) clt_Trace("Sound: no sound device, the launcher stays silent\n");
  }
  if (!v.device) return false;
  stop(v);
  platform::Sound_Buffer_Desc desc;
  desc.bytes = static_cast<std::uint32_t>(samples.size());
  desc.format = format;
  v.buffer = v.device->create_buffer(desc);
  if (!v.buffer) return false;
  std::uint8_t *part1 = nullptr, *part2 = nullptr;
  std::uint32_t size1 = 0, size2 = 0;
  if (v.buffer->lock(0, 0, &part1, &size1, &part2, &size2, true) != platform::AUDIO_OK) {
    v.buffer.reset();
    return false;
  }
  std::copy(samples.begin(), samples.begin() + size1, part1);
  if (part2) std::copy(samples.begin() + size1, samples.begin() + size1 + size2, part2);
  v.buffer->unlock(part1, size1, part2, size2);
  if (v.buffer->play(false) != platform::AUDIO_OK) {
    v.buffer.reset();
    return false;
  }
  v.started.push_back(path);
  v.length = std::chrono::milliseconds(samples.size() * 1000 / (std::size_t{format.samples_per_sec} * format.block_align));
  if (!(flags & CLT_SND_ASYNC)) {
    // To its end, but never longer than the sound lasts and a little more: a device that
    // does not play in real time must not hold the launcher.
    const auto until = std::chrono::steady_clock::now() + v.length + std::chrono::milliseconds(250);
    while (clt_SoundPlaying() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    release(v);
  }
  return true;
}

const std::vector<std::string>& clt_StartedSounds() { return voice().started; }
