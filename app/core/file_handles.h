// Numbered file handles, the run-time library's way of naming open files: the compressed
// stream, the archives and plain binary readers (campaign files) share them. Paths go
// through the platform's path mapping. Handles are small non-negative numbers; -1 is none.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

// Open flags (combine with |).
enum File_Open_Flags : int {
  file_read_only = 0x0000,
  file_write_only = 0x0001,
  file_read_write = 0x0002,
  file_create = 0x0100,
  file_truncate = 0x0200,
  file_exclusive = 0x0400,  // with file_create: fail when the file exists
  file_binary = 0x8000,     // all files are binary here; kept for the callers' flags
};

enum File_Seek_Origin : int { file_seek_set = 0, file_seek_current = 1, file_seek_end = 2 };

// Gives a handle, or -1 when the file cannot be opened. A missing file is created only
// with file_create.
int file_open(std::string_view path, int flags);
// Bytes read (0 at the end), -1 for a bad handle or a read error.
int file_read(int handle, void* buffer, uint32_t count);
// Bytes written, -1 for a bad handle or a write error; fewer than count means the disk
// refused the rest.
int file_write(int handle, const void* data, uint32_t count);
// The new position, -1 on failure.
int64_t file_seek(int handle, int64_t offset, int origin);
int64_t file_tell(int handle);
// The file's length, -1 for a bad handle.
int64_t file_length(int handle);
// 0 on success, -1 for a bad handle or when buffered data could not be written.
int file_close(int handle);

// Gives an already open stdio file a handle (the handle then owns it); -1 for null.
int file_adopt(std::FILE* file);
// The stdio file behind a handle, null for a bad handle.
std::FILE* file_of(int handle);
