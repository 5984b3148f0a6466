// The video window on FFmpeg's demuxer, decoders, scaler and resampler. Only the AVI
// container and the codecs our videos are made with are accepted: anything else in a file
// named like a video is refused before a decoder sees it.
#include "platform/video.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace platform {
namespace {

// Plays a video file by the clock and hands out its pictures as 8-bit indices. open() checks the
// container, codecs, size and frame rate, then decodes the first frame and the whole sound track
// ahead of time. play() notes the start time and starts the sound; each advance() turns the
// elapsed time into a due frame number and calls decode_next() until it is reached, after which
// take_frame() makes the indices. All of them work on one Impl, where fail() keeps the first error
// and stops the video.
constexpr AVCodecID SHIPPED_VIDEO = AV_CODEC_ID_ZMBV;
// Checked twice: by open_avi() before the streams are probed, and again by open(), which also
// refuses sizes below 1.
constexpr std::int32_t MAX_WIDTH = 1024, MAX_HEIGHT = 768;
constexpr double MIN_FPS = 1.0, MAX_FPS = 60.0;
// Ten minutes of sound at most is kept; the rest of a longer track is dropped.
constexpr std::int64_t MAX_SOUND_SECONDS = 600;
// Frames decoded in one advance at most, so a late clock catches up without a stall.
constexpr int MAX_DECODES_PER_ADVANCE = 30;

// A first sound track in another codec makes open() refuse the whole file, not just its sound.
bool shipped_audio(AVCodecID id) { return id == AV_CODEC_ID_PCM_S16LE || id == AV_CODEC_ID_PCM_U8; }

// The static's initialiser runs on the first call only. The log level belongs to the whole
// process, so this silences FFmpeg for every other user of it too.
void quiet_library() {
  static const bool once = [] {
    av_log_set_level(AV_LOG_QUIET);
    return true;
  }();
  (void)once;
}

// FFmpeg's free functions take the address of a pointer and null it. Here that is the deleter's
// own copy, which is why these wrappers are needed at all.
struct Format_Closer {
  void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct Codec_Closer {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct Frame_Closer {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct Packet_Closer {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct Scaler_Closer {
  void operator()(SwsContext* s) const { sws_freeContext(s); }
};
using Format_Ptr = std::unique_ptr<AVFormatContext, Format_Closer>;
using Codec_Ptr = std::unique_ptr<AVCodecContext, Codec_Closer>;
using Frame_Ptr = std::unique_ptr<AVFrame, Frame_Closer>;
using Packet_Ptr = std::unique_ptr<AVPacket, Packet_Closer>;
using Scaler_Ptr = std::unique_ptr<SwsContext, Scaler_Closer>;

// Opens the file with the AVI demuxer forced, so FFmpeg does not guess another container from the
// contents. `error` must not be null; it is written only on failure.
Format_Ptr open_avi(const std::string& native, std::string* error) {
  const AVInputFormat* avi = av_find_input_format("avi");
  AVFormatContext* raw = nullptr;
  // On failure avformat_open_input leaves `raw` null, so there is nothing to free yet.
  if (!avi || avformat_open_input(&raw, native.c_str(), avi, nullptr) < 0) {
    *error = "not an AVI file";
    return nullptr;
  }
  Format_Ptr f(raw);
  // Probing the streams opens their decoders at the declared size: a damaged header declaring
  // a picture a million rows tall would take gigabytes before the size is checked below.
  for (unsigned i = 0; i < f->nb_streams; ++i) {
    const AVCodecParameters* p = f->streams[i]->codecpar;
    // Only the upper bounds are tested here; a zero or negative size goes on to the check in
    // open().
    if (p->codec_type == AVMEDIA_TYPE_VIDEO && (p->width > MAX_WIDTH || p->height > MAX_HEIGHT)) {
      *error = "its picture size is out of range";
      return nullptr;
    }
  }
  // Reads ahead to fill in what the headers leave out, such as the frame rate that open() needs.
  // The packets it looked at are kept and still come out of av_read_frame.
  if (avformat_find_stream_info(f.get(), nullptr) < 0) {
    *error = "its streams cannot be read";
    return nullptr;
  }
  return f;
}

// Gives an opened decoder set up from the stream's parameters, or null when any step fails. Used
// for the picture by open() and for the sound by read_sound().
Codec_Ptr open_decoder(const AVStream* stream) {
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  if (!codec) return nullptr;
  Codec_Ptr c(avcodec_alloc_context3(codec));
  if (!c || avcodec_parameters_to_context(c.get(), stream->codecpar) < 0) return nullptr;
  // Keeps decoding on the calling thread; it has to be set before avcodec_open2.
  c->thread_count = 1;
  if (avcodec_open2(c.get(), codec, nullptr) < 0) return nullptr;
  return c;
}

}  // namespace

// Only looks the parts up in the linked FFmpeg; no file or decoder is opened.
bool video_decoder_available() {
  return avcodec_find_decoder(SHIPPED_VIDEO) && avcodec_find_decoder(AV_CODEC_ID_PCM_S16LE) &&
         av_find_input_format("avi");
}

// The state of one open video. The class declares it in its public part because read_sound(), a
// free function, fills in the sound fields.
struct Video_Window::Impl {
  Format_Ptr format;
  Codec_Ptr decoder;
  // Both are allocated together with the Impl; open() tests them for null before the first decode.
  Packet_Ptr packet{av_packet_alloc()};
  Frame_Ptr frame{av_frame_alloc()};
  Scaler_Ptr scaler;
  // Index into format->streams, -1 until open() has found a picture stream.
  int stream = -1;
  std::int32_t width = 0, height = 0;
  double fps = 0;
  // For information only: playing ends when the decoder runs out, not at this count.
  std::int64_t declared = 0;
  bool own_palette = false;
  Palette_Entries palette{};
  // Used only while have_target is set; `nearest` is derived from it and must be cleared whenever
  // it changes.
  Palette_Entries target{};
  bool have_target = false;
  std::vector<std::uint8_t> nearest;  // 15-bit colour -> target index, built on first use
  std::vector<std::uint8_t> rgb;      // a true-colour frame before matching
  // Sized once in open() to width * height; take_frame() overwrites it in place.
  std::vector<std::uint8_t> pixels;
  std::int64_t frame_number = -1;
  // Set when the demuxer has run out and the decoder was told to drain. Only a seek with a decoder
  // flush, as in play(), makes it false again.
  bool input_done = false;
  Video_Mode mode = Video_Mode::stopped;
  Millis started = 0, paused_at = 0, paused_total = 0;
  std::string error;
  // The whole sound track as 16-bit interleaved samples, and its buffer while playing.
  std::vector<std::uint8_t> sound;
  Wave_Format sound_format{};
  std::unique_ptr<Sound_Buffer> sound_buffer;

  bool receive(bool* ok);
  bool decode_next();
  bool take_frame();
  // Keeps the first reason, so a later failure that follows from it does not hide it.
  void fail(const char* why) {
    if (error.empty()) error = why;
    mode = Video_Mode::stopped;
    if (sound_buffer) sound_buffer->stop();
  }
  // Playing time without the pauses. Started at 1000, paused at 3000 and resumed at 5000,
  // paused_total is 2000, so at 6000 this gives 3000. During a pause the clock is taken as
  // paused_at, so the value stands still.
  Millis elapsed() const {
    const Millis now = mode == Video_Mode::paused ? paused_at : time_ms();
    return now - started - paused_total;
  }
  std::uint8_t match(std::uint8_t r, std::uint8_t g, std::uint8_t b);
};

namespace {

// Decodes the track into v.sound through a second demuxer of its own, so reading to the end of the
// file does not move the place from which v.format feeds the picture.
bool read_sound(const std::string& native, int index, Video_Window::Impl& v) {
  std::string ignored;
  Format_Ptr f = open_avi(native, &ignored);
  if (!f) return false;
  const AVStream* s = f->streams[index];
  Codec_Ptr c = open_decoder(s);
  if (!c) return false;
  // Mono stays mono; anything wider is mixed down to stereo, so 6 channels become 2. The source's
  // own count is checked two lines below.
  const int channels = std::clamp(c->ch_layout.nb_channels, 1, 2);
  const int rate = c->sample_rate;
  if (rate < 4000 || rate > 48000 || c->ch_layout.nb_channels < 1 || c->ch_layout.nb_channels > 8) return false;
  AVChannelLayout out_layout;
  av_channel_layout_default(&out_layout, channels);
  // The rate is the same on both sides: the resampler only changes the sample format (8-bit to
  // 16-bit) and the number of channels.
  SwrContext* raw = nullptr;
  if (swr_alloc_set_opts2(&raw, &out_layout, AV_SAMPLE_FMT_S16, rate, &c->ch_layout, c->sample_fmt, rate, 0,
                          nullptr) < 0 ||
      swr_init(raw) < 0) {
    // Reached with a null context, which swr_free accepts, or with one that was allocated but
    // would not initialise.
    swr_free(&raw);
    return false;
  }
  std::unique_ptr<SwrContext, void (*)(SwrContext*)> swr(raw, [](SwrContext* p) { swr_free(&p); });
  // In bytes: 600 s of 22050 Hz mono is 600 * 22050 * 1 * 2 = 26460000. The largest case, 48000 Hz
  // stereo, is 115200000, which still fits the 32-bit size that play() gives the sound buffer.
  const std::size_t limit = std::size_t(MAX_SOUND_SECONDS) * std::size_t(rate) * std::size_t(channels) * 2;
  Packet_Ptr pkt(av_packet_alloc());
  Frame_Ptr frame(av_frame_alloc());
  auto drain = [&]() {
    while (avcodec_receive_frame(c.get(), frame.get()) == 0) {
      // This is an upper bound, so the vector is grown by it first and cut back to what was really
      // converted.
      const int out_samples = swr_get_out_samples(swr.get(), frame->nb_samples);
      if (out_samples <= 0) continue;
      const std::size_t at = v.sound.size();
      if (at >= limit) return;
      v.sound.resize(at + std::size_t(out_samples) * std::size_t(channels) * 2);
      std::uint8_t* out = v.sound.data() + at;
      const int got = swr_convert(swr.get(), &out, out_samples, const_cast<const std::uint8_t**>(frame->extended_data),
                                  frame->nb_samples);
      // A failed conversion gives a negative count, taken as 0: the frame adds nothing and the
      // track goes on.
      v.sound.resize(at + std::size_t(std::max(got, 0)) * std::size_t(channels) * 2);
    }
  };
  while (av_read_frame(f.get(), pkt.get()) >= 0) {
    if (pkt->stream_index == index) {
      if (avcodec_send_packet(c.get(), pkt.get()) == 0) drain();
    }
    av_packet_unref(pkt.get());
    if (v.sound.size() >= limit) break;
  }
  // A null packet makes the decoder give up the frames it still holds.
  avcodec_send_packet(c.get(), nullptr);
  drain();
  // Whole sample frames only, and within the limit.
  v.sound.resize(std::min(v.sound.size(), limit) / std::size_t(channels * 2) * std::size_t(channels * 2));
  // Describes the converted samples, not the file's: for 22050 Hz stereo a block is 4 bytes and a
  // second is 88200.
  v.sound_format.format_tag = WAVE_FORMAT_PCM;
  v.sound_format.channels = std::uint16_t(channels);
  v.sound_format.samples_per_sec = std::uint32_t(rate);
  v.sound_format.bits_per_sample = 16;
  v.sound_format.block_align = std::uint16_t(channels * 2);
  v.sound_format.avg_bytes_per_sec = std::uint32_t(rate) * std::uint32_t(channels * 2);
  return true;
}

}  // namespace

// Finds the nearest target colour through a table with one entry for each 15-bit colour, so the
// search over 256 entries is done once per table entry and not once per pixel.
std::uint8_t Video_Window::Impl::match(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  if (nearest.empty()) {
    nearest.resize(32768);
    for (int c = 0; c < 32768; ++c) {
      // Spreads 5 bits over 0 to 255: 31 gives 255 and 16 gives 4080 / 31 = 131.
      const int cr = ((c >> 10) & 31) * 255 / 31, cg = ((c >> 5) & 31) * 255 / 31, cb = (c & 31) * 255 / 31;
      int best = 0, best_d = 1 << 30;
      for (int i = 0; i < 256; ++i) {
        const int dr = cr - target[std::size_t(i)].red, dg = cg - target[std::size_t(i)].green,
                  db = cb - target[std::size_t(i)].blue;
        const int d = dr * dr + dg * dg + db * db;
        // The strict comparison keeps the lowest index when palette entries are equal or equally
        // far. The starting value is above the largest distance, 3 * 255 * 255 = 195075.
        if (d < best_d) best_d = d, best = i;
      }
      nearest[std::size_t(c)] = std::uint8_t(best);
    }
  }
  // For red 200, green 100, blue 50 the 5-bit parts are 25, 12 and 6, and the index is 25600 + 384
  // + 6 = 25990.
  return nearest[std::size_t(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3))];
}

// A decoded frame into pixels: its own palette, or matched to the target one.
bool Video_Window::Impl::take_frame() {
  // The buffers are sized from the declared size, so a frame of another size must be turned away
  // before anything is copied.
  if (frame->width != width || frame->height != height) {
    fail("a frame differs from the size the file declares");
    return false;
  }
  if (frame->format == AV_PIX_FMT_PAL8) {
    // For PAL8 the second plane holds 256 colours as native 32-bit values with alpha on top:
    // 0xFF102030 is red 16, green 32, blue 48.
    const auto* pal = reinterpret_cast<const std::uint32_t*>(frame->data[1]);
    for (std::size_t i = 0; i < 256; ++i) {
      const std::uint32_t argb = pal[i];
      palette[i] = Palette_Entry{std::uint8_t(argb >> 16), std::uint8_t(argb >> 8), std::uint8_t(argb), 0};
    }
    own_palette = true;
    // Without a target the indices are kept as they are. They are copied by rows because a
    // decoder's row may be longer than the width.
    if (!have_target) {
      for (std::int32_t y = 0; y < height; ++y)
        std::memcpy(pixels.data() + std::size_t(y) * std::size_t(width), frame->data[0] + std::ptrdiff_t(y) * frame->linesize[0],
                    std::size_t(width));
      return true;
    }
  }
  // Anything else (or an 8-bit frame shown in another palette) goes through 24-bit colour.
  scaler.reset(sws_getCachedContext(scaler.release(), width, height, AVPixelFormat(frame->format), width, height,
                                    AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr, nullptr));
  // The old context was released to sws_getCachedContext, which either reuses or frees it, so a
  // null result leaves nothing behind.
  if (!scaler) {
    fail("a frame's pixel format cannot be shown");
    return false;
  }
  rgb.resize(std::size_t(width) * std::size_t(height) * 3);
  std::uint8_t* dst[4] = {rgb.data(), nullptr, nullptr, nullptr};
  int dst_stride[4] = {width * 3, 0, 0, 0};
  sws_scale(scaler.get(), frame->data, frame->linesize, 0, height, dst, dst_stride);
  if (!have_target) {
    // No palette to match to yet: the first 256 colours of a grey ramp.
    for (std::size_t i = 0; i < 256; ++i) target[i] = Palette_Entry{std::uint8_t(i), std::uint8_t(i), std::uint8_t(i), 0};
    // Never cleared afterwards, so later 8-bit frames are matched to the target as well.
    have_target = true;
    nearest.clear();
  }
  for (std::size_t i = 0, n = std::size_t(width) * std::size_t(height); i < n; ++i)
    pixels[i] = match(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
  return true;
}

// One decoded frame waiting in the decoder; *ok false on a decoding error.
bool Video_Window::Impl::receive(bool* ok) {
  const int r = avcodec_receive_frame(decoder.get(), frame.get());
  *ok = r == 0 || r == AVERROR(EAGAIN) || r == AVERROR_EOF;
  // False with *ok true means either that more input is needed or that the decoder is drained;
  // decode_next() tells the two apart by input_done.
  return r == 0;
}

// The next frame into `frame`; false at the end or on an error (then fail() has run).
bool Video_Window::Impl::decode_next() {
  bool ok = true;
  for (;;) {
    // The decoder is asked before it is fed, because one packet need not give exactly one frame.
    if (receive(&ok)) return true;
    if (!ok) {
      fail("a frame cannot be decoded");
      return false;
    }
    if (input_done) return false;
    const int r = av_read_frame(format.get(), packet.get());
    // Any failure to read, not only the end of the file, counts as the end of the input. The loop
    // then goes round again to collect what the decoder still holds.
    if (r < 0) {
      input_done = true;
      avcodec_send_packet(decoder.get(), nullptr);
      continue;
    }
    if (packet->stream_index == stream) {
      const int s = avcodec_send_packet(decoder.get(), packet.get());
      // Released before the result is looked at, so the error path does not keep the packet.
      av_packet_unref(packet.get());
      if (s < 0 && s != AVERROR(EAGAIN)) {
        fail("a frame cannot be decoded");
        return false;
      }
    } else {
      // Sound packets are dropped here; read_sound() has its own pass over the file.
      av_packet_unref(packet.get());
    }
  }
}

std::unique_ptr<Video_Window> Video_Window::open(std::string_view path, std::string* error) {
  quiet_library();
  std::string ignored;
  if (!error) error = &ignored;
  error->clear();
  const std::string native = map_path(path);
  if (native.empty() || !file_exists(path)) {
    *error = "no such file";
    return nullptr;
  }
  auto v = std::make_unique<Impl>();
  v->format = open_avi(native, error);
  if (!v->format) return nullptr;
  int audio = -1;
  for (unsigned i = 0; i < v->format->nb_streams; ++i) {
    const AVCodecParameters* p = v->format->streams[i]->codecpar;
    // The first stream of each kind is used; further ones are ignored.
    if (p->codec_type == AVMEDIA_TYPE_VIDEO && v->stream < 0) v->stream = int(i);
    if (p->codec_type == AVMEDIA_TYPE_AUDIO && audio < 0) audio = int(i);
  }
  if (v->stream < 0) {
    *error = "it has no picture";
    return nullptr;
  }
  const AVStream* vs = v->format->streams[v->stream];
  if (vs->codecpar->codec_id != SHIPPED_VIDEO) {
    *error = "its picture is in a codec this game does not ship";
    return nullptr;
  }
  if (audio >= 0 && !shipped_audio(v->format->streams[audio]->codecpar->codec_id)) {
    *error = "its sound is in a codec this game does not ship";
    return nullptr;
  }
  v->width = vs->codecpar->width;
  v->height = vs->codecpar->height;
  if (v->width < 1 || v->height < 1 || v->width > MAX_WIDTH || v->height > MAX_HEIGHT) {
    *error = "its picture size is out of range";
    return nullptr;
  }
  // The average rate is preferred; the stream's base rate stands in when the file gives none.
  AVRational rate = vs->avg_frame_rate.num > 0 && vs->avg_frame_rate.den > 0 ? vs->avg_frame_rate : vs->r_frame_rate;
  v->fps = rate.den > 0 ? av_q2d(rate) : 0;
  if (!(v->fps >= MIN_FPS && v->fps <= MAX_FPS)) {
    *error = "its frame rate is out of range";
    return nullptr;
  }
  v->declared = vs->nb_frames;
  v->decoder = open_decoder(vs);
  if (!v->decoder || !v->packet || !v->frame) {
    *error = "its picture cannot be decoded";
    return nullptr;
  }
  // Must come before take_frame(), which writes into it without resizing.
  v->pixels.assign(std::size_t(v->width) * std::size_t(v->height), 0);
  // The first frame now: it carries the palette, and a file that cannot give one is refused.
  if (!v->decode_next() || !v->take_frame()) {
    *error = v->error.empty() ? "it has no frame" : v->error;
    return nullptr;
  }
  v->frame_number = 0;
  if (audio >= 0 && !read_sound(native, audio, *v)) {
    *error = "its sound cannot be decoded";
    return nullptr;
  }
  // The constructor is private, so std::make_unique could not call it.
  return std::unique_ptr<Video_Window>(new Video_Window(std::move(v)));
}

Video_Window::Video_Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because the header sees Impl only as an incomplete type, which unique_ptr cannot
// destroy.
Video_Window::~Video_Window() = default;

std::int32_t Video_Window::width() const { return impl_->width; }
std::int32_t Video_Window::height() const { return impl_->height; }
double Video_Window::frame_rate() const { return impl_->fps; }
std::int64_t Video_Window::declared_frames() const { return impl_->declared; }
bool Video_Window::has_palette() const { return impl_->own_palette; }
const Palette_Entries& Video_Window::palette() const { return impl_->palette; }
// Takes effect with the next frame that is taken; pixels() keeps its present indices until then.
// The table is cleared because it holds indices into the old palette.
void Video_Window::set_target_palette(const Palette_Entries& palette) {
  impl_->target = palette;
  impl_->have_target = true;
  impl_->nearest.clear();
}
Video_Mode Video_Window::mode() const { return impl_->mode; }
const char* Video_Window::mode_text() const {
  switch (impl_->mode) {
    case Video_Mode::playing: return "playing";
    case Video_Mode::paused: return "paused";
    case Video_Mode::stopped: break;
  }
  return "stopped";
}
const std::vector<std::uint8_t>& Video_Window::pixels() const { return impl_->pixels; }
std::int64_t Video_Window::frame_number() const { return impl_->frame_number; }
const std::string& Video_Window::error() const { return impl_->error; }

void Video_Window::play(Sound_Device* sound) {
  Impl& v = *impl_;
  // After open() frame 0 is already in `pixels`, so the first play() needs no seek. A drained
  // decoder does, even when it still stands at frame 0.
  if (v.frame_number != 0 || v.input_done) {
    // Back to the start: the decoder forgets what it holds.
    if (av_seek_frame(v.format.get(), v.stream, 0, AVSEEK_FLAG_BACKWARD) < 0) {
      v.fail("the video cannot go back to its start");
      return;
    }
    // The flush also ends the decoder's draining state, so input_done has to be reset with it.
    avcodec_flush_buffers(v.decoder.get());
    v.input_done = false;
    if (!v.decode_next() || !v.take_frame()) return;
    v.frame_number = 0;
  }
  // Taken after the seek and the decode, so their time does not count as playing time.
  v.started = time_ms();
  v.paused_total = 0;
  v.mode = Video_Mode::playing;
  v.sound_buffer.reset();
  if (sound && !v.sound.empty()) {
    Sound_Buffer_Desc desc;
    desc.flags = SOUND_BUFFER_CTRL_VOLUME;
    desc.bytes = std::uint32_t(v.sound.size());
    desc.format = v.sound_format;
    v.sound_buffer = sound->create_buffer(desc);
    std::uint8_t *a = nullptr, *b = nullptr;
    std::uint32_t na = 0, nb = 0;
    if (v.sound_buffer && v.sound_buffer->lock(0, 0, &a, &na, &b, &nb, true) == AUDIO_OK) {
      // The smaller of the two sizes keeps the copy inside both the locked part and the track.
      std::memcpy(a, v.sound.data(), std::min<std::size_t>(na, v.sound.size()));
      v.sound_buffer->unlock(a, na, b, nb);
      v.sound_buffer->play(false);
    } else {
      v.sound_buffer.reset();  // silent, the picture still plays
    }
  }
}

void Video_Window::pause() {
  Impl& v = *impl_;
  // A second pause() must not move paused_at, or the time between the two would count as played.
  if (v.mode != Video_Mode::playing) return;
  v.paused_at = time_ms();
  v.mode = Video_Mode::paused;
  if (v.sound_buffer) v.sound_buffer->stop();
}

void Video_Window::resume() {
  Impl& v = *impl_;
  if (v.mode != Video_Mode::paused) return;
  v.paused_total += time_ms() - v.paused_at;
  v.mode = Video_Mode::playing;
  if (v.sound_buffer) v.sound_buffer->play(false);
}

// The picture and frame number stay as they are; going back to the start is left to the next
// play().
void Video_Window::stop() {
  Impl& v = *impl_;
  v.mode = Video_Mode::stopped;
  if (v.sound_buffer) v.sound_buffer->stop();
}

bool Video_Window::advance() {
  Impl& v = *impl_;
  if (v.mode != Video_Mode::playing) return false;
  // At 15 frames a second, 2500 ms gives 37.5, so frame 37 is due.
  const auto due = std::int64_t(std::floor(double(v.elapsed()) * v.fps / 1000.0));
  bool decoded = false;
  // Frames in between are decoded too, since a later one may build on them. When 100 frames late,
  // one call decodes 30 and the following calls go on from there.
  for (int n = 0; v.frame_number < due && n < MAX_DECODES_PER_ADVANCE; ++n) {
    if (!v.decode_next()) {
      // The end: the last frame stays on show until its own time is over.
      if (v.error.empty() && double(v.elapsed()) * v.fps / 1000.0 < double(v.frame_number + 1)) break;
      // Reached at the end and after an error. If the last frame is number 9 at 10 frames a
      // second, this happens at 1000 ms, when frame 10 falls due and there is none.
      v.mode = Video_Mode::stopped;
      if (v.sound_buffer) v.sound_buffer->stop();
      break;
    }
    ++v.frame_number;
    decoded = true;
  }
  if (!decoded) return false;
  return v.take_frame();
}

}  // namespace platform
