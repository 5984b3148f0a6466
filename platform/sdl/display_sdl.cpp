// Shows the 8-bit primary surface in an SDL window: indices are turned into RGB through the
// palette into a streaming texture that the renderer scales from the logical size.
#include <SDL.h>

#include <vector>

#include "platform/display_backend.h"
#include "platform/sdl/display_sdl_window.h"

namespace platform::display_backend {

namespace {

class Sdl_Presenter : public Presenter {
 public:
  explicit Sdl_Presenter(SDL_Window* window) : window_(window) {
    renderer_ = SDL_GetRenderer(window_);
    if (!renderer_) {
      renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
      if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
      owns_renderer_ = renderer_ != nullptr;
    }
  }
  ~Sdl_Presenter() override {
    if (hook_) remove_pump_hook(hook_);
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_ && owns_renderer_) SDL_DestroyRenderer(renderer_);
  }
  bool ok() const { return renderer_ != nullptr; }

  // Writes to the primary come in bursts (the pointer's save-behind blits, a palette fade):
  // a frame shown less than a few milliseconds after the last one waits for the next look at
  // the message queue, so a burst costs one upload and the last frame always reaches the
  // screen.
  void show(const Presented_Frame& frame) override {
    pending_ = &frame;
    const Uint32 now = SDL_GetTicks();
    if (static_cast<Sint32>(now - last_) >= MIN_INTERVAL_MS) {
      upload();
      return;
    }
    if (!hook_) hook_ = add_pump_hook([this] {
      if (pending_) upload();
    });
  }

  void upload() {
    const Presented_Frame& frame = *pending_;
    pending_ = nullptr;
    last_ = SDL_GetTicks();
    if (!renderer_ || frame.width <= 0 || frame.height <= 0) return;
    if (!texture_ || tex_w_ != frame.width || tex_h_ != frame.height) {
      if (texture_) SDL_DestroyTexture(texture_);
      texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                   frame.width, frame.height);
      tex_w_ = frame.width;
      tex_h_ = frame.height;
      SDL_RenderSetLogicalSize(renderer_, frame.width, frame.height);
    }
    if (!texture_) return;
    std::uint32_t lut[256];
    for (int i = 0; i < 256; ++i) {
      const Palette_Entry& e = frame.palette[i];
      lut[i] = 0xFF000000u | (std::uint32_t{e.red} << 16) | (std::uint32_t{e.green} << 8) | e.blue;
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
    for (int y = 0; y < frame.height; ++y) {
      auto* out = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) + y * pitch);
      const std::uint8_t* in = frame.indices.data() + static_cast<std::size_t>(y) * frame.width;
      for (int x = 0; x < frame.width; ++x) out[x] = lut[in[x]];
    }
    SDL_UnlockTexture(texture_);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
  }

  void set_full_screen(bool on, std::int32_t width, std::int32_t height) override {
    // The window layer keeps a full-screen window scaled to the desktop; only the picture's
    // logical size follows the mode.
    if (on && renderer_) SDL_RenderSetLogicalSize(renderer_, width, height);
  }

 private:
  SDL_Window* window_;
  SDL_Renderer* renderer_ = nullptr;
  bool owns_renderer_ = false;
  SDL_Texture* texture_ = nullptr;
  int tex_w_ = 0, tex_h_ = 0;
  static constexpr Sint32 MIN_INTERVAL_MS = 8;
  const Presented_Frame* pending_ = nullptr;  // the display's own frame record, which outlives us
  Uint32 last_ = 0;
  int hook_ = 0;
};

}  // namespace

std::unique_ptr<Presenter> make_sdl_presenter(Display_Window window) {
  SDL_Window* w = sdl_display_window(window);
  if (!w) return nullptr;
  auto p = std::make_unique<Sdl_Presenter>(w);
  if (!p->ok()) return nullptr;
  return p;
}

bool sdl_desktop_mode(Display_Mode& out) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
  SDL_DisplayMode m;
  if (SDL_GetDesktopDisplayMode(0, &m) != 0) return false;
  out = Display_Mode{m.w, m.h, 8};
  return true;
}

}  // namespace platform::display_backend
