// The span routine families: one horizontal run of one operation, forward or mirrored.
// Pattern words hold one byte per pixel column modulo 4 (byte 0 is the lowest), chosen by
// the destination address, so rows must start on 4-byte boundaries. A mask of all ones and
// a value of 0 give the plain (unpatterned) operation.
#pragma once

#include <cstdint>

namespace span_routines {

// Forward runs write d[0] .. d[n - 1]; mirrored runs write d[0], d[-1] .. d[-(n - 1)] and
// still read their source forwards.

// pixel := (source AND mask) OR value
void copy_forward(uint8_t* d, const uint8_t* s, int32_t n, uint32_t mask, uint32_t value);
void copy_mirrored(uint8_t* d, const uint8_t* s, int32_t n, uint32_t mask, uint32_t value);

// pixel := byte of fill for its column (fill already patterned by the caller)
void fill_forward(uint8_t* d, int32_t n, uint32_t fill);
void fill_mirrored(uint8_t* d, int32_t n, uint32_t fill);

// pixel := (source AND mask) OR patterned colour; unpatterned this is source OR colour.
void player_forward(uint8_t* d, const uint8_t* s, int32_t n, uint32_t mask, uint32_t color);
void player_mirrored(uint8_t* d, const uint8_t* s, int32_t n, uint32_t mask, uint32_t color);

// pixel := (table[old pixel] AND mask) OR value
void shadow_forward(uint8_t* d, int32_t n, const uint8_t* table, uint32_t mask, uint32_t value);
void shadow_mirrored(uint8_t* d, int32_t n, const uint8_t* table, uint32_t mask, uint32_t value);

}  // namespace span_routines
