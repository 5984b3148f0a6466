// Raw DEFLATE compressor (no zlib or gzip wrapper): one fixed workspace, fed in pieces,
// output handed to a caller-supplied function whenever the output buffer fills.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Upper bound of the workspace; Deflate_Workspace fits inside it.
inline constexpr uint32_t deflate_workspace_size = 229756;

inline constexpr uint32_t deflate_mark_valid = 0x12345678;
inline constexpr uint32_t deflate_mark_ended = 0xABCD1234;

// Receives (context, bytes, count); 0 lets the compressor go on, anything else stops the
// current call, which then gives 1.
using deflate_output_function = int (*)(void* context, const uint8_t* bytes, uint32_t count);

// All state of one compression. Allocate it zero-filled (value-initialised) and prepare it
// with deflate_init; it holds no pointers of its own besides the caller's output buffer.
struct Deflate_Workspace {
  static constexpr uint32_t ring_size = 32768;
  static constexpr uint32_t mirror_size = 4354;
  static constexpr uint32_t step_size = 4096;
  static constexpr uint32_t max_symbols = 12288;

  uint32_t mark;
  uint8_t window[ring_size + mirror_size];
  // Hash chains of 16-bit ring positions, 0xFFFF = none. back[] says who points at a
  // position: 0x8000 | hash for a chain head, else the newer position whose prev[] it is.
  uint16_t head[8192];
  uint16_t prev[ring_size];
  uint16_t back[ring_size];

  // Symbols of the open block: a literal is 1 byte, a match 3 (length - 3, distance LE16);
  // one flag bit per symbol, filled from the most significant bit, 1 for a match.
  uint8_t symbols[max_symbols * 3];
  uint32_t flags[max_symbols / 32];
  uint32_t symbol_count;
  uint32_t symbol_bytes;
  uint32_t block_bytes;  // input bytes covered by the open block
  uint32_t block_start;  // ring position of its first byte

  uint32_t lit_freq[288];
  uint32_t dist_freq[32];
  uint8_t lit_len[288];
  uint8_t dist_len[32];
  uint16_t lit_code[288];
  uint16_t dist_code[32];

  // Bit output: bits are collected from the least significant end.
  uint64_t bit_buffer;
  uint32_t bit_count;
  uint8_t* out;
  uint32_t out_size;
  uint32_t out_pos;
  deflate_output_function out_function;
  void* out_context;
  uint32_t refused;

  uint32_t chain_limit;
  uint32_t block_mode;
  uint32_t parse_mode;
  uint32_t input_step;

  // Input and parse state; absolute byte counts since the start of the stream.
  uint64_t filled;       // input bytes in completed steps
  uint64_t parse_pos;    // next input byte to code
  uint32_t step_start;   // ring position of the step being filled
  uint32_t step_fill;    // bytes of it received
  uint32_t wrapped;      // the ring has been filled once
};

static_assert(sizeof(Deflate_Workspace) <= deflate_workspace_size);

// chain_limit is clamped to 1..1500. block_mode: 0 fixed codes, 1 dynamic, 2 choose per
// block. parse_mode: 0 lazy; otherwise greedy (chain limit > 3) or fast (chain limit <= 3).
// Gives 0.
int deflate_init(Deflate_Workspace* workspace, int chain_limit, int block_mode, int parse_mode,
                 uint8_t* output_buffer, uint32_t output_size, deflate_output_function output_function,
                 void* output_context = nullptr);

// Gives 2 for a missing or unprepared/ended workspace, 0 while waiting for more input,
// 1 after a final call (or when the output function refused its bytes).
int deflate_write(Deflate_Workspace* workspace, const uint8_t* data, uint32_t count, int final);

void deflate_end(Deflate_Workspace* workspace);

// Whole-buffer convenience used by tools and tests: the stream's settings (chain limit 75,
// block choice, greedy parse).
std::vector<uint8_t> deflate_bytes(const uint8_t* data, size_t size, int chain_limit = 75,
                                   int block_mode = 2, int parse_mode = 1);
