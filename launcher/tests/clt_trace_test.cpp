// Trace sinks and the assertion box: datagrams to a listening viewer, the debugger output,
// and an assertion's box, dump and exit code in a process of its own.
#include "launcher/clt_env.h"
#include "launcher/clt_trace.h"
#include "platform/local_datagram.h"
#include "platform/message_box.h"
#include "testing/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// A name no other test run uses at the same time: the last part of a fresh folder's name.
std::string unique_socket() {
  const testing_support::Temp_Dir dir;
  return "skarn-trace-test-" + dir.path().filename().string();
}

}  // namespace

TEST(CltTrace, EachCallArrivesAtTheViewerAsOneDatagram) {
  const std::string name = unique_socket();
  ::setenv("SKARN_TRACE_SOCKET", name.c_str(), 1);
  platform::Local_Datagram_Listener viewer;
  ASSERT_TRUE(viewer.open(name));
  {
    CltViewerSink sink;
    clt_Trace("PvxMain: ");
    clt_Trace("Registering page [%s]\n", "HELP");
  }
  const auto first = viewer.receive(5000), second = viewer.receive(5000);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->size(), 9u);
  EXPECT_EQ(*first, "PvxMain: ");
  EXPECT_EQ(second->size(), 24u);
  EXPECT_EQ(*second, "Registering page [HELP]\n");
  // With the sink gone nothing more is sent.
  clt_Trace("after\n");
  EXPECT_FALSE(viewer.receive(50));
  ::unsetenv("SKARN_TRACE_SOCKET");
}

TEST(CltTrace, WithoutAViewerTextsAreDropped) {
  ::setenv("SKARN_TRACE_SOCKET", (unique_socket() + "-nobody").c_str(), 1);
  CltViewerSink sink;
  clt_Trace("nobody listens\n");
  EXPECT_FALSE(platform::send_local_datagram(clt_TraceSocketName(), "x"));
  ::unsetenv("SKARN_TRACE_SOCKET");
}

TEST(CltTrace, ATraceIsCutAt1024Bytes) {
  struct Capture final : CltTraceSink {
    std::string text;
    void Write(const char* t) override { text = t; }
  } capture;
  clt_Trace("%s", std::string(5000, 'x').c_str());
  EXPECT_EQ(capture.text.size(), 1024u);
}

TEST(CltTraceDeathTest, TheDebuggerSinkWritesToStandardError) {
  EXPECT_EXIT(
      {
        CltDebugSink sink;
        clt_Trace("PvxMain: ");
        clt_Trace("Init started.\n");
        std::exit(0);
      },
      testing::ExitedWithCode(0), "PvxMain: Init started.\n");
}

// A demanded value that is empty fails before the store exists: the dump has nothing to show.
// The test runs in a fresh copy of the test program, where nothing has made the store yet.
TEST(CltTraceDeathTest, AnAssertionOffersNoEnvironmentAndEndsWithAFailure) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (int answer : {platform::IDRETRY, platform::IDCANCEL}) {
    const char* expected_dump = answer == platform::IDRETRY ? "Environment Dump: No environment present!" : "";
    EXPECT_EXIT(
        {
          platform::queue_message_box_answer(answer);
          clt_SetEnvValue("LauncherDir", "", 1);
          std::exit(0);
        },
        testing::ExitedWithCode(CLT_ASSERTION_EXIT_CODE),
        std::string("Guru meditation failure!: Assertion Failed: \"!strSecond.empty\\(\\)\"!.*") + expected_dump)
        << answer;
  }
}

TEST(CltTraceDeathTest, RetryDumpsTheStoreWhenThereIsOne) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        clt_SetEnvValue("Anchor", "Install", 1);
        platform::queue_message_box_answer(platform::IDRETRY);
        clt_SetEnvValue("DataDir", "", 1);
      },
      testing::ExitedWithCode(CLT_ASSERTION_EXIT_CODE), "Environment Dump: ANCHOR: Install\n__UNDEFINED: \\[Undefined\\]");
}
