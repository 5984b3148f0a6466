// The canonical 44-byte RIFF/WAVE header of sound resources and streamed ".wav" files, read at
// fixed offsets (no chunk search), and the checks that keep an unusable one from playing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/audio.h"

constexpr std::size_t WAVE_HEADER_SIZE = 44;

struct Wave_Header {
  platform::Wave_Format format;
  std::uint32_t data_size = 0;  // as the header states it
};

// Reads the header fields; false (with the reason in *why) when fewer than 44 bytes are
// given, the first word is not "RIFF", the format is not PCM, channels or rate are zero, or
// the sample layout is not 8 or 16 bits of 1 or 2 channels with a matching block alignment.
bool read_wave_header(const std::uint8_t* bytes, std::size_t size, Wave_Header* out, std::string* why);
