// The MPEG audio decoder over mpg123 in feed mode, fixed to 16-bit signed output.
#include "platform/mp3.h"

#include <mpg123.h>

#include <cstring>
#include <mutex>

namespace platform {

// Decodes MPEG audio from memory through one mpg123 handle. Input is queued by feed, and
// decode_frame takes out one frame per call and notes the format that output reports. A caller
// feeds more whenever decode_frame returns MP3_NEED_MORE. Resetting closes the handle and opens a
// new one, so queued input and the known format are lost.
struct Mp3_Decoder::Impl {
  mpg123_handle* handle = nullptr;
  Mp3_Output format;
  bool have_format = false;

  bool open() {
    int err = MPG123_OK;
    handle = mpg123_new(nullptr, &err);
    if (!handle) return false;
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    // Clears the accepted formats first, so that the loop leaves only signed 16-bit output, at
    // each rate the library supports. The fixed 2 bytes per sample in decode_frame rest on this.
    mpg123_format_none(handle);
    const long* rates = nullptr;
    std::size_t count = 0;
    mpg123_rates(&rates, &count);
    for (std::size_t i = 0; i < count; ++i) {
      mpg123_format(handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    }
    return mpg123_open_feed(handle) == MPG123_OK;
  }
  void close() {
    if (handle) {
      mpg123_close(handle);
      mpg123_delete(handle);
      handle = nullptr;
    }
    have_format = false;
  }
};

Mp3_Decoder::Mp3_Decoder() : impl_(std::make_unique<Impl>()) {}

Mp3_Decoder::~Mp3_Decoder() { impl_->close(); }

std::unique_ptr<Mp3_Decoder> Mp3_Decoder::create() {
#if MPG123_API_VERSION < 46
  // Older library versions must be initialised once per process before the first handle is made.
  static std::once_flag once;
  std::call_once(once, [] { mpg123_init(); });
#endif
  std::unique_ptr<Mp3_Decoder> d(new Mp3_Decoder());
  if (!d->impl_->open()) return nullptr;
  return d;
}

bool Mp3_Decoder::feed(const std::uint8_t* data, std::size_t size) {
  if (!impl_->handle) return false;
  if (size == 0) return true;
  return mpg123_feed(impl_->handle, data, size) == MPG123_OK;
}

int Mp3_Decoder::decode_frame(std::uint8_t* out, std::size_t capacity, std::size_t* written) {
  if (written) *written = 0;
  if (!impl_->handle || !out || !written) return MP3_ERROR;
  // Passes that yield no audio, such as news of a format, go round again. After 64 of them the
  // call gives up with an error instead of looping on.
  for (int guard = 0; guard < 64; ++guard) {
    off_t num = 0;
    unsigned char* audio = nullptr;
    std::size_t bytes = 0;
    const int r = mpg123_decode_frame(impl_->handle, &num, &audio, &bytes);
    if (r == MPG123_NEW_FORMAT) {
      long rate = 0;
      int channels = 0, encoding = 0;
      mpg123_getformat(impl_->handle, &rate, &channels, &encoding);
      impl_->format.rate = static_cast<std::uint32_t>(rate);
      impl_->format.channels = static_cast<std::uint16_t>(channels);
      impl_->format.bytes_per_sample = 2;
      const int spf = mpg123_spf(impl_->handle);
      // spf counts samples per channel: 1152 samples in stereo make 1152 * 2 * 2 = 4608 bytes.
      impl_->format.frame_bytes = spf > 0 ? static_cast<std::uint32_t>(spf * channels * 2) : 0;
      impl_->have_format = true;
      if (bytes == 0) continue;
    } else if (r == MPG123_NEED_MORE || r == MPG123_DONE) {
      // Audio that arrives together with this status is still delivered below.
      if (bytes == 0) return MP3_NEED_MORE;
    } else if (r != MPG123_OK) {
      return MP3_ERROR;
    }
    if (bytes == 0) continue;
    // The frame has already left the decoder here, so a retry with more space does not bring it
    // back. A buffer of MP3_MAX_FRAME_BYTES avoids this.
    if (bytes > capacity) return MP3_ERROR;
    // The audio lies in the library's own buffer, which later calls reuse, so it is copied out.
    std::memcpy(out, audio, bytes);
    *written = bytes;
    return MP3_FRAME;
  }
  return MP3_ERROR;
}

bool Mp3_Decoder::output(Mp3_Output* out) const {
  if (!impl_->have_format || !out) return false;
  *out = impl_->format;
  return true;
}

bool Mp3_Decoder::reset() {
  impl_->close();
  return impl_->open();
}

}  // namespace platform
