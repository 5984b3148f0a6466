// skarn-launcher: the program that finds, checks and starts the game.
#include <string>

#include "launcher/pvx_main.h"
#include "launcher/tlx_launcher.h"
#include "platform/backend.h"

namespace {

// The arguments as one command line: a value holding a blank is quoted after its "=", a
// whole argument holding one is quoted as a word.
std::string command_line(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg.find(' ') != std::string::npos) {
      const std::size_t eq = arg.find('=');
      if ((arg[0] == '-' || arg[0] == '/') && eq != std::string::npos)
        arg = arg.substr(0, eq + 1) + "\"" + arg.substr(eq + 1) + "\"";
      else
        arg = "\"" + arg + "\"";
    }
    if (!line.empty()) line += ' ';
    line += arg;
  }
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  pvx_ConstructStatics();
  // The headless backend has no screen, and no one could close a window there: the program
  // then ends where it would show its window.
  if (platform::current_backend() == platform::Backend::null) tlx_Launcher().m_bNoScreen = true;
  return pvx_WinMain(command_line(argc, argv).c_str());
}
