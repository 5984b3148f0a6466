// The video window: an AVI file of the codecs this game ships (Zip Motion Blocks video, PCM
// sound) opened by name through the path mapping, played by the clock and handed to the
// game a frame at a time as 8-bit pixels, in the video's own palette or matched to a palette
// the caller gives. Its sound plays as one buffer of the sound device. On the null backend it
// plays by the test clock like anything else; the caller decides where the frames go.
//
// A video file is outside input: a file that is missing, cut, damaged, of another container
// or codec, or whose frames differ from the sizes it declares is refused at open or stops
// the video (mode "stopped") with the reason in error(); none of them crashes or stalls.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display.h"

namespace platform {

class Sound_Device;

// True when our decoder can open the codecs our videos use.
bool video_decoder_available();

enum class Video_Mode { playing, paused, stopped };

class Video_Window {
 public:
  // Null when the file cannot be played, with the reason in *error.
  static std::unique_ptr<Video_Window> open(std::string_view path, std::string* error);
  ~Video_Window();
  Video_Window(const Video_Window&) = delete;
  Video_Window& operator=(const Video_Window&) = delete;

  std::int32_t width() const;
  std::int32_t height() const;
  // Frames per second as the file gives them, and the frame count it declares (0: unknown).
  double frame_rate() const;
  std::int64_t declared_frames() const;
  // 8-bit videos carry a palette; true-colour ones are matched to the target palette.
  bool has_palette() const;
  const Palette_Entries& palette() const;
  void set_target_palette(const Palette_Entries& palette);

  Video_Mode mode() const;
  // "playing", "paused" or "stopped", as the mode query answers.
  const char* mode_text() const;
  // Starts from the first frame; the sound goes to `sound` when there is one.
  void play(Sound_Device* sound);
  void pause();
  void resume();
  void stop();

  // Decodes up to the frame due now; true when the picture changed. At the end, or on a
  // damaged frame, the video stops (error() tells the second case).
  bool advance();
  // The picture: width() x height() palette indices, rows packed.
  const std::vector<std::uint8_t>& pixels() const;
  // The number of the frame in pixels(), from 0; -1 before the first.
  std::int64_t frame_number() const;
  const std::string& error() const;

  struct Impl;

 private:
  explicit Video_Window(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
