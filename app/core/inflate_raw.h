// Resumable raw DEFLATE decoder: each call decodes until its output space is used up, its
// input runs out or the data ends, and the next call with the same state continues.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Upper bound of the state; Inflate_State fits inside it.
inline constexpr uint32_t inflate_state_size = 44432;

// One entry of a decoding table: for a direct entry `bits` is the code length, for a link
// into the tree the root width.
struct Inflate_Code {
  uint16_t value;
  uint8_t bits;
  uint8_t op;  // kind in the high nibble, extra bits in the low nibble
};

// Decoder state of one stream. Allocate it zero-filled (value-initialised); a fresh state
// is at the start of a stream. Reuse for another stream requires zero-filling it again.
struct Inflate_State {
  static constexpr uint32_t window_size = 32768;
  static constexpr int lit_root_bits = 10;
  static constexpr int dist_root_bits = 8;
  static constexpr int cl_root_bits = 7;

  uint8_t window[window_size + 16];
  uint32_t write_pos;  // next byte of the window to decode into
  uint32_t delivered;  // window bytes already handed to the caller

  uint64_t hold;  // input bits not yet taken, least significant first
  uint32_t bits;

  uint32_t mode;
  uint32_t last_block;
  uint32_t stored_left;
  uint32_t hlit, hdist, hclen, have;
  uint32_t length;  // of the back reference being copied
  uint32_t distance;
  uint32_t phantom_bytes;  // 0xFF bytes supplied past the input's end (end-of-input mode 1)

  uint8_t lens[288 + 32];
  uint8_t cl_lens[19];

  Inflate_Code lit_root[1 << lit_root_bits];
  Inflate_Code lit_tree[2 * 288];
  Inflate_Code dist_root[1 << dist_root_bits];
  Inflate_Code dist_tree[2 * 32];
  Inflate_Code cl_root[1 << cl_root_bits];
};

static_assert(sizeof(Inflate_State) <= inflate_state_size);

inline constexpr int inflate_suspended = 0;
inline constexpr int inflate_finished = -1;
inline constexpr int inflate_data_error = -2;

// Decodes from input + input_offset (input_count bytes) to output + output_offset (room for
// output_count bytes). On return with 0 or -1 input_count holds the input bytes used and
// output_count the bytes written by this call; with -2 output_count holds the bytes
// written and input_count is unchanged. end_of_input_mode 0 suspends when input runs out;
// 1 reads missing bytes as 0xFF and goes on.
int inflate_raw(const uint8_t* input, uint32_t input_offset, uint32_t& input_count, uint8_t* output,
                uint32_t output_offset, uint32_t& output_count, Inflate_State* state, int end_of_input_mode);

// Whole-buffer convenience for tools and tests: false on a data error or truncated input.
bool inflate_bytes(const uint8_t* data, size_t size, std::vector<uint8_t>& out);
