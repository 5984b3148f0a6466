// skarn-install: records the game folder beside the launcher as installed, or with --remove
// takes the record away. It installs or removes no file: the record is all. --quiet shows
// no box (the build records its own game folder so).
#include "launcher/clt_path.h"
#include "launcher/clt_system.h"
#include "launcher/clt_profile.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/registry.h"
#include "platform/string_library.h"

#include <cstdio>
#include <string>

namespace {

// The launcher folder is the one above this program's data folder.
std::string launcher_folder() {
  std::string data = platform::program_folder();
  while (!data.empty() && data.back() == '/') data.pop_back();
  const std::size_t slash = data.find_last_of('/');
  return slash == std::string::npos ? std::string() : data.substr(0, slash);
}

std::string setup_value(const std::string& ini, const char* section, const char* key) {
  return clt_ReadProfileString(ini.c_str(), section, key).value_or("");
}

}  // namespace

int main(int argc, char** argv) {
  bool remove = false, quiet = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--remove")
      remove = true;
    else if (a == "--quiet")
      quiet = true;
    else {
      std::fprintf(stderr, "usage: skarn-install [--remove] [--quiet]\n");
      return 2;
    }
  }
  const std::string data = platform::program_folder();
  const std::string ini = data + "setup.ini";
  const std::string folder = launcher_folder();
  platform::String_Library texts;
  texts.load(data + "setup.dll");
  const auto say = [&](std::uint32_t number, unsigned icon) {
    const std::string* text = texts.find(number);
    const std::string* caption = texts.find(65280);
    if (!quiet)
      platform::message_box(platform::Window{}, text ? *text : std::to_string(number), caption ? *caption : "",
                            platform::MB_OK | icon);
    else if (icon != platform::MB_ICONINFORMATION)
      std::fprintf(stderr, "skarn-install: %s\n", text ? text->c_str() : "failed");
  };
  const std::string key = clt_JoinPath(clt_JoinPath(clt_JoinPath(CltString("Software"),
                                                                  setup_value(ini, "Registry", "Company").c_str()),
                                                    setup_value(ini, "Registry", "Product").c_str()),
                                       setup_value(ini, "Registry", "Version").c_str())
                              .c_str();
  const std::string game_folder = folder + "/" + setup_value(ini, "Folders", "Product");
  platform::set_machine_registry_file(game_folder + "/machine-registry.txt");
  platform::Registry_Key record;
  if (folder.empty() || key == "Software" || !record.open(platform::Hive::local_machine, key, true)) {
    say(20497, platform::MB_ICONHAND);
    return 1;
  }
  if (remove) {
    for (const char* value : {"Installed", "Install Path", "Source Dir", "UninstallString"}) record.delete_value(value);
    say(20496, platform::MB_ICONINFORMATION);
    return 0;
  }
  for (const std::string& part : {setup_value(ini, "Files", "Product"), std::string("language.str"),
                                  std::string("data\\kelvor.dat")})
    if (part.empty() || !platform::file_exists(game_folder + "\\" + part) || platform::is_directory(game_folder + "\\" + part)) {
      say(20494, platform::MB_ICONHAND);
      return 1;
    }
  // The uninstall command is this program by its absolute path, quoted for the launcher's
  // splitting of a command line.
  const std::string self = platform::program_path();
  // The key is made by its texts; the state goes last, into the key that then exists.
  const bool ok = record.write_string("Install Path", folder) && record.write_string("Source Dir", folder) &&
                  record.write_string("UninstallString", "\"" + self + "\" --remove") &&
                  clt_WriteRegDWORD(platform::Hive::local_machine, key.c_str(), "Installed", 2);
  if (!ok) {
    say(20497, platform::MB_ICONHAND);
    return 1;
  }
  say(20495, platform::MB_ICONINFORMATION);
  return 0;
}
