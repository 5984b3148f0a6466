// Colour tables, the shadow-table file, the tint blend and the timed fade.
#include "media/kvo_color_table.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "media/kvo_draw_area.h"
#include "platform/clock.h"
#include "platform/files.h"

using namespace platform;

// Makes remaps and moves palettes toward a tint. tint_palette does the arithmetic for one step;
// the tint-table constructor matches its result back to the untinted palette to get a remap, and
// fade_palette repeats it from a fixed base while the clock runs. In the text constructor, a
// number that cannot be read leaves itself and those after it at 0.
KVO_Color_Table::KVO_Color_Table(std::FILE* text, std::int32_t id_) : id(id_) {
  std::int32_t v[8] = {};
  if (text) {
    for (std::int32_t& x : v)
      if (std::fscanf(text, "%d", &x) != 1) break;
  }
  std::copy(v, v + 7, colors.begin());
  type = v[7];
}

KVO_Color_Table::KVO_Color_Table(KVO_Draw_Area* area, std::int32_t percent, const Palette_Entry* tint,
                                 const Palette_Entry* palette) {
  id = -1;
  type = -1;
  colors.fill(-1);
  extra.fill(-1);
  extra_bytes.fill(255);
  Palette_Entries base{};
  if (palette) std::copy(palette, palette + 256, base.begin());
  else if (area) area->get_palette(base.data());
  const Color_Ref t = tint ? rgb(tint->red, tint->green, tint->blue) : 0;
  Palette_Entries tinted{};
  tint_palette(base.data(), tinted.data(), t, percent, -1, -1);
  remap_.assign(256, 0);
  for (int i = 0; i < 256; ++i) {
    // A squared distance must be under 20000 to count; when no entry is that near, remap_[i] stays
    // 0.
    std::int32_t best = 20000;
    for (int j = 0; j < 256; ++j) {
      const std::int32_t dr = tinted[i].red - base[j].red, dg = tinted[i].green - base[j].green,
                         db = tinted[i].blue - base[j].blue;
      const std::int32_t d = dr * dr + dg * dg + db * db;
      // The strict comparison keeps the lowest index when several palette entries are equally
      // near.
      if (d < best) {
        best = d;
        remap_[i] = static_cast<std::uint8_t>(j);
      }
    }
  }
}

KVO_Color_Table::~KVO_Color_Table() = default;

std::int32_t KVO_Color_Table::get_type() { return type; }
std::int32_t KVO_Color_Table::get_id() { return id; }

bool read_shadow_table(const char* file_name, std::uint8_t* remap) {
  std::FILE* f = open_file(file_name, "rb");
  if (!f) return false;
  char line[32];
  for (int i = 0; i < 256 && std::fgets(line, 31, f); ++i) {
    // A line longer than the buffer continues on the next read; skip its rest.
    const std::size_t n = std::strlen(line);
    if (n && line[n - 1] != '\n') {
      int c;
      while ((c = std::fgetc(f)) != EOF && c != '\n') {
      }
    }
    // Values wrap to a byte, so 300 becomes 44; a line without a number gives 0.
    remap[i] = static_cast<std::uint8_t>(std::atoi(line) & 0xFF);
  }
  std::fclose(f);
  return true;
}

void tint_palette(const Palette_Entry* source, Palette_Entry* result, Color_Ref tint, std::int32_t percent,
                  std::int32_t keep1, std::int32_t keep2) {
  const std::int32_t tr = red_of(tint), tg = green_of(tint), tb = blue_of(tint);
  for (std::int32_t i = 0; i < 256; ++i) {
    const Palette_Entry& e = source[i];
    if (i == keep1 || i == keep2) {
      result[i] = e;
      continue;
    }
    std::int32_t c[3] = {e.red, e.green, e.blue};
    std::int32_t s[3] = {c[0], c[1], c[2]};
    std::sort(s, s + 3);
    const std::int32_t mx = s[2], mid = s[1], mn = s[0];
    // The brightness that scales the tint: the largest channel, raised a little by the other two.
    // Grey 128 gives 128 + 256 * 127 / 512 = 191; black gives 0 and so stays black under any tint.
    const std::int32_t h = mx + (mid + mn) * (255 - mx) / 512;
    auto blend = [&](std::int32_t v, std::int32_t t) {
      // For grey 128 and a tint channel of 255 at 50 percent: the target is 191, the result 128 +
      // 63 * 50 / 100 = 159.
      return static_cast<std::uint8_t>(v + (t * h / 255 - v) * percent / 100);
    };
    result[i] = Palette_Entry{blend(c[0], tr), blend(c[1], tg), blend(c[2], tb), e.flags};
  }
}

void fade_palette(KVO_Draw_Area* area, std::int32_t direction, Color_Ref tint, float duration,
                  const Palette_Entry* palette, std::int32_t keep1, std::int32_t keep2) {
  if (!area) return;
  Palette_Entries base{};
  if (palette) std::copy(palette, palette + 256, base.begin());
  else area->get_palette(base.data());
  const Millis start = time_ms();
  Palette_Entries tinted{};
  for (;;) {
    const float elapsed = static_cast<float>(time_since(start)) * 0.001f;
    const float t = direction == 1 ? elapsed : duration - elapsed;
    std::int32_t percent;
    bool last = false;
    // Written as a negation so that a zero, negative or NaN duration goes straight to the end
    // state and never reaches the division below.
    if (!(duration > 0.0f) || t > duration || t < 0.0f) {
      percent = direction == 1 ? 100 : 0;
      last = true;
    } else {
      percent = static_cast<std::int32_t>(100.0f * t * t / (duration * duration));
      if (direction == 1 && percent >= 100) percent = 100, last = true;
      // Truncation makes percent 0 once t falls below a tenth of the duration, so the way back
      // ends slightly early.
      if (direction != 1 && percent <= 0) percent = 0, last = true;
    }
    tint_palette(base.data(), tinted.data(), tint, percent, keep1, keep2);
    // set_palette overwrites entries 0 and 255 of the array it gets; base stays untouched, so
    // rounding does not build up from pass to pass.
    area->set_palette(tinted.data());
    if (last) break;
    // On the manual clock each pass counts as one millisecond, so the fade still ends.
    if (manual_clock_active()) advance_manual_time(1);
  }
}
