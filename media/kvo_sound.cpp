/*
 * Loads sound definitions from text or from a compressed stream, saves them, and starts one
 * variant by a weighted random draw. Of the two constructors, the text one creates no wave
 * buffers, so reset_buffers with a driver has to run before play can make such a sound heard. play
 * starts the chosen buffer at once or hands it to the global driver's queue, and stamps the time
 * that release_idle_variants later compares with keep_time. The random source and the mute flag
 * are shared by all sounds.
 */
#include "media/kvo_sound.h"

#include <cstring>
#include <string>

#include "app/core/compressed_stream.h"
#include "media/kvo_sound_driver.h"
#include "media/kvo_wave_buffer.h"
#include "platform/clock.h"

int sounds_muted = 0;

namespace {

int (*step_random_source)() = nullptr;

// The variant count a record may claim; more would be a damaged file.
constexpr int MAX_VARIANTS = 1000;

// One whitespace-separated word of at most `limit` characters; longer words are cut so
// the rest cannot be read as the next field.
bool read_word(std::FILE* f, char* out, std::size_t limit) {
  int c;
  do {
    c = std::fgetc(f);
  } while (c == ' ' || c == '\t' || c == '\r' || c == '\n');
  if (c == EOF) return false;
  std::size_t n = 0;
  while (c != EOF && c != ' ' && c != '\t' && c != '\r' && c != '\n') {
    if (n < limit) out[n++] = static_cast<char>(c);
    c = std::fgetc(f);
  }
  // n stops at limit, so the caller's buffer needs limit + 1 bytes for this terminator.
  out[n] = 0;
  return true;
}

bool read_number(std::FILE* f, long* value) {
  char word[32];
  if (!read_word(f, word, sizeof word - 1)) return false;
  char* end = nullptr;
  *value = std::strtol(word, &end, 10);
  // The whole word has to be a number: "12x" fails here instead of passing as 12.
  return end != word && *end == 0;
}

}  // namespace

// Up to 1000 either way costs no volume; beyond that the pan is held and the excess lowers the
// volume, 6 per unit sideways and 3 per unit in depth. With p = 1200 the pan stays 1000 and v
// falls by 1200; with g = 1500, u is -500 and v falls by 1500.
bool sound_position_pan_volume(float dx, float dy, int height_offset, int display_width, float scale, int* pan,
                               int* volume) {
  int p = static_cast<int>((dx + dy) * scale);
  const int raise = display_width > 0 ? height_offset * 2000 / display_width : 0;
  const int g = raise + static_cast<int>((dy - dx) * scale);
  const int u = g > 0 ? 1000 - g : g + 1000;
  int v = u > 0 ? 0 : 3 * u;
  if (p < -1000) {
    v += 6 * p + 6000;
    p = -1000;
  } else if (p > 1000) {
    v += 6 * (1000 - p);
    p = 1000;
  }
  if (pan) *pan = p;
  if (volume) *volume = v;
  return v >= -4999;
}

// Without a source each draw is 0, which makes the choice fixed: the first variant tested with a
// non-negative probability wins.
int sound_step_random() { return step_random_source ? step_random_source() : 0; }
void set_sound_step_random_source(int (*source)()) { step_random_source = source; }

KVO_Sound::KVO_Sound(std::FILE* f, std::int16_t slot) : keep_time(TEXT_KEEP_TIME), id(slot) {
  long count = 0;
  if (!f || !read_number(f, &count) || count < 0 || count > MAX_VARIANTS) {
    read_ok = false;
    return;
  }
  for (long i = 0; i < count; ++i) {
    KVO_Sound_Variant v;
    long rid = 0, prob = 0, ka = 0, kb = 0;
    char name[23];
    // 22 name characters, ".wav" and the terminator fill the 27 bytes of file_name exactly.
    if (!read_number(f, &rid) || !read_word(f, name, 26 - 4) || !read_number(f, &prob) || !read_number(f, &ka) ||
        !read_number(f, &kb)) {
      read_ok = false;
      break;
    }
    // The name in the text has no extension; ".wav" is added as the stored form has it.
    std::snprintf(v.file_name, sizeof v.file_name, "%s.wav", name);
    v.resource_id = static_cast<std::int32_t>(rid);
    v.probability = static_cast<std::int16_t>(prob);
    v.key_a = static_cast<std::int16_t>(ka);
    v.key_b = static_cast<std::int16_t>(kb);
    variants.push_back(std::move(v));
  }
  // Counts the variants read whole, not the number the text claimed, so that save writes a count
  // matching its records.
  variant_count = static_cast<std::int16_t>(variants.size());
}

KVO_Sound::KVO_Sound(int stream, KVO_Sound_Driver* driver) {
  // The field order here and in the loop must match save, which writes the same 10-byte head and
  // 37-byte variants.
  id = compressed_stream::read_i16(stream);
  reserved = compressed_stream::read_i16(stream);
  const int count = compressed_stream::read_i16(stream);
  keep_time = compressed_stream::read_u32(stream);
  if (stream_read_failed || count < 0 || count > MAX_VARIANTS) {
    read_ok = false;
    return;
  }
  for (int i = 0; i < count; ++i) {
    KVO_Sound_Variant v;
    const std::string name = compressed_stream::read_fixed_text(stream, 27);
    std::snprintf(v.file_name, sizeof v.file_name, "%s", name.c_str());
    v.resource_id = compressed_stream::read_i32(stream);
    v.probability = compressed_stream::read_i16(stream);
    v.key_a = compressed_stream::read_i16(stream);
    v.key_b = compressed_stream::read_i16(stream);
    if (stream_read_failed) {
      read_ok = false;
      break;
    }
    v.wave = std::make_unique<KVO_Wave_Buffer>(driver, v.file_name, v.resource_id);
    v.state = 2;
    variants.push_back(std::move(v));
  }
  variant_count = static_cast<std::int16_t>(variants.size());
}

KVO_Sound::~KVO_Sound() {
  reserved = 0;
  for (auto& v : variants) {
    if (v.wave) v.wave->unload();
  }
  variants.clear();
  variant_count = 0;
}

void KVO_Sound::save(int stream) const {
  compressed_stream::write_i16(stream, id);
  compressed_stream::write_i16(stream, reserved);
  compressed_stream::write_i16(stream, variant_count);
  compressed_stream::write_u32(stream, keep_time);
  for (const auto& v : variants) {
    compressed_stream::write_fixed_text(stream, v.file_name, 27);
    compressed_stream::write_i32(stream, v.resource_id);
    compressed_stream::write_i16(stream, v.probability);
    compressed_stream::write_i16(stream, v.key_a);
    compressed_stream::write_i16(stream, v.key_b);
  }
}

int KVO_Sound::play(int mode, int pan, int volume, int key1, int key2) {
  if (sounds_muted || variants.empty()) return 0;
  // The draw is scaled to 0..100; 16383 gives 49. Going from the back with probabilities 30 and
  // 70, a draw of 49 takes the last variant and a draw of 80 leaves 10 for the first. When the
  // eligible probabilities add up to less than the draw, nothing plays.
  int r = sound_step_random() * 100 / 32767;
  KVO_Sound_Variant* chosen = nullptr;
  for (auto it = variants.rbegin(); it != variants.rend(); ++it) {
    const bool eligible = (it->key_a == -1 || it->key_a == key1) && (it->key_b == -1 || it->key_b == key2);
    if (!eligible) continue;
    r -= it->probability;
    if (r <= 0) {
      chosen = &*it;
      break;
    }
  }
  if (!chosen) return 0;
  int result = 0;
  if (chosen->wave) {
    chosen->wave->set_pan(pan);
    chosen->wave->set_volume(volume);
    if (mode == 0) {
      result = chosen->wave->play(1) ? 1 : 0;
    } else if (sound_driver) {
      result = sound_driver->queue_play(chosen->wave.get(), mode == 1 ? 1 : 0);
    }
    chosen->state = 1;
    chosen->last_play_time = platform::time_ms();
  }
  return result;
}

// Unlike play, this walks from the front and ignores the keys and the mute flag. A drawn variant
// without a buffer gives null; the search does not go on to the next one.
KVO_Sound_Variant* KVO_Sound::pick_variant() {
  int r = sound_step_random() * 100 / 32767;
  for (auto& v : variants) {
    r -= v.probability;
    if (r <= 0) return v.wave ? &v : nullptr;
  }
  return nullptr;
}

void KVO_Sound::stop() {
  for (auto& v : variants) {
    if (v.wave && v.wave->is_playing()) v.wave->stop();
  }
}

void KVO_Sound::release_idle_variants(std::uint32_t now) {
  if (variants.empty() || keep_time == 0) return;
  for (auto& v : variants) {
    // The unsigned difference stays right when the clock wraps: from 0xFFFFFF00 to 0x100 is 512
    // ms.
    if (v.state == 1 && now - v.last_play_time > keep_time) {
      if (v.wave) v.wave->release();
      v.state = 2;
    }
  }
}

void KVO_Sound::reset_buffers(KVO_Sound_Driver* driver) {
  for (auto& v : variants) {
    if (v.wave) v.wave->unload();
    v.wave.reset();
    // With a null driver the variants stay but have no buffer, so play returns 0 until a later
    // call supplies a driver.
    if (driver) v.wave = std::make_unique<KVO_Wave_Buffer>(driver, v.file_name, v.resource_id);
    v.state = 2;
  }
}
