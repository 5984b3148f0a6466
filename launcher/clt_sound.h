// The launcher's one sound voice: a wave file played at once or to its end, a purge that
// stops it, and a request that is dropped while a sound still plays.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr unsigned CLT_SND_SYNC = 0x0, CLT_SND_ASYNC = 0x1, CLT_SND_NOSTOP = 0x10, CLT_SND_PURGE = 0x40,
                   CLT_SND_FILENAME = 0x20000;

// Plays the wave file (or, with PURGE and no path, stops the sound that plays). False when
// nothing was started: no device, a file that is missing or no plain PCM wave, or NOSTOP
// while the voice is busy.
bool clt_PlaySound(const char* path, unsigned flags);
// Whether the voice is playing now.
bool clt_SoundPlaying();
// The paths of the sounds started, oldest first, for the tests' eyes.
const std::vector<std::string>& clt_StartedSounds();
