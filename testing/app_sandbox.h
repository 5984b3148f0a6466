// A sandbox for one application-object test: its own settings and data folders, a string
// table, and a record whose single-instance name is private to the test.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>

#include "app/core/program_info.h"
#include "app/core/resource_file.h"
#include "platform/registry.h"
#include "testing/temp_dir.h"

namespace app_test {

class Sandbox {
 public:
  Sandbox() {
    config = (dir.path() / "config").string();
    data = (dir.path() / "data").string();
    ::setenv("SKARN_CONFIG_DIR", config.c_str(), 1);
    ::setenv("SKARN_DATA_DIR", data.c_str(), 1);
    platform::set_machine_registry_file((dir.path() / "machine-registry.txt").string());
    write_strings("2001\tTest Caption\n2002\tStart failed.\n2003\tNo display.\n"
                  "2011\tToo few colours.\n2017\tToo little memory.\n9542\tThe Lobby\n");
    // The interface archive of the default data: the game palette and the pointer shapes,
    // without which set-up stops (as the game layer opens it before the engine's set-up).
    open_resource_file("interfac.drs", "qmvh", std::string(SKARN_GAME_DIR) + "/data", false);
  }
  ~Sandbox() {
    close_resource_file("interfac.drs");
    platform::set_machine_registry_file("");
  }

  void write_strings(const std::string& table) {
    std::ofstream((dir.path() / "language.str").string()) << table;
  }
  std::string library() const { return (dir.path() / "language.dll").string(); }
  std::string user_registry() const {
    std::ifstream in(platform::registry_file_path(platform::Hive::current_user));
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string error_file() const {
    std::ifstream in(data + "/drive_c/error.txt");
    if (!in) return "<none>";
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The record as the entry fills it, with a lock name of this test's own.
  void fill(program_info& info, const char* command_line = "") const {
    fill_program_info(info, command_line, 1);
    copy_field(info.title, "skarn-test-" + dir.path().filename().string());
    copy_field(info.window_title, info.title);
  }

  testing_support::Temp_Dir dir;
  std::string config, data;
};

}  // namespace app_test
