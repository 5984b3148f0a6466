// skarn-tool trace-view as a second process: it prints each text sent to its socket.
#include "platform/local_datagram.h"
#include "platform/process.h"
#include "testing/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

TEST(Trace_View, PrintsEachTextAsItArrives) {
  testing_support::Temp_Dir dir;
  const std::string name = "skarn-trace-view-test-" + dir.path().filename().string();
  const std::string out = dir.str() + "/out.txt";
  const platform::Child_Process viewer =
      platform::start_process({SKARN_TOOL_PATH, "trace-view", "--count", "2"}, {"SKARN_TRACE_SOCKET=" + name}, out);
  ASSERT_NE(viewer.pid, 0);
  // The first text goes through once the viewer listens; until then each send is refused.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  bool sent = false;
  while (!sent && std::chrono::steady_clock::now() < give_up) sent = platform::send_local_datagram(name, "PvxMain: ");
  ASSERT_TRUE(sent);
  ASSERT_TRUE(platform::send_local_datagram(name, "Registering page [HELP]\n"));
  EXPECT_EQ(platform::wait_process(viewer, 30000), 0);
  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "PvxMain: Registering page [HELP]\n");
}
