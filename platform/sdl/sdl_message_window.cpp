// The message box of our own: a plain window, the text wrapped to its width and drawn with
// the game's font files, the buttons in a row at the bottom.
#include "platform/sdl/sdl_message_window.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/codepage.h"
#include "platform/gdi.h"

namespace platform::detail {
namespace {

// Lays out, paints and runs a modal box, then hands back the index of the chosen button. The text
// is wrapped first because the number of lines sets the window's height; painting then goes
// through Canvas straight into the window's surface, without a renderer. Painting and hit testing
// work out button places from the same row origin and step, so a change to one must be made in the
// other. The event loop repaints as needed and ends as soon as an answer is set.
constexpr int WIDTH = 480, MARGIN = 20, BUTTON_W = 96, BUTTON_H = 28, BUTTON_GAP = 12;

// Borrows the surface for one painting pass and never frees it.
struct Canvas {
  SDL_Surface* surface;
  void fill(int x, int y, int w, int h, Uint8 r, Uint8 g, Uint8 b) {
    SDL_Rect rect{x, y, w, h};
    SDL_FillRect(surface, &rect, SDL_MapRGB(surface->format, r, g, b));
  }
  // The pen starts at x and moves by each glyph's advance. Bytes are read as unsigned, since code
  // page letters above 127 would be negative as plain char.
  void text(const Font& font, const std::string& s, int x, int baseline) {
    SDL_LockSurface(surface);
    const Uint32 ink = SDL_MapRGB(surface->format, 0, 0, 0);
    for (unsigned char ch : s) {
      const Font::Glyph& g = font.glyph(ch);
      for (int row = 0; row < g.rows; ++row)
        for (int col = 0; col < g.width; ++col) {
          // Glyph rows count down from g.top above the baseline: baseline 34 and top 12 put row 0
          // at y 22.
          const int px = x + g.left + col, py = baseline - g.top + row;
          // Pixels are written directly, without SDL's clipping, so each one outside the surface
          // has to be skipped here.
          if (!g.bits[std::size_t(row * g.width + col)] || px < 0 || py < 0 || px >= surface->w || py >= surface->h)
            continue;
          auto* p = static_cast<Uint8*>(surface->pixels) + py * surface->pitch + px * surface->format->BytesPerPixel;
          std::memcpy(p, &ink, surface->format->BytesPerPixel);
        }
      x += g.advance;
    }
    SDL_UnlockSurface(surface);
  }
};

// Lines no wider than the width, broken at blanks (and at the text's own line ends).
std::vector<std::string> wrap(const Font& font, const std::string& text, int width) {
  std::vector<std::string> lines;
  std::string line, word;
  // Adds the pending word to the line, or starts a new line with it when the joined text is too
  // wide. A word wider than the limit is not split: it gets a line to itself.
  auto flush_word = [&] {
    const std::string joined = line.empty() ? word : line + " " + word;
    if (!line.empty() && font.text_width(joined) > width) {
      lines.push_back(line);
      line = word;
    } else {
      line = joined;
    }
    word.clear();
  };
  // The added line end sends the last line out by the same path as the others. Runs of blanks
  // collapse to one, while an empty line inside the text is kept.
  for (char c : text + "\n") {
    if (c == ' ' || c == '\n') {
      if (!word.empty()) flush_word();
      if (c == '\n') {
        lines.push_back(line);
        line.clear();
      }
    } else {
      word += c;
    }
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

}  // namespace

int show_message_window(const std::string& text, const std::string& caption, const std::vector<std::string>& buttons,
                        int default_index) {
  Font_Spec spec;
  spec.height = 16;
  spec.face = "DejaVu Sans";
  const std::shared_ptr<Font> font = create_font(spec);
  if (!font || buttons.empty()) return -1;
  const int line_h = font->metrics().height + 2;
  const std::vector<std::string> lines = wrap(*font, text, WIDTH - 2 * MARGIN);
  // With 3 lines of 18 pixels: 20 + 54 + 20 + 28 + 20 = 142.
  const int height = MARGIN + int(lines.size()) * line_h + MARGIN + BUTTON_H + MARGIN;
  SDL_Window* window = SDL_CreateWindow(codepage_to_utf8(caption).c_str(), SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, WIDTH, height, SDL_WINDOW_SHOWN);
  if (!window) return -1;
  const int count = int(buttons.size());
  const int row_w = count * BUTTON_W + (count - 1) * BUTTON_GAP;
  // Two buttons make a row of 204 pixels, starting at x 138; the second stands at 246.
  const int row_x = (WIDTH - row_w) / 2, row_y = height - MARGIN - BUTTON_H;
  auto button_at = [&](int x, int y) {
    for (int i = 0; i < count; ++i) {
      const int bx = row_x + i * (BUTTON_W + BUTTON_GAP);
      if (x >= bx && x < bx + BUTTON_W && y >= row_y && y < row_y + BUTTON_H) return i;
    }
    return -1;
  };
  // The surface is asked for on each pass, as SDL may replace it when the window changes.
  auto draw = [&] {
    SDL_Surface* s = SDL_GetWindowSurface(window);
    if (!s) return;
    Canvas c{s};
    c.fill(0, 0, WIDTH, height, 236, 236, 236);
    for (std::size_t i = 0; i < lines.size(); ++i)
      c.text(*font, lines[i], MARGIN, MARGIN + int(i) * line_h + font->metrics().ascent);
    for (int i = 0; i < count; ++i) {
      const int bx = row_x + i * (BUTTON_W + BUTTON_GAP);
      const bool chosen = i == default_index;
      // The border is a dark box with a lighter one laid inside it, 2 pixels in for the default
      // button and 1 for the others.
      c.fill(bx, row_y, BUTTON_W, BUTTON_H, 90, 90, 90);
      c.fill(bx + (chosen ? 2 : 1), row_y + (chosen ? 2 : 1), BUTTON_W - (chosen ? 4 : 2),
             BUTTON_H - (chosen ? 4 : 2), 250, 250, 250);
      c.text(*font, buttons[std::size_t(i)], bx + (BUTTON_W - font->text_width(buttons[std::size_t(i)])) / 2,
             row_y + (BUTTON_H - font->metrics().height) / 2 + font->metrics().ascent);
    }
    SDL_UpdateWindowSurface(window);
  };
  draw();
  SDL_RaiseWindow(window);
  const Uint32 id = SDL_GetWindowID(window);
  // -2 means no answer yet, which keeps it apart from the -1 of a failure.
  int answer = -2;
  while (answer == -2) {
    SDL_Event ev;
    // Half a second without events repaints the box, so it recovers even when no expose event
    // comes.
    if (!SDL_WaitEventTimeout(&ev, 500)) {
      draw();
      continue;
    }
    if (ev.type == SDL_QUIT) answer = count - 1;
    if (ev.type == SDL_WINDOWEVENT && ev.window.windowID == id) {
      if (ev.window.event == SDL_WINDOWEVENT_CLOSE) answer = count - 1;
      if (ev.window.event == SDL_WINDOWEVENT_EXPOSED || ev.window.event == SDL_WINDOWEVENT_SHOWN) draw();
    }
    if (ev.type == SDL_KEYDOWN && ev.key.windowID == id) {
      if (ev.key.keysym.sym == SDLK_RETURN || ev.key.keysym.sym == SDLK_KP_ENTER || ev.key.keysym.sym == SDLK_SPACE)
        answer = default_index;
      if (ev.key.keysym.sym == SDLK_ESCAPE) answer = count - 1;
    }
    if (ev.type == SDL_MOUSEBUTTONUP && ev.button.windowID == id && ev.button.button == SDL_BUTTON_LEFT) {
      const int hit = button_at(ev.button.x, ev.button.y);
      if (hit >= 0) answer = hit;
    }
  }
  SDL_DestroyWindow(window);
  return answer;
}

}  // namespace platform::detail
