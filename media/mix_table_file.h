// The blend-table file: one compressed stream holding a 4-byte float 1.0 and then the
// 20 x 256 rows of 256 bytes, level by level.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/display.h"

bool read_mix_table_file(const std::string& name, std::vector<std::uint8_t>& tables);
bool write_mix_table_file(const std::string& name, const std::vector<std::uint8_t>& tables);

// The entry nearest to a colour, never one of the system colours (1-9 and 246-254).
std::uint8_t nearest_palette_entry(const platform::Palette_Entries& palette, std::int32_t red, std::int32_t green,
                                   std::int32_t blue);
// The 20 blend tables of a palette: table k, row a, column c is the entry nearest to 5k % of
// colour a over (100 - 5k) % of colour c.
std::vector<std::uint8_t> build_mix_tables(const platform::Palette_Entries& palette);
