// Strings by number from the string library. The loader copies one text into a caller's
// buffer, always terminated and never ending in half a double-byte character.
#pragma once

#include <string>

namespace platform {
class String_Library;
}

// The loaded string library, null until set-up loads it.
extern platform::String_Library* string_library_handle;

// Loads the library by its module name ("language.dll"); false when it cannot be loaded,
// and then why (the file's name and, for a damaged table, its first bad line) in problem.
bool load_string_library(const char* file_name, std::string* problem = nullptr);
void free_string_library();

// Copies the text of id into buffer (emptied first, always zero-terminated) and returns the
// number of bytes copied; 0 when nothing was loaded.
int load_string_resource(const platform::String_Library* module, int id, char* buffer, int size);
// Frees the loader's scratch buffer.
void free_string_buffer();
// Size of the loader's scratch buffer (0 when freed).
int string_scratch_size();

// True for the first byte of a double-byte character in the program's code page. The
// program's texts use a single-byte code page, so no byte leads a pair.
bool is_dbcs_lead_byte(unsigned char c);
