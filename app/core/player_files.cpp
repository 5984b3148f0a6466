// Player files as whole raw-DEFLATE files: written through the compressed stream into a
// temporary file renamed into place; read whole and inflated with the stream's decoder,
// checked and capped, so that every count in them can be checked against the real length.
#include "app/core/player_files.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "app/core/compressed_stream.h"
#include "app/core/deflate.h"
#include "app/core/inflate_raw.h"
#include "platform/files.h"

// Moves whole player files between disk and memory. Reading loads the packed file, then inflates
// it in 64 KiB pieces straight into the caller's vector until the decoder reports the end; a
// failure leaves that vector empty, so partial data never reaches the caller. Writing packs the
// bytes into a temporary file in the target's folder and renames it over the target as the last
// step. A damaged file can be renamed aside under a free name before the next save.
Player_File_Read read_player_file(const std::string& path, std::vector<std::uint8_t>& bytes,
                                  std::string* why) {
  bytes.clear();
  auto set_why = [&](const char* w) {
    if (why) *why = w;
  };
  if (path.empty() || !platform::file_exists(path) || platform::is_directory(path)) {
    set_why("missing");
    return Player_File_Read::missing;
  }
  auto file = platform::read_whole_file(path);
  if (!file) {
    set_why("cannot be read");
    return Player_File_Read::damaged;
  }
  auto state = std::make_unique<Inflate_State>();
  const std::uint32_t piece = 1u << 16;
  std::size_t used = 0;
  for (;;) {
    // Tested before each piece: 1024 full pieces of 65536 bytes reach the 64 MiB cap, and a
    // decoder not finished by then is refused.
    if (bytes.size() >= PLAYER_FILE_MAX_BYTES) {
      bytes.clear();
      set_why("its data does not end where it should");
      return Player_File_Read::damaged;
    }
    std::size_t old = bytes.size();
    bytes.resize(old + piece);
    std::uint32_t in_count = static_cast<std::uint32_t>(std::min<std::size_t>(file->size() - used, 1u << 30));
    std::uint32_t out_count = piece;
    int r = inflate_raw(file->data() + used, 0, in_count, bytes.data() + old, 0, out_count,
                        state.get(), 0);
    // Both counts come back as the amounts really consumed and produced; cutting the vector to the
    // latter lets the next piece follow without a gap.
    bytes.resize(old + out_count);
    if (r == inflate_data_error) {
      bytes.clear();
      set_why("its compressed data is damaged");
      return Player_File_Read::damaged;
    }
    used += in_count;
    if (r == inflate_finished) return Player_File_Read::ok;
    // Spare output room with no input left means the data stops too soon. A full piece proves
    // nothing yet, as the decoder may still hold output, so the loop goes round again.
    if (out_count < piece && used >= file->size()) {
      bytes.clear();
      set_why("it ends early");
      return Player_File_Read::damaged;
    }
  }
}

bool write_player_file(const std::string& path, std::span<const std::uint8_t> bytes) {
  if (path.empty()) return false;
  if (compressed_stream::current_handle() >= 0) {
    // Another file is open through the one stream: make the same bytes without it.
    std::vector<std::uint8_t> packed = deflate_bytes(bytes.data(), bytes.size());
    return platform::write_file_atomically(path, packed);
  }
  std::string target = platform::map_path(path);
  std::size_t slash = target.find_last_of('/');
  std::string folder = slash == std::string::npos ? std::string(".") : target.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  platform::Temp_File temp = platform::create_temp_file(folder, "." + name + ".", ".tmp");
  if (!temp.file) return false;
  std::fclose(temp.file);

  // Cleared first, so that the flag tested after closing tells of this save alone.
  stream_write_failed = 0;
  int h = compressed_stream::open_write(temp.native_path);
  bool ok = h >= 0;
  if (ok) {
    compressed_stream::write(h, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    ok = compressed_stream::close(h) == 0;
  }
  // The order matters: the data is synced before the rename puts it in place, and the first
  // failure stops the chain with the old target untouched.
  ok = ok && !stream_write_failed && platform::sync_file(temp.native_path) &&
       platform::rename_file(temp.native_path, target);
  if (!ok) platform::remove_file(temp.native_path);
  return ok;
}

std::string keep_damaged_file(const std::string& path) {
  for (int n = 0; n < 1000; ++n) {
    // Tries ".damaged", ".damaged1" and so on to ".damaged999"; with all of them taken the file
    // stays where it is.
    std::string aside = path + ".damaged" + (n ? std::to_string(n) : std::string());
    if (platform::file_exists(aside)) continue;
    return platform::rename_file(path, aside) ? aside : std::string();
  }
  return {};
}
