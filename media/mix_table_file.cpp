// Reading and writing the blend-table file through the compressed stream.
#include "media/mix_table_file.h"

#include "app/core/compressed_stream.h"

namespace {
// 20 levels of 65536 bytes, 1310720 in all.
constexpr std::size_t TABLE_BYTES = 20u * 256 * 256;
}

// When the name is empty or the file does not open, the caller's vector is left as it was; after a
// damaged read it is empty.
bool read_mix_table_file(const std::string& name, std::vector<std::uint8_t>& tables) {
  if (name.empty()) return false;
  const int h = compressed_stream::open_read(name);
  if (h < 0) return false;
  compressed_stream::read_f32(h);  // a version value, 1.0
  tables.assign(TABLE_BYTES, 0);
  compressed_stream::read(h, tables.data(), static_cast<std::uint32_t>(tables.size()));
  const bool damaged = stream_read_failed != 0;
  compressed_stream::close(h);
  if (damaged) tables.clear();
  return !damaged;
}

bool write_mix_table_file(const std::string& name, const std::vector<std::uint8_t>& tables) {
  if (name.empty() || tables.size() != TABLE_BYTES) return false;
  const int h = compressed_stream::open_write(name);
  if (h < 0) return false;
  // The failure flag is shared, so it is cleared to learn the result of this write alone;
  // afterwards an earlier failure is put back.
  const std::int32_t failed_before = stream_write_failed;
  stream_write_failed = 0;
  compressed_stream::write_f32(h, 1.0f);
  compressed_stream::write(h, tables.data(), static_cast<std::uint32_t>(tables.size()));
  // The close comes first in the test, so it runs in every case and a failure flagged during it
  // still counts.
  const bool ok = compressed_stream::close(h) == 0 && !stream_write_failed;
  stream_write_failed = failed_before || !ok;
  return ok;
}

// Compares squared distances. A tie keeps the lower index, and -1 marks that no entry has been
// measured yet.
std::uint8_t nearest_palette_entry(const platform::Palette_Entries& palette, std::int32_t red, std::int32_t green,
                                   std::int32_t blue) {
  std::int32_t best = 0;
  std::int64_t best_d = -1;
  for (std::int32_t i = 0; i < 256; ++i) {
    if ((i >= 1 && i <= 9) || (i >= 246 && i <= 254)) continue;
    const std::int64_t dr = palette[i].red - red, dg = palette[i].green - green, db = palette[i].blue - blue;
    const std::int64_t d = dr * dr + dg * dg + db * db;
    if (best_d < 0 || d < best_d) {
      best_d = d;
      best = i;
    }
  }
  return static_cast<std::uint8_t>(best);
}

std::vector<std::uint8_t> build_mix_tables(const platform::Palette_Entries& p) {
  std::vector<std::uint8_t> tables(TABLE_BYTES, 0);
  for (int k = 0; k < 20; ++k) {
    // At k = 5 a red of 200 over 100 gives (25 * 200 + 75 * 100) / 100 = 125. Level 0 is colour c
    // alone, yet not an identity table, since system colours are mapped to other entries.
    const int wa = 5 * k, wb = 100 - 5 * k;
    for (int a = 0; a < 256; ++a)
      for (int c = 0; c < 256; ++c) {
        const int r = (wa * p[a].red + wb * p[c].red) / 100;
        const int g = (wa * p[a].green + wb * p[c].green) / 100;
        const int bl = (wa * p[a].blue + wb * p[c].blue) / 100;
        tables[(static_cast<std::size_t>(k) * 256 + a) * 256 + c] = nearest_palette_entry(p, r, g, bl);
      }
  }
  return tables;
}
