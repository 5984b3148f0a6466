// Small numeric services shared by objects, movement, the map and the file code: the CRC
// step used for file checksums and rectangle clamping. Vectors and matrices live in
// kvo_vector.h and kvo_matrix.h.
#pragma once

#include <cstdint>

// One CRC-32 step over length bytes (reflected, polynomial 0xEDB88320), updating value in
// place. No initial or final inversion: started from 0 and used as it comes out, the result
// is not the published CRC-32 (which starts from 0xFFFFFFFF and inverts at the end).
void crc32_update(const uint8_t* data, uint32_t length, uint32_t& value);

// Orders the corners (x0 <= x1, y0 <= y1, in place), then clamps them into the inclusive
// bounds. False, with the corners ordered but not clamped, when nothing is inside.
bool clip_rect(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1, int32_t min_x, int32_t min_y, int32_t max_x,
               int32_t max_y);
bool clip_rect_short(int16_t& x0, int16_t& y0, int16_t& x1, int16_t& y1, int32_t min_x, int32_t min_y, int32_t max_x,
                     int32_t max_y);
