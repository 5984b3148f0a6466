// Whole files read into memory blocks, and the window outline file: a rectangle list in the
// Windows region-data layout (a 32-byte header, then 16 bytes per rectangle, little-endian).
#pragma once

#include "launcher/clt_class_registry.h"
#include "launcher/clt_stream.h"
#include "launcher/clt_system.h"

#include <optional>
#include <vector>

// The file's bytes in a new block (two bytes longer, the last one zero); null for a file that
// does not open or is empty. The caller releases the block.
CltMemBlockInterface* clt_ReadFileToBlock(const CltGuid& stream_class, const char* path);

// The rectangles of a region file: nullopt unless the header is 32 bytes, its kind 1 and
// every rectangle it counts lies within the file.
std::optional<std::vector<CltRect>> clt_ReadRegionFile(const CltGuid& stream_class, const char* path);
