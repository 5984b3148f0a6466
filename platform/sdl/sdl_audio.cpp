// SDL sound backend: an SDL audio device whose callback pulls 16-bit samples from the
// software mixer. Opening fails cleanly when the machine has no usable audio device; the
// game then runs silent.
#include <SDL.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "platform/audio_internal.h"

namespace platform {
namespace {

// The audio library prints its own errors on stderr while it looks for a card; without one
// that is a screenful before our one line. They are kept off stderr while the device opens.
class Quiet_Stderr {
 public:
  Quiet_Stderr() {
    std::fflush(stderr);
    saved_ = ::dup(2);
    const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null_fd >= 0) ::dup2(null_fd, 2);
    if (null_fd >= 0) ::close(null_fd);
  }
  ~Quiet_Stderr() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      ::dup2(saved_, 2);
      ::close(saved_);
    }
  }
  Quiet_Stderr(const Quiet_Stderr&) = delete;
  Quiet_Stderr& operator=(const Quiet_Stderr&) = delete;

 private:
  int saved_ = -1;
};

class Sdl_Audio_Backend final : public Audio_Backend {
 public:
  ~Sdl_Audio_Backend() override { close(); }

  bool open(std::shared_ptr<Mixer_State> mixer) override {
    mixer_ = std::move(mixer);
    if (!initialised_) {
      int failed = 0;
      {
        Quiet_Stderr quiet;
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // the program ends on SIGTERM itself
        failed = SDL_InitSubSystem(SDL_INIT_AUDIO);
      }
      if (failed != 0) {
        std::fprintf(stderr, "sound: no audio subsystem (%s); running silent\n", SDL_GetError());
        return false;
      }
      initialised_ = true;
    }
    return open_device(mixer_->output);
  }

  bool reformat(const Wave_Format& format) override {
    if (device_ && format.samples_per_sec == opened_.samples_per_sec &&
        format.channels == opened_.channels) {
      return true;
    }
    close_device();
    return open_device(format);
  }

  void close() override {
    close_device();
    if (initialised_) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      initialised_ = false;
    }
  }

 private:
  static void callback(void* user, Uint8* stream, int len) {
    auto* self = static_cast<Sdl_Audio_Backend*>(user);
    const int frame_bytes = 2 * self->opened_.channels;
    self->mixer_->mix(reinterpret_cast<std::int16_t*>(stream), len / frame_bytes);
  }

  bool open_device(const Wave_Format& format) {
    SDL_AudioSpec want{};
    SDL_AudioSpec have{};
    want.freq = static_cast<int>(format.samples_per_sec);
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(format.channels);
    want.samples = 1024;
    want.callback = &Sdl_Audio_Backend::callback;
    want.userdata = this;
    // SDL converts to whatever the card wants; the mixer keeps the format it was given.
    {
      Quiet_Stderr quiet;
      device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    }
    if (device_ == 0) {
      std::fprintf(stderr, "sound: no audio device (%s); running silent\n", SDL_GetError());
      return false;
    }
    opened_ = format;
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  void close_device() {
    if (device_) {
      SDL_CloseAudioDevice(device_);
      device_ = 0;
    }
  }

  std::shared_ptr<Mixer_State> mixer_;
  SDL_AudioDeviceID device_ = 0;
  Wave_Format opened_;
  bool initialised_ = false;
};

}  // namespace

std::unique_ptr<Audio_Backend> make_sdl_audio_backend() { return std::make_unique<Sdl_Audio_Backend>(); }

}  // namespace platform
