/*
 * Loads a wave resource into one device buffer when it is first played, and rewinds and restarts
 * that buffer on later plays. The loaded and failed flags steer this: play calls load while loaded
 * is clear, and a load that goes wrong sets failed, which makes further loads return 0 at once
 * until the flag is cleared. Dropping the buffer keeps resource_id, so a later play can fetch the
 * sound again.
 */
#include "media/kvo_wave_buffer.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "media/kvo_sound_driver.h"
#include "media/wave_header.h"
#include "media/wave_resources.h"

namespace {
// Callers may compute volumes far below silence (distant sounds); the device takes -10000..0.
int device_volume(int v) { return v < -10000 ? -10000 : v > 0 ? 0 : v; }
// Pan is held to -10000..10000, so set_pan(12000) sends 10000 to the device.
int device_pan(int p) { return p < -10000 ? -10000 : p > 10000 ? 10000 : p; }
}  // namespace

KVO_Wave_Buffer::KVO_Wave_Buffer(KVO_Sound_Driver* d, const char*, std::int32_t id)
    : resource_id(id), driver(d) {}

KVO_Wave_Buffer::~KVO_Wave_Buffer() { unload(); }

bool KVO_Wave_Buffer::driver_on() const { return driver && driver->sound_on && driver->direct_sound; }

// The device is told to stop only while the driver is on; the buffer is freed either way. Callers
// clear loaded themselves.
void KVO_Wave_Buffer::drop_buffer() {
  if (buffer && driver_on()) buffer->stop();
  buffer.reset();
}

int KVO_Wave_Buffer::load(std::int32_t id) {
  if (failed || !driver) return 0;
  if (loaded) {
    drop_buffer();
    loaded = 0;
    failed = 0;
  }
  // A negative id means the resource already named by this object, which is how play asks for a
  // load.
  const std::int32_t use = id >= 0 ? id : resource_id;
  if (use < 0) {
    failed = 1;
    return 0;
  }
  resource_id = use;
  std::vector<std::uint8_t> bytes;
  if (!fetch_wave_resource(use, bytes)) {
    failed = 1;
    return 0;
  }
  Wave_Header header;
  std::string why;
  if (!read_wave_header(bytes.data(), bytes.size(), &header, &why)) {
    std::fprintf(stderr, "sound: wave resource %d refused: %s\n", static_cast<int>(use), why.c_str());
    failed = 1;
    return 0;
  }
  // The header's size may promise more samples than the resource holds: play what is there.
  std::uint32_t size = header.data_size;
  const std::size_t available = bytes.size() - WAVE_HEADER_SIZE;
  if (size > available) {
    std::fprintf(stderr, "sound: wave resource %d holds %zu sample bytes, header says %u\n",
                 static_cast<int>(use), available, size);
    size = static_cast<std::uint32_t>(available);
  }
  // Keeps whole sample blocks: with a block_align of 4, 1003 bytes become 1000.
  size -= size % header.format.block_align;
  platform::Sound_Device* device = driver->get_direct_sound();
  if (!device || size == 0) {
    failed = 1;
    return 0;
  }
  platform::Sound_Buffer_Desc desc;
  desc.flags = platform::SOUND_BUFFER_CTRL_VOLUME | platform::SOUND_BUFFER_CTRL_PAN | platform::SOUND_BUFFER_SOFTWARE;
  desc.bytes = size;
  desc.format = header.format;
  int r = 0;
  buffer = device->create_buffer(desc, &r);
  if (!buffer) {
    failed = 1;
    return 0;
  }
  std::uint8_t *p1 = nullptr, *p2 = nullptr;
  std::uint32_t n1 = 0, n2 = 0;
  if (buffer->lock(0, 0, &p1, &n1, &p2, &n2, true) != platform::AUDIO_OK) {
    buffer.reset();
    failed = 1;
    return 0;
  }
  // The lock may hand back the buffer in two pieces; the second continues the samples where the
  // first ended, at offset n1.
  std::memcpy(p1, bytes.data() + WAVE_HEADER_SIZE, n1);
  if (p2 && n2) std::memcpy(p2, bytes.data() + WAVE_HEADER_SIZE + n1, n2);
  buffer->unlock(p1, n1, p2, n2);
  loaded = 1;
  return 1;
}

int KVO_Wave_Buffer::play(int force) {
  if (!driver || !driver->sound_on || driver->suppressed) return 1;
  if (!loaded && !load(-1)) return 0;
  if (!buffer) {
    failed = 1;
    return 0;
  }
  std::uint32_t status = 0;
  // Without force, a sound still playing is left to finish and the call returns 0.
  if (!force && buffer->get_status(&status) == platform::AUDIO_OK && (status & platform::SOUND_STATUS_PLAYING)) {
    return 0;
  }
  buffer->stop();
  buffer->set_current_position(0);
  // A lost buffer has to be made and filled again. The new one knows nothing of the old settings,
  // so volume and pan are sent again before it plays.
  if (buffer->play(false) == platform::AUDIO_ERR_BUFFER_LOST) {
    loaded = 0;
    if (!load(-1)) return 0;
    buffer->set_volume(device_volume(volume));
    buffer->set_pan(device_pan(pan));
    buffer->set_current_position(0);
    buffer->play(false);
  }
  return 1;
}

void KVO_Wave_Buffer::stop() {
  if (driver_on() && loaded && buffer) buffer->stop();
}

bool KVO_Wave_Buffer::is_playing() const {
  if (!driver || !loaded || !buffer) return false;
  std::uint32_t status = 0;
  return buffer->get_status(&status) == platform::AUDIO_OK && status == platform::SOUND_STATUS_PLAYING;
}

// The field keeps the caller's value unclamped: -12000 is stored as it is while the device gets
// -10000.
void KVO_Wave_Buffer::set_volume(int v) {
  volume = v;
  if (loaded && buffer) buffer->set_volume(device_volume(v));
}

void KVO_Wave_Buffer::set_pan(int p) {
  pan = p;
  if (loaded && buffer) buffer->set_pan(device_pan(p));
}

// Clears failed even when nothing is loaded, so a refused resource can be tried again. Volume and
// pan survive, unlike in unload.
void KVO_Wave_Buffer::release() {
  if (loaded) {
    drop_buffer();
    loaded = 0;
  }
  failed = 0;
}

void KVO_Wave_Buffer::unload() {
  if (!loaded) return;
  drop_buffer();
  loaded = 0;
  failed = 0;
  volume = 0;
  pan = 0;
}
