// The map view's nine terrain tables, drawn from the same surface tracing as the tile
// pictures: fog and black edge regions, frame templates and the projections of the flat
// tile onto every slope, light and pattern masks, blend modes and the colour-matching
// tables of the game palette.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/display.h"
#include "tools/gen-world-art/terrain.h"

namespace world_art {

// The ten colour-matching tables: table k maps a 15-bit colour, brightened by
// COLOR_TABLE_SCALE[k] / 64, to the nearest palette entry that is not reserved.
constexpr int COLOR_TABLES = 10;
constexpr int COLOR_TABLE_SCALE[COLOR_TABLES] = {36, 43, 50, 57, 64, 71, 78, 85, 92, 64};
// Entries never chosen: the picture markers and system colours, and the player colours.
bool colour_entry_reserved(int index);

// Writes TILEEDGE.DAT, BLKEDGE.DAT, VIEW_ICM.DAT, STEMPLET.DAT, FilterMaps.dat,
// LightMaps.dat, PatternMasks.dat, blendmodes.dat and LoqMaps.dat into folder; false with
// a message when a file cannot be written.
bool write_terrain_tables(const std::string& folder, const platform::Palette_Entries& palette,
                          const Tile_Metrics& m, std::string& error);

}  // namespace world_art
