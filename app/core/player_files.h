// Whole-file reads and writes of the player's own binary files (player information,
// hotkeys): every byte of the file is the compressed stream's raw DEFLATE data.
// Reading refuses damaged or truncated data instead of handing out undefined bytes, and
// writing goes to a temporary file beside the target that replaces it only when complete,
// so a failed save never destroys the last good file.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

enum class Player_File_Read { ok, missing, damaged };

// Largest uncompressed size accepted: far above any real player file, and a bound on what
// a hostile file can make the reader allocate.
constexpr std::size_t PLAYER_FILE_MAX_BYTES = 64u << 20;

Player_File_Read read_player_file(const std::string& path, std::vector<std::uint8_t>& bytes,
                                  std::string* why = nullptr);
bool write_player_file(const std::string& path, std::span<const std::uint8_t> bytes);

// Moves a damaged file aside (to "<name>.damaged", or "<name>.damaged<n>" when that exists)
// so that a later save cannot overwrite what the player may still want to mend. Gives the
// new name, empty when it could not be moved.
std::string keep_damaged_file(const std::string& path);
