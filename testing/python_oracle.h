// Runs one of the Python oracle scripts of the source tree in its own process and gives
// its exit code and what it printed. The system's Python, which holds the Debian packages
// the oracles import (numpy, scipy, Shapely), comes before any other on the path.
#pragma once

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace testing_support {

inline int run_python_oracle(const std::string& script, const std::string& args, const std::string& work_dir,
                             std::string& output) {
  const std::string python = std::ifstream("/usr/bin/python3").good() ? "/usr/bin/python3" : "python3";
  const std::string report = work_dir + "/oracle-report.txt";
  const std::string cmd = python + " " SKARN_SOURCE_DIR "/" + script + " " + args + " > " + report + " 2>&1";
  const int rc = std::system(cmd.c_str());
  std::ifstream in(report);
  std::stringstream text;
  text << in.rdbuf();
  output = text.str();
  return rc;
}

}  // namespace testing_support
