// The one byte layer under every binary file: fields are read and written one call at a
// time, little-endian, through raw DEFLATE between an open and a close. There is one stream
// (its state is global), so only one file can be open through it at a time.
//
// Protocol: open, any raw prefix (read_raw/write_raw), the compressed fields, close. The
// first compressed read takes the whole rest of the file.
//
// Damaged input never reads as garbage: when the data is invalid or ends early, the bytes
// that do not exist read as zeros and stream_read_failed is set. Loaders test it before
// using what they read and report the file as damaged.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/core/file_handles.h"

// 1: read inflates and write deflates; 0: both pass bytes straight to the file.
extern int32_t compression_enabled;
// Set by any failed write of the stream; never cleared by the stream (savers clear it
// before writing and test it after closing).
extern int32_t stream_write_failed;
// Set when a read asked for bytes the file does not hold (short file, invalid or cut
// compressed data); cleared by open_read and attach.
extern int32_t stream_read_failed;

class compressed_stream {
 public:
  static constexpr uint32_t buffer_size = 65536;

  // A handle, or a negative value when the file cannot be opened (the stream is then
  // untouched).
  static int open_read(std::string_view path, int flags = file_read_only | file_binary);
  static int open_write(std::string_view path, int flags = file_write_only | file_create | file_truncate | file_binary,
                        int permissions = 0600);
  // Makes an open file, positioned where its data begins, the stream with byte_count
  // bytes left (a scenario inside a campaign file). Gives the handle.
  static int attach(int handle, uint32_t byte_count);

  // Straight file access for the uncompressed prefix; they give the bytes transferred.
  static int read_raw(int handle, void* buffer, uint32_t count);
  static int write_raw(int handle, const void* data, uint32_t count);

  // Compressed fields; they give count, or 0 when the handle is not the stream's.
  static int read(int handle, void* buffer, uint32_t count);
  static int write(int handle, const void* data, uint32_t count);

  // Ends the compressed data when writing, frees the file's bytes read and closes the file
  // (the coders' workspaces are kept for the next one); gives the close result (0 on
  // success). A negative handle is given back.
  static int close(int handle);

  // The handle of the open stream, -1 when none.
  static int current_handle();
  // Whether the stream read so far was cut or invalid: its data ended before the decoder's
  // end mark (a file that lost only its last bytes may still give every field it is asked for).
  static bool damaged(int handle);
  // Whether every byte of the stream has been read: what a reader may test before a field
  // that files written earlier end without.
  static bool at_end(int handle);

  // Fields of every width, little-endian. Reads give 0 for missing bytes.
  static uint8_t read_u8(int handle);
  static int8_t read_i8(int handle) { return static_cast<int8_t>(read_u8(handle)); }
  static uint16_t read_u16(int handle);
  static int16_t read_i16(int handle) { return static_cast<int16_t>(read_u16(handle)); }
  static uint32_t read_u32(int handle);
  static int32_t read_i32(int handle) { return static_cast<int32_t>(read_u32(handle)); }
  static float read_f32(int handle);
  static void write_u8(int handle, uint8_t v);
  static void write_i8(int handle, int8_t v) { write_u8(handle, static_cast<uint8_t>(v)); }
  static void write_u16(int handle, uint16_t v);
  static void write_i16(int handle, int16_t v) { write_u16(handle, static_cast<uint16_t>(v)); }
  static void write_u32(int handle, uint32_t v);
  static void write_i32(int handle, int32_t v) { write_u32(handle, static_cast<uint32_t>(v)); }
  static void write_f32(int handle, float v);

  // Text with a 2-byte length that counts the terminating NUL, then that many bytes.
  // A length of 0 reads as an empty text. The text read stops at its first NUL.
  static std::string read_counted_text(int handle);
  static void write_counted_text(int handle, std::string_view text);
  // A fixed-size character field: exactly size bytes, the text cut to size - 1 and padded
  // with NULs on writing; on reading the result stops at the first NUL.
  static std::string read_fixed_text(int handle, uint32_t size);
  static void write_fixed_text(int handle, std::string_view text, uint32_t size);
};
