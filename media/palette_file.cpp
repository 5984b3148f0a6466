// Reading text palettes from files and archive resources; merging with the system palette.
#include "media/palette_file.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "media/palette_resource.h"
#include "platform/files.h"

using namespace platform;

namespace {
// Turns palette text into a palette object. The text comes from a file or an archive resource and
// is split at blanks; the third token is the colour count, and the triples after it become
// entries. A 256-colour table then has its ends overwritten, with black and white or with system
// colours. This flag is shared state read during parsing, so it must be set before a palette with
// static colours is read.
bool display_windowed = false;

std::vector<std::string_view> tokens(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
  while (i < text.size()) {
    while (i < text.size() && blank(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && !blank(text[i])) ++i;
    if (i > start) out.push_back(text.substr(start, i - start));
  }
  return out;
}

// Copies the token because strtol needs a terminating null, which a view lacks. Trailing text is
// ignored and a token without digits gives 0, so "12x" is 12 and "x" is 0.
std::int32_t number(std::string_view t) {
  const std::string s(t.substr(0, 15));
  return static_cast<std::int32_t>(std::strtol(s.c_str(), nullptr, 10));
}

// Clamps rather than rejects: 300 becomes 255 and -5 becomes 0.
std::uint8_t component(std::string_view t) { return static_cast<std::uint8_t>(std::clamp(number(t), 0, 255)); }
}  // namespace

void set_palette_display_windowed(bool windowed) { display_windowed = windowed; }

std::unique_ptr<Gdi_Palette> parse_palette_text(std::string_view text, int static_colors) {
  const auto t = tokens(text);
  if (t.size() < 3) return nullptr;
  const std::int32_t n = number(t[2]);
  // A palette has between 1 and 256 colours; anything else is a damaged file.
  if (n < 1 || n > 256) return nullptr;
  // Three leading tokens plus three per colour, so 256 colours need 771; surplus tokens are
  // ignored.
  if (t.size() < 3 + static_cast<std::size_t>(n) * 3) return nullptr;
  std::vector<Palette_Entry> entries(static_cast<std::size_t>(n));
  for (std::int32_t i = 0; i < n; ++i)
    entries[i] = Palette_Entry{component(t[3 + 3 * i]), component(t[4 + 3 * i]), component(t[5 + 3 * i]), 0};
  if (n == 256) {
    if (!static_colors) {
      entries[0] = Palette_Entry{0, 0, 0, 0};
      entries[255] = Palette_Entry{255, 255, 255, 0};
    } else {
      Palette_Entry sys[256];
      get_system_palette_entries(0, 256, sys);
      for (int i = 0; i < 10; ++i) entries[i] = sys[i];
      for (int i = 246; i < 256; ++i) entries[i] = sys[i];
    }
  }
  auto palette = std::make_unique<Gdi_Palette>(entries);
  // Not limited to 256-colour texts: after the merge the palette has 256 entries, however few the
  // text gave.
  if (static_colors && display_windowed) merge_system_palette(*palette);
  return palette;
}

std::unique_ptr<Gdi_Palette> read_palette_file(const char* name, std::int32_t resource_id, int static_colors) {
  std::string text;
  // An id of -1 selects the file; with any other id the name is ignored.
  if (resource_id != -1) {
    if (!palette_resource_text(resource_id, text)) return nullptr;
  } else {
    if (!name || !*name) return nullptr;
    auto bytes = read_whole_file(name);
    if (!bytes) return nullptr;
    text.assign(bytes->begin(), bytes->end());
  }
  return parse_palette_text(text, static_colors);
}

void merge_system_palette(Gdi_Palette& palette) {
  Palette_Entry sys[256];
  const bool have_sys = get_system_palette_entries(0, 256, sys) == 256;
  std::vector<Palette_Entry> own(256);
  // One entry is enough here, while the system query must deliver all 256.
  const bool have_own = palette.get_entries(0, 256, own.data()) > 0;
  Palette_Entry fixed[256];
  get_system_palette_entries(0, 256, fixed);
  std::vector<Palette_Entry> merged(256);
  for (int i = 0; i < 256; ++i) {
    if (i >= 10 && i <= 245) {
      merged[i] = own[i];
      merged[i].flags = 0x01;  // reserved: the system does not match other programs' colours here
    } else {
      merged[i] = (have_sys && have_own) ? sys[i] : fixed[i];
      if (!(have_sys && have_own)) merged[i].flags = 0;
    }
  }
  palette = Gdi_Palette(merged);
}
