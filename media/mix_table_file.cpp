// Reading and writing the blend-table file through the compressed stream.
#include "media/mix_table_file.h"

#include "app/core/compressed_stream.h"

namespace {
constexpr std::size_t TABLE_BYTES = 20u * 256 * 256;
}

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
  const std::int32_t failed_before = stream_write_failed;
  stream_write_failed = 0;
  compressed_stream::write_f32(h, 1.0f);
  compressed_stream::write(h, tables.data(), static_cast<std::uint32_t>(tables.size()));
  const bool ok = compressed_stream::close(h) == 0 && !stream_write_failed;
  stream_write_failed = failed_before || !ok;
  return ok;
}
