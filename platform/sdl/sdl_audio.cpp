// SDL sound backend: an SDL audio device whose callback pulls 16-bit samples from the
// software mixer. Opening fails cleanly when the machine has no usable audio device; the
// game then runs silent.
#include <SDL.h>

#include <cstdio>

#include "platform/audio_internal.h"

namespace platform {
namespace {

class Sdl_Audio_Backend final : public Audio_Backend {
 public:
  ~Sdl_Audio_Backend() override { close(); }

  bool open(std::shared_ptr<Mixer_State> mixer) override {
    mixer_ = std::move(mixer);
    if (!initialised_) {
      if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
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
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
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
