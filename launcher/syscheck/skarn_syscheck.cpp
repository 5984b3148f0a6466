// skarn-syscheck: one box on what the game needs of this machine: a display, a sound device,
// memory, free disk space and the game folder beside the launcher.
#include "launcher/clt_profile.h"
#include "platform/audio.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/host_info.h"
#include "platform/message_box.h"

#include <cstdio>
#include <string>

// Gathers the answers and puts them in one box; a failed probe only changes the words on its line,
// and the exit code is 0 whatever was found. The names of the game's folder and file come from
// setup.ini in the program folder, with defaults when a key cannot be read.
int main() {
  std::string data = platform::program_folder();
  // The name is joined without a separator, so this has to happen before the trailing slashes are
  // stripped.
  const std::string ini = data + "setup.ini";
  while (!data.empty() && data.back() == '/') data.pop_back();
  // A program folder /opt/skarn/data/ gives /opt/skarn here and, when setup.ini names no folder,
  // /opt/skarn/game as the game folder.
  const std::string launcher = data.substr(0, data.find_last_of('/'));
  const std::string game = launcher + "/" + clt_ReadProfileString(ini.c_str(), "Folders", "Product").value_or("game");
  const std::string program = clt_ReadProfileString(ini.c_str(), "Files", "Product").value_or("skarnhold");
  const platform::Memory_Status memory = platform::memory_status();
  const auto free_space = platform::free_disk_space(game);
  char text[1024];
  std::snprintf(text, sizeof(text),
                "Display:\t%s\nSound:\t%s\nMemory:\t%llu MiB (%llu MiB free)\nSwap:\t%llu MiB free\n"
                "Disk:\t%s\nGame folder:\t%s",
                platform::create_display() ? "can be opened" : "cannot be opened",
                platform::Sound_Device::create() ? "a device can be opened" : "no device",
                static_cast<unsigned long long>(memory.total >> 20),
                static_cast<unsigned long long>(memory.available >> 20),
                static_cast<unsigned long long>(memory.page_available >> 20),
                free_space ? (std::to_string(*free_space >> 20) + " MiB free").c_str() : "unknown",
                platform::file_exists(game + "/" + program) ? game.c_str() : "the game is missing");
  platform::message_box(platform::Window{}, text, "System Check", platform::MB_OK | platform::MB_ICONINFORMATION);
  return 0;
}
