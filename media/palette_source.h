// The text source of a palette ("color" and "ramp" lines) and the files made from it: the
// palette text the game reads, and the shadow table (one index per line).
#pragma once

#include <string>
#include <string_view>

#include "platform/display.h"

// Every entry must be given exactly once; error names the line at fault.
bool parse_palette_source(std::string_view text, platform::Palette_Entries& out, std::string& error);
// "SKARN-PAL 1", the count 256, then red, green and blue per entry; CR LF line ends.
std::string palette_file_text(const platform::Palette_Entries& entries);
// The shadow of each entry: the entry whose colour is nearest to the entry at half its
// brightness, never a reserved system entry (1-9, 246-254); CR LF line ends.
std::string shadow_table_text(const platform::Palette_Entries& entries);
