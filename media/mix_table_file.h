// The blend-table file: one compressed stream holding a 4-byte float 1.0 and then the
// 20 x 256 rows of 256 bytes, level by level.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

bool read_mix_table_file(const std::string& name, std::vector<std::uint8_t>& tables);
bool write_mix_table_file(const std::string& name, const std::vector<std::uint8_t>& tables);
