// Reading and writing the blend-table file through the compressed stream.
#include "media/mix_table_file.h"

bool read_mix_table_file(const std::string&, std::vector<std::uint8_t>&) { return false; }
bool write_mix_table_file(const std::string&, const std::vector<std::uint8_t>&) { return false; }
