// Helpers shared by the sound tests: canonical WAVE bytes, files, and a sound driver on the
// null sound device.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/core/field_bytes.h"
#include "media/kvo_sound_driver.h"
#include "media/wave_resources.h"

namespace sound_test {

// A canonical 44-byte-header WAVE of 16-bit samples (interleaved when stereo).
inline std::vector<std::uint8_t> wave_bytes(const std::vector<std::int16_t>& samples, int channels = 1,
                                            std::uint32_t rate = 22050) {
  std::vector<std::uint8_t> b(44 + samples.size() * 2);
  const std::uint32_t data = static_cast<std::uint32_t>(samples.size() * 2);
  b[0] = 'R', b[1] = 'I', b[2] = 'F', b[3] = 'F';
  store_le32(&b[4], 36 + data);
  b[8] = 'W', b[9] = 'A', b[10] = 'V', b[11] = 'E';
  b[12] = 'f', b[13] = 'm', b[14] = 't', b[15] = ' ';
  store_le32(&b[16], 16);
  store_le16(&b[20], 1);
  store_le16(&b[22], channels);
  store_le32(&b[24], rate);
  store_le32(&b[28], rate * channels * 2);
  store_le16(&b[32], channels * 2);
  store_le16(&b[34], 16);
  b[36] = 'd', b[37] = 'a', b[38] = 't', b[39] = 'a';
  store_le32(&b[40], data);
  for (std::size_t i = 0; i < samples.size(); ++i) store_le16(&b[44 + 2 * i], static_cast<std::uint16_t>(samples[i]));
  return b;
}

inline std::vector<std::int16_t> ramp(int n, int seed = 1) {
  std::vector<std::int16_t> s(n);
  for (int i = 0; i < n; ++i) s[i] = static_cast<std::int16_t>(((i + seed) * 1237) % 24000 - 12000);
  return s;
}

inline void write_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// Serves 'wav ' resources from a table for the life of the object.
struct Resource_Table {
  std::vector<std::pair<std::int32_t, std::vector<std::uint8_t>>> entries;
  Resource_Table() {
    set_wave_resource_source([this](std::int32_t id, std::vector<std::uint8_t>& out) {
      for (auto& [rid, bytes] : entries) {
        if (rid == id) {
          out = bytes;
          return true;
        }
      }
      return false;
    });
  }
  ~Resource_Table() { set_wave_resource_source({}); }
  void add(std::int32_t id, std::vector<std::uint8_t> bytes) { entries.emplace_back(id, std::move(bytes)); }
};

}  // namespace sound_test
