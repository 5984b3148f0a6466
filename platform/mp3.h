// The MPEG audio decoder: fed with the bytes of an ".mp3" file in blocks of any size, it
// gives whole decoded frames of 16-bit signed little-endian PCM, one at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {

enum Mp3_Result : int {
  MP3_FRAME = 1,       // one frame decoded
  MP3_NEED_MORE = 0,   // feed more input (or the input is exhausted)
  MP3_ERROR = -1,      // undecodable input or a frame larger than the caller's space
};

struct Mp3_Output {
  std::uint32_t rate = 0;
  std::uint16_t channels = 0;
  std::uint16_t bytes_per_sample = 0;  // always 2
  std::uint32_t frame_bytes = 0;       // bytes of a whole decoded frame
};

// Largest decoded frame: 1152 samples of 2 channels of 2 bytes.
constexpr std::size_t MP3_MAX_FRAME_BYTES = 4608;

class Mp3_Decoder {
 public:
  static std::unique_ptr<Mp3_Decoder> create();
  ~Mp3_Decoder();
  Mp3_Decoder(const Mp3_Decoder&) = delete;
  Mp3_Decoder& operator=(const Mp3_Decoder&) = delete;

  // Appends input; false on failure.
  bool feed(const std::uint8_t* data, std::size_t size);
  // Decodes the next frame into out; *written gets its size in bytes.
  int decode_frame(std::uint8_t* out, std::size_t capacity, std::size_t* written);
  // The output format once the first frame has been decoded; false before.
  bool output(Mp3_Output* out) const;
  // Forgets all input and state, as for a new file.
  bool reset();

 private:
  struct Impl;
  Mp3_Decoder();
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
