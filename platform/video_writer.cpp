// The video writer on FFmpeg's muxer and encoders.
#include "platform/video_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <cstring>

namespace platform {

// Writes an AVI file of ZMBV pictures and 16-bit PCM sound. create() sets up both encoders, their
// streams and the file, and writes the header; add_frame() encodes one picture with its stretch of
// sound; finish() flushes the encoders, then writes the trailer and closes the file. Encoded data
// reaches the muxer through drain(). Impl owns the FFmpeg objects as raw pointers and counts the
// timestamps; once `failed` is set, add_frame() refuses further pictures. The destructor only
// closes and frees, so without finish() the file has no trailer.
struct Video_Writer::Impl {
  AVFormatContext* out = nullptr;
  AVCodecContext* picture = nullptr;
  AVCodecContext* sound = nullptr;
  AVStream* picture_stream = nullptr;
  AVStream* sound_stream = nullptr;
  AVFrame* frame = nullptr;
  AVFrame* samples = nullptr;
  AVPacket* packet = nullptr;
  std::int32_t width = 0, height = 0;
  int channels = 0;
  // Timestamps in each encoder's own unit, 1/fps and 1/rate. At 15 fps and 22050 Hz, picture 1 and
  // sample 1470 are the same moment, so the caller keeps the two together by the amount of sound
  // it passes.
  std::int64_t next_frame = 0, next_sample = 0;
  bool header_written = false, failed = false, finished = false;

  // Must cope with a half-built Impl, since create() can return at any step; the FFmpeg free
  // functions used here accept null pointers.
  ~Impl() {
    av_frame_free(&frame);
    av_frame_free(&samples);
    av_packet_free(&packet);
    avcodec_free_context(&picture);
    avcodec_free_context(&sound);
    if (out) {
      // The file is closed first because avformat_free_context does not do it, and the handle is
      // reached through the context.
      if (out->pb) avio_closep(&out->pb);
      avformat_free_context(out);
    }
  }
  // Hands what the encoder has ready to the muxer; a null frame flushes.
  bool drain(AVCodecContext* c, AVStream* s, const AVFrame* f) {
    if (avcodec_send_frame(c, f) < 0) return false;
    for (;;) {
      const int r = avcodec_receive_packet(c, packet);
      // EAGAIN means the encoder wants another frame, EOF that a flush is complete; both end the
      // call well.
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
      if (r < 0) return false;
      // The muxer may choose another time base for the stream when the header is written, so the
      // encoder's units are converted.
      av_packet_rescale_ts(packet, c->time_base, s->time_base);
      packet->stream_index = s->index;
      // This call takes over the packet's data and leaves the packet blank, so it can be used
      // again without an unref.
      if (av_interleaved_write_frame(out, packet) < 0) return false;
    }
  }
};

std::unique_ptr<Video_Writer> Video_Writer::create(const std::string& path, std::int32_t width, std::int32_t height,
                                                   int fps, int rate, int channels, std::string* error) {
  auto v = std::make_unique<Impl>();
  // The null converts to an empty unique_ptr, and leaving create() destroys `v` with all it has
  // built so far. `error` must not be null.
  auto fail = [&](const char* why) {
    *error = why;
    return nullptr;
  };
  if (width < 1 || height < 1 || fps < 1 || rate < 8000 || channels < 1 || channels > 2) return fail("bad video shape");
  v->width = width;
  v->height = height;
  v->channels = channels;
  if (avformat_alloc_output_context2(&v->out, nullptr, "avi", path.c_str()) < 0 || !v->out) return fail("no AVI muxer");
  const AVCodec* zmbv = avcodec_find_encoder(AV_CODEC_ID_ZMBV);
  const AVCodec* pcm = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
  if (!zmbv || !pcm) return fail("no encoder for the picture or the sound");
  v->picture = avcodec_alloc_context3(zmbv);
  v->sound = avcodec_alloc_context3(pcm);
  v->frame = av_frame_alloc();
  v->samples = av_frame_alloc();
  v->packet = av_packet_alloc();
  if (!v->picture || !v->sound || !v->frame || !v->samples || !v->packet) return fail("out of memory");
  v->picture->width = width;
  v->picture->height = height;
  v->picture->pix_fmt = AV_PIX_FMT_PAL8;
  v->picture->time_base = AVRational{1, fps};
  v->picture->framerate = AVRational{fps, 1};
  // A key frame every second: a damaged stretch costs at most a second of picture.
  v->picture->gop_size = fps;
  v->sound->sample_fmt = AV_SAMPLE_FMT_S16;
  v->sound->sample_rate = rate;
  av_channel_layout_default(&v->sound->ch_layout, channels);
  v->sound->time_base = AVRational{1, rate};
  // The flags must be set before avcodec_open2, where the encoders prepare their headers.
  if (v->out->oformat->flags & AVFMT_GLOBALHEADER) {
    v->picture->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    v->sound->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  }
  if (avcodec_open2(v->picture, zmbv, nullptr) < 0 || avcodec_open2(v->sound, pcm, nullptr) < 0)
    return fail("the encoders refuse the video's shape");
  v->picture_stream = avformat_new_stream(v->out, nullptr);
  v->sound_stream = avformat_new_stream(v->out, nullptr);
  if (!v->picture_stream || !v->sound_stream) return fail("out of memory");
  // Copied after the encoders are open, so that what they fill in on opening reaches the streams
  // as well.
  avcodec_parameters_from_context(v->picture_stream->codecpar, v->picture);
  avcodec_parameters_from_context(v->sound_stream->codecpar, v->sound);
  v->picture_stream->time_base = v->picture->time_base;
  v->picture_stream->avg_frame_rate = v->picture->framerate;
  v->sound_stream->time_base = v->sound->time_base;
  if (avio_open(&v->out->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return fail("the file cannot be written");
  if (avformat_write_header(v->out, nullptr) < 0) return fail("the file's header cannot be written");
  v->header_written = true;
  v->frame->format = AV_PIX_FMT_PAL8;
  v->frame->width = width;
  v->frame->height = height;
  // Needs the format and size set just above; for PAL8 it also provides the palette plane that
  // add_frame() fills.
  if (av_frame_get_buffer(v->frame, 0) < 0) return fail("out of memory");
  return std::unique_ptr<Video_Writer>(new Video_Writer(std::move(v)));
}

Video_Writer::Video_Writer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Video_Writer::~Video_Writer() = default;

bool Video_Writer::add_frame(const std::vector<std::uint8_t>& pixels, const Palette_Entries& palette,
                             const std::vector<std::int16_t>& sound) {
  Impl& v = *impl_;
  // A picture of the wrong size is refused without setting `failed`, so the writer can go on with
  // the next one.
  if (v.failed || v.finished || pixels.size() != std::size_t(v.width) * std::size_t(v.height)) return false;
  // The encoder may still hold the last picture's buffer; in that case the frame gets a buffer of
  // its own before it is overwritten.
  if (av_frame_make_writable(v.frame) < 0) return v.failed = true, false;
  for (std::int32_t y = 0; y < v.height; ++y)
    std::memcpy(v.frame->data[0] + std::ptrdiff_t(y) * v.frame->linesize[0], pixels.data() + std::size_t(y) * std::size_t(v.width),
                std::size_t(v.width));
  // The reverse of what the video window reads: red 16, green 32, blue 48 become 0xFF102030, fully
  // opaque.
  auto* pal = reinterpret_cast<std::uint32_t*>(v.frame->data[1]);
  for (std::size_t i = 0; i < 256; ++i)
    pal[i] = 0xFF000000u | std::uint32_t(palette[i].red) << 16 | std::uint32_t(palette[i].green) << 8 | palette[i].blue;
  v.frame->pts = v.next_frame++;
  if (!v.drain(v.picture, v.picture_stream, v.frame)) return v.failed = true, false;
  // Samples per channel. A leftover that does not fill all channels is dropped: 5 values in stereo
  // give 2.
  const int count = int(sound.size()) / v.channels;
  if (count > 0) {
    // Clears every field along with the old buffer, so format, rate, layout and count are set
    // afresh each time.
    av_frame_unref(v.samples);
    v.samples->format = AV_SAMPLE_FMT_S16;
    v.samples->sample_rate = v.sound->sample_rate;
    av_channel_layout_copy(&v.samples->ch_layout, &v.sound->ch_layout);
    v.samples->nb_samples = count;
    if (av_frame_get_buffer(v.samples, 0) < 0) return v.failed = true, false;
    std::uint8_t* d = v.samples->data[0];
    for (std::size_t i = 0; i < std::size_t(count) * std::size_t(v.channels); ++i) {
      const auto s = std::uint16_t(sound[i]);
      // Low byte first whatever the machine's order: -2 is 0xFFFE and is stored as FE, FF.
      d[2 * i] = std::uint8_t(s & 0xFF);
      d[2 * i + 1] = std::uint8_t(s >> 8);
    }
    v.samples->pts = v.next_sample;
    v.next_sample += count;
    if (!v.drain(v.sound, v.sound_stream, v.samples)) return v.failed = true, false;
  }
  return true;
}

bool Video_Writer::finish() {
  Impl& v = *impl_;
  // A repeated call does nothing more and gives the same answer.
  if (v.finished) return !v.failed;
  v.finished = true;
  if (!v.failed && (!v.drain(v.picture, v.picture_stream, nullptr) || !v.drain(v.sound, v.sound_stream, nullptr)))
    v.failed = true;
  // Tried even after an encoding failure, but only if a header was written, as av_write_trailer
  // requires one.
  if (v.header_written && av_write_trailer(v.out) < 0) v.failed = true;
  // Closing here lets a failed last write show in the result. The pointer is nulled, so the
  // destructor does not close it again.
  if (v.out->pb && avio_closep(&v.out->pb) < 0) v.failed = true;
  return !v.failed;
}

}  // namespace platform
