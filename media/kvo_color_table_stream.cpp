// The colour-table record of the world data, read and written through the compressed stream.
#include "media/kvo_color_table.h"

KVO_Color_Table::KVO_Color_Table(compressed_stream&) {}
void KVO_Color_Table::save(compressed_stream&) const {}
