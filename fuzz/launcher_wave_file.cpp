// The launcher's wave file reader on any file, played on the null sound device as a button's
// sound is: a file it refuses starts nothing, one it plays is stopped again at once.
#include <cstddef>
#include <cstdint>

#include "fuzz/launcher_fuzz_file.h"
#include "launcher/clt_sound.h"
#include "platform/backend.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    platform::select_backend(platform::Backend::null);
    return true;
  }();
  (void)quiet;
  const std::string path = launcher_fuzz::input_file(data, size, ".wav");
  if (path.empty()) return 0;
  // The null device plays at once and holds its voice until it is stopped.
  const bool played = clt_PlaySound(path.c_str(), CLT_SND_FILENAME | CLT_SND_ASYNC);
  if (played != clt_SoundPlaying()) __builtin_trap();
  clt_PlaySound(nullptr, CLT_SND_PURGE);
  if (clt_SoundPlaying()) __builtin_trap();
  return 0;
}
