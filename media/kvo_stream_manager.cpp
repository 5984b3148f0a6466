/*
 * Plays long sounds through a looping buffer of two halves. open_stream opens the file, learns its
 * format and creates the buffer; play fills the first half and starts the loop; update compares
 * the play cursor with its last position and refills the half just left, so it has to run more
 * often than one half lasts. fill_half records where the data ends, and refill_check stops the
 * stream once the cursor gets there. Streams are known by ids, and set_direct_sound has to come
 * before the first open, since without a device no buffer is made.
 */
#include "media/kvo_stream_manager.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "app/core/registry_key.h"
#include "media/wave_header.h"
#include "platform/files.h"

namespace {

void copy_text(char (&out)[260], const char* text) { std::snprintf(out, sizeof out, "%s", text ? text : ""); }

// The installation path of the game from the registry, or empty.
std::string registry_cd_path() {
  if (!the_registry) return {};
  const char* p = the_registry->read_string(0, "CDPath");
  return p ? p : "";
}

bool readable(const char* path) {
  std::FILE* f = platform::open_file(path, "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

}  // namespace

// The buffer is stopped before it is released. The file is closed here too, so a failed open needs
// no clean-up of its own: dropping the stream is enough.
KVO_Stream::~KVO_Stream() {
  if (buffer) buffer->stop();
  buffer.reset();
  decoder.reset();
  if (file) std::fclose(file);
}

KVO_Stream_Manager::KVO_Stream_Manager(void* inst, platform::Window w) : window(w), instance(inst) {}

KVO_Stream_Manager::~KVO_Stream_Manager() { streams.clear(); }

// Folder names are kept as given. open_stream joins folder and file name without adding a
// separator, so the folder has to end with one.
void KVO_Stream_Manager::set_base_folder(const char* n) { copy_text(base_folder, n); }
void KVO_Stream_Manager::set_terrain_folder(const char* n) { copy_text(terrain_folder, n); }
void KVO_Stream_Manager::set_campaign_folder(const char* n) { copy_text(campaign_folder, n); }
void KVO_Stream_Manager::set_stream_folder(const char* n) { copy_text(stream_folder, n); }
void KVO_Stream_Manager::set_cd_path(const char* n) { copy_text(cd_path, n); }

KVO_Stream* KVO_Stream_Manager::find(int id) {
  for (auto& s : streams) {
    if (s->id == id) return s.get();
  }
  return nullptr;
}

int KVO_Stream_Manager::open_stream(const char* name, std::uint32_t flags, int path_given, int seconds) {
  if (!name) return -1;
  buffer_seconds = seconds;
  auto s = std::make_unique<KVO_Stream>();
  if (path_given) {
    copy_text(s->path, name);
  } else {
    copy_text(s->path, (std::string(base_folder) + name).c_str());
    if (!readable(s->path)) {
      const std::string cd = registry_cd_path();
      if (!cd.empty()) copy_text(s->path, (cd + "game\\" + base_folder + name).c_str());
    }
  }
  copy_text(s->name, name);
  s->flags = flags;
  s->is_mp3 = std::strstr(name, ".mp3") != nullptr;
  const bool ok = s->is_mp3 ? open_mp3(*s) : open_wave(*s);
  if (!ok) return -1;
  // An id is given only after a successful open, so ids count up from 0 without gaps and
  // opened_count stays equal to next_id. The loop in update relies on this.
  s->id = next_id++;
  ++opened_count;
  ++open_count;
  if (flags & 1) ++auto_close_count;
  const int id = s->id;
  streams.push_back(std::move(s));
  return id;
}

bool KVO_Stream_Manager::create_buffer(KVO_Stream& s, const platform::Wave_Format& format) {
  // A zero size is also how a failed mp3 probe arrives here, since open_mp3 then leaves
  // buffer_size untouched.
  if (!direct_sound || s.buffer_size == 0) return false;
  s.buffer_desc.flags = platform::SOUND_BUFFER_CTRL_VOLUME | platform::SOUND_BUFFER_CTRL_POSITION_NOTIFY |
                        platform::SOUND_BUFFER_GET_CURRENT_POSITION2 | platform::SOUND_BUFFER_SOFTWARE;
  s.buffer_desc.bytes = s.buffer_size;
  s.buffer_desc.format = format;
  s.buffer = direct_sound->create_buffer(s.buffer_desc);
  if (!s.buffer) return false;
  // The ends are inclusive: 1000 bytes give halves 0 to 499 and 500 to 999.
  s.half_size = s.buffer_size / 2;
  s.half1_start = 0;
  s.half1_end = s.half_size - 1;
  s.half1_length = s.half_size;
  s.half2_start = s.half_size;
  s.half2_end = s.buffer_size - 1;
  s.half2_length = s.buffer_size - s.half_size;
  s.last_cursor = 0;
  s.end_reached = false;
  s.bytes_read = 0;
  return true;
}

bool KVO_Stream_Manager::open_wave(KVO_Stream& s) {
  s.file = platform::open_file(s.path, "rb");
  if (!s.file) return false;
  std::uint8_t head[WAVE_HEADER_SIZE];
  const std::size_t got = std::fread(head, 1, sizeof head, s.file);
  Wave_Header h;
  std::string why;
  if (!read_wave_header(head, got, &h, &why)) {
    std::fprintf(stderr, "sound: stream \"%s\" refused: %s\n", s.name, why.c_str());
    return false;
  }
  s.data_start = static_cast<std::uint32_t>(WAVE_HEADER_SIZE);
  s.data_size = h.data_size;
  // The buffer follows the file's own rate; a header whose byte rate disagrees with its
  // layout gets the rate its layout implies, so the halves hold whole sample frames.
  std::uint32_t per_second = h.format.avg_bytes_per_sec;
  const std::uint32_t implied = h.format.samples_per_sec * h.format.block_align;
  if (per_second != implied) per_second = implied;
  h.format.avg_bytes_per_sec = per_second;
  // Computed in 64 bits, since rate times seconds can exceed 32 bits. Rounding up to a multiple of
  // two blocks keeps both halves on a sample boundary: 44100 bytes per second with 4-byte blocks
  // for 5 seconds give 220500, which becomes 220504, two halves of 110252.
  std::uint64_t size = static_cast<std::uint64_t>(per_second) * static_cast<std::uint32_t>(std::max(buffer_seconds, 1));
  if (size & 1) ++size;
  const std::uint32_t unit = 2u * h.format.block_align;
  if (size % unit) size += unit - size % unit;
  if (size > (64u << 20)) return false;
  s.buffer_size = static_cast<std::uint32_t>(size);
  return create_buffer(s, h.format);
}

bool KVO_Stream_Manager::open_mp3(KVO_Stream& s) {
  s.file = platform::open_file(s.path, "rb");
  if (!s.file) return false;
  s.input_block.assign(INPUT_BLOCK_SIZE, 0);
  s.frame_buffer.assign(platform::MP3_MAX_FRAME_BYTES, 0);

  // Probe: decode the first frame to learn the output format.
  platform::Wave_Format format;
  platform::Mp3_Output out;
  bool probed = false;
  if (auto probe = platform::Mp3_Decoder::create()) {
    std::size_t written = 0;
    for (int blocks = 0; blocks < 64 && !probed; ++blocks) {
      const std::size_t n = std::fread(s.input_block.data(), 1, INPUT_BLOCK_SIZE, s.file);
      if (n == 0) break;
      probe->feed(s.input_block.data(), n);
      int r;
      while ((r = probe->decode_frame(s.frame_buffer.data(), s.frame_buffer.size(), &written)) == platform::MP3_FRAME) {
        probed = probe->output(&out);
        if (probed) break;
      }
      if (r == platform::MP3_ERROR) break;
    }
  }
  // The probe consumed the start of the file, so playback begins again from byte 0 with cleared
  // blocks and, below, a fresh decoder.
  std::fseek(s.file, 0, SEEK_SET);
  std::fill(s.input_block.begin(), s.input_block.end(), 0);
  std::fill(s.frame_buffer.begin(), s.frame_buffer.end(), 0);
  if (probed && out.channels > 0 && out.rate > 0 && out.frame_bytes > 0) {
    format.format_tag = platform::WAVE_FORMAT_PCM;
    format.channels = out.channels == 2 ? 2 : 1;
    format.samples_per_sec = out.rate;
    format.bits_per_sample = static_cast<std::uint16_t>(8 * out.bytes_per_sample);
    format.avg_bytes_per_sec = out.bytes_per_sample * out.rate * format.channels;
    format.block_align = static_cast<std::uint16_t>(format.bits_per_sample * format.channels / 8);
    s.frame_size = out.frame_bytes;
    // An even number of frames puts the same whole number in each half. 44100 Hz, 16-bit stereo
    // for 6 seconds is 1058400 bytes; with 4608-byte frames that is 229, raised to 230, so 115 per
    // half.
    std::uint32_t n = format.avg_bytes_per_sec * static_cast<std::uint32_t>(std::max(buffer_seconds, 1)) / s.frame_size;
    if (n & 1) ++n;
    if (n == 0) n = 2;
    s.frames_in_buffer = n;
    s.frames_per_half = n / 2;
    s.buffer_size = n * s.frame_size;
  } else {
    std::fprintf(stderr, "sound: stream \"%s\" refused: no MPEG audio frame found\n", s.name);
  }
  s.decoder = platform::Mp3_Decoder::create();
  if (!s.decoder) return false;
  return create_buffer(s, format);
}

// Writes the next part of the sound into one half, or silence once the end was reached. Returns 0,
// with nothing read from the file, when the range cannot be locked in one piece.
int KVO_Stream_Manager::fill_half(KVO_Stream& s, int half) {
  const std::uint32_t start = half == 1 ? s.half1_start : s.half2_start;
  const std::uint32_t length = half == 1 ? s.half1_length : s.half2_length;
  std::uint8_t *p1 = nullptr, *p2 = nullptr;
  std::uint32_t n1 = 0, n2 = 0;
  if (s.buffer->lock(start, length, &p1, &n1, &p2, &n2) != platform::AUDIO_OK) return 0;
  if (n1 < length) {
    s.buffer->unlock(p1, n1, p2, n2);
    return 0;
  }
  // Silence goes in first, so a last piece shorter than the half is not followed by old sound.
  // 8-bit samples are unsigned and rest at 0x80.
  std::memset(p1, s.buffer_desc.format.bits_per_sample == 8 ? 0x80 : 0, n1);
  if (!s.end_reached) {
    if (s.is_mp3) {
      std::uint32_t filled = 0;
      // Decoded bytes left from the previous half come first, then new frames, and the file is
      // read only when the decoder asks for more. A frame that does not fit stays in frame_buffer
      // for the next half. An empty read, or a decoder result other than a frame or a request for
      // data, ends the stream at this position.
      while (filled < length) {
        if (s.frame_used < s.frame_fill) {
          const std::uint32_t n = std::min(s.frame_fill - s.frame_used, length - filled);
          std::memcpy(p1 + filled, s.frame_buffer.data() + s.frame_used, n);
          s.frame_used += n;
          filled += n;
          continue;
        }
        std::size_t written = 0;
        const int r = s.decoder->decode_frame(s.frame_buffer.data(), s.frame_buffer.size(), &written);
        if (r == platform::MP3_FRAME) {
          s.frame_fill = static_cast<std::uint32_t>(written);
          s.frame_used = 0;
          continue;
        }
        const std::size_t got = r == platform::MP3_NEED_MORE
                                    ? std::fread(s.input_block.data(), 1, INPUT_BLOCK_SIZE, s.file)
                                    : 0;
        if (got == 0) {
          s.end_reached = true;
          s.end_half = half;
          s.end_position = start + filled;
          break;
        }
        s.bytes_taken += static_cast<std::uint32_t>(got);
        s.decoder->feed(s.input_block.data(), got);
      }
    } else {
      // data_size limits the reading, so anything after the samples in the file is not played.
      // With 2500 bytes and halves of 1000, the third fill reads 500 into half 1 and sets
      // end_position to 500.
      const std::uint32_t remaining = s.data_size > s.bytes_read ? s.data_size - s.bytes_read : 0;
      if (remaining < length) {
        const std::size_t got = remaining ? std::fread(p1, 1, remaining, s.file) : 0;
        s.bytes_read += static_cast<std::uint32_t>(got);
        s.end_reached = true;
        s.end_half = half;
        s.end_position = start + static_cast<std::uint32_t>(got);
      } else {
        const std::size_t got = std::fread(p1, 1, length, s.file);
        s.bytes_read += static_cast<std::uint32_t>(got);
        if (got < length) {
          // A read error or a file shorter than its header says ends the stream here.
          s.end_reached = true;
          s.end_half = half;
          s.end_position = start + static_cast<std::uint32_t>(got);
        }
      }
    }
  }
  s.buffer->unlock(p1, n1, p2, n2);
  return 1;
}

// Leaves a stream that stays open ready for play to begin again at the start. Decoder state and
// leftover decoded bytes are dropped too, or the next start would open with the tail of the last
// one.
void KVO_Stream_Manager::stop_and_rewind(KVO_Stream& s) {
  s.buffer->stop();
  if (s.flags & 1) return;  // the update closes it
  if (s.is_mp3) {
    std::fseek(s.file, 0, SEEK_SET);
    s.decoder->reset();
    std::fill(s.input_block.begin(), s.input_block.end(), 0);
    std::fill(s.frame_buffer.begin(), s.frame_buffer.end(), 0);
    s.frame_fill = s.frame_used = 0;
    s.decoder_started = false;
    s.bytes_taken = 0;
  } else {
    std::fseek(s.file, static_cast<long>(s.data_start), SEEK_SET);
  }
  s.bytes_read = 0;
  s.end_reached = false;
}

// Continues from the file's present position, so a set_position made after opening decides where
// the sound starts. A stream already playing is left alone. The volume returns to start_volume on
// each start, so set_volume belongs after this call.
int KVO_Stream_Manager::play(int id) {
  KVO_Stream* s = find(id);
  if (!s || !s->buffer) return 0;
  std::uint32_t status = 0;
  s->buffer->get_status(&status);
  if (status & platform::SOUND_STATUS_PLAYING) return 1;
  if (s->is_mp3) s->decoder_started = true;
  s->buffer->set_volume(start_volume);
  s->buffer->set_current_position(s->half1_start);
  fill_half(*s, 1);
  // Pretends the cursor was in half 2, so the first update sees a change of half and fills half 2,
  // which has not been loaded yet.
  s->last_cursor = s->half2_start;
  s->buffer->play(true);
  s->started = true;
  return 1;
}

// Does not rewind. A started stream with flag bit 0 set is closed by the next update after this.
int KVO_Stream_Manager::stop(int id) {
  KVO_Stream* s = find(id);
  if (!s) return 0;
  if (s->buffer) s->buffer->stop();
  return 1;
}

bool KVO_Stream_Manager::is_playing(int id) {
  KVO_Stream* s = find(id);
  if (!s || !s->buffer) return false;
  std::uint32_t status = 0;
  s->buffer->get_status(&status);
  return (status & (platform::SOUND_STATUS_PLAYING | platform::SOUND_STATUS_LOOPING)) != 0;
}

bool KVO_Stream_Manager::set_volume(int id, int volume) {
  KVO_Stream* s = find(id);
  if (!s || !s->buffer) return false;
  volume = std::clamp(volume, platform::AUDIO_VOLUME_MIN, platform::AUDIO_VOLUME_MAX);
  return s->buffer->set_volume(volume) == platform::AUDIO_OK;
}

int KVO_Stream_Manager::set_position(int id, std::uint32_t offset) {
  KVO_Stream* s = find(id);
  if (!s || !s->file || offset == 0) return 0;
  std::fseek(s->file, static_cast<long>(offset), SEEK_SET);
  if (s->is_mp3) s->bytes_taken = offset;
  return 1;
}

int KVO_Stream_Manager::close_stream(int id) {
  for (auto it = streams.begin(); it != streams.end(); ++it) {
    if ((*it)->id == id) {
      streams.erase(it);
      --open_count;
      ++closed_count;
      return 1;
    }
  }
  return 0;
}

// Numbering starts again at 0, so an old id may later name a different stream.
void KVO_Stream_Manager::close_all() {
  streams.clear();
  opened_count = next_id = auto_close_count = open_count = closed_count = 0;
}

// end_half is needed beside end_position: with halves of 1000 and the end at 300 in half 1, a
// cursor at 1500 is past 300 but still plays sound from half 2. The stop has to wait until the
// cursor is back in half 1 and reaches 300.
void KVO_Stream_Manager::refill_check(KVO_Stream& s) {
  std::uint32_t p = 0;
  s.buffer->get_current_position(&p, nullptr);
  const std::uint32_t l = s.last_cursor;
  const std::uint32_t e1 = s.half1_end, s2 = s.half2_start;
  if (p > e1 && l < s2) {
    if (s.end_reached && s.end_half == 1) {
      if (p >= s.end_position) stop_and_rewind(s);
    } else {
      fill_half(s, 1);
    }
    ++refill_count;
  } else if (p < s2 && l > e1) {
    if (s.end_reached && s.end_half == 2) {
      stop_and_rewind(s);
    } else {
      fill_half(s, 2);
    }
    ++refill_count;
  } else if (p >= s2 && l >= s2 && s.end_reached && s.end_half == 2 && p >= s.end_position) {
    stop_and_rewind(s);
  } else if (p <= e1 && l <= e1 && s.end_reached && s.end_half == 1 && p >= s.end_position) {
    stop_and_rewind(s);
  }
  s.last_cursor = p;
}

void KVO_Stream_Manager::update() {
  // Goes by id rather than through the list, because close_stream erases entries on the way.
  // Streams not yet started are kept even with bit 0 set.
  for (int id = 0; id < opened_count; ++id) {
    KVO_Stream* s = find(id);
    if (!s) continue;
    if (is_playing(id)) {
      refill_check(*s);
    } else if ((s->flags & 1) && s->started) {
      --auto_close_count;
      close_stream(id);
    }
  }
}

// bytes_taken moves only for mp3 and counts bytes handed to the decoder, which run ahead of what
// is heard. Wave streams are saved with position 0.
int KVO_Stream_Manager::save_playing(int max_count, char (*names)[260], std::int32_t* positions) {
  int count = 0;
  for (auto& s : streams) {
    if (count >= max_count) break;
    if (!is_playing(s->id)) continue;
    std::snprintf(names[count], 260, "%s", s->name);
    positions[count] = static_cast<std::int32_t>(s->bytes_taken);
    ++count;
  }
  return count;
}
