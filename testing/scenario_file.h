// A scenario file holding only its information block (players, objectives): what the setup
// and campaign screens read of a scenario, without a world.
#pragma once

#include <string>

#include "app/core/compressed_stream.h"
#include "scenario/vorsk_scenario.h"

namespace testing_support {

inline bool write_scenario_info(const std::string& path, VORSK_Scenario& info) {
  using cs = compressed_stream;
  const int h = cs::open_write(path);
  if (h < 0) return false;
  cs::write_raw(h, "1.22", 4);
  VORSK_Scenario_Header(&info).write(h);
  cs::write_i32(h, 1);
  info.write(h);
  return cs::close(h) == 0;
}

}  // namespace testing_support
