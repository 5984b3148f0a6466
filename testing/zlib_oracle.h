// zlib as the independent oracle of raw DEFLATE (window bits -15) for the tests: only test
// programs that link zlib include this; the game never does.
#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace testing_support {

// Inflates a whole raw stream of at most 4 MB of output.
inline std::vector<std::uint8_t> zlib_inflate_raw(const std::uint8_t* data, std::size_t size) {
  z_stream z{};
  inflateInit2(&z, -15);
  std::vector<std::uint8_t> out(1 << 22);
  z.next_in = const_cast<Bytef*>(data);
  z.avail_in = static_cast<uInt>(size);
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  inflateEnd(&z);
  return out;
}

inline std::vector<std::uint8_t> zlib_deflate_raw(const std::vector<std::uint8_t>& in, int level = 6,
                                                  int strategy = Z_DEFAULT_STRATEGY, int mem_level = 8) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, -15, mem_level, strategy), Z_OK);
  std::vector<std::uint8_t> out(deflateBound(&z, uLong(in.size())) + 16);
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

}  // namespace testing_support
