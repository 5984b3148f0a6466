// Frame timing: buckets rolled once a second, the statistics line, and the interval
// sampler's ring.
#include <gtest/gtest.h>

#include "app/basegame.h"
#include "app/core/timing_sampler.h"
#include "platform/clock.h"
#include "testing/app_sandbox.h"

namespace {

TEST(TimingSampler, RingAverageLeavesOutTheNewestSample) {
  platform::use_manual_clock(100);
  timing_sampler s;
  EXPECT_EQ(s.sample(), 0u);  // no time has passed: nothing stored
  platform::advance_manual_time(30);
  EXPECT_EQ(s.sample(), 30u);
  EXPECT_EQ(s.average(1), 0u);  // the slot before the newest is empty
  platform::advance_manual_time(10);
  s.sample();
  platform::advance_manual_time(20);
  s.sample();
  EXPECT_EQ(s.average(1), 10u);
  EXPECT_EQ(s.average(2), 20u);  // (10 + 30) / 2
  EXPECT_EQ(s.average(0), 0u);
  EXPECT_EQ(s.average(101), 0u);
  EXPECT_EQ(s.minimum(), 10u);
  EXPECT_EQ(s.maximum(), 30u);
  s.format_stats(2);
  EXPECT_STREQ(s.status_text(), "Lo=10 < Avg=20 > Hi=30 of 2");
  s.format_stats(0);
  EXPECT_STREQ(s.status_text(), "Lo=0 < Avg=0 > Hi=0 of 0");
  platform::advance_manual_time(7);
  EXPECT_EQ(s.elapsed(), 7u);
  s.restart();
  EXPECT_EQ(s.elapsed(), 0u);
}

TEST(TimingSampler, RingWrapsAfterSlot100AndNeverReadsSlot0) {
  platform::use_manual_clock(0);
  timing_sampler s;
  for (int i = 1; i <= 101; ++i) {
    platform::advance_manual_time(platform::Millis(i));
    s.sample();
  }
  // 101 samples: slots 1..100 hold 1..100, slot 0 holds 101 and is the newest.
  EXPECT_EQ(s.current_slot(), 0);
  EXPECT_EQ(s.average(1), 100u);        // from slot 100
  EXPECT_EQ(s.average(2), (100u + 99u) / 2);
}

TEST(FrameTiming, RollGivesPerFrameFigures) {
  platform::use_manual_clock(5000);
  app_test::Sandbox box;
  program_info info;
  box.fill(info);
  basegame g(&info, 0);
  g.setup_timing();
  g.update_timing_stats();  // starts the period
  // No frame painted: the rate shown is 1000.
  EXPECT_EQ(g.frame_counters[6], 1000u);
  g.frame_counters[0] = 4;
  g.frame_counters[1] = 2;
  g.add_timing(2, 40);  // drawing
  g.add_timing(2, 60);
  g.add_timing(6, 30);  // map view (not counted in the total)
  g.add_timing(3, 20);  // presenting
  g.add_timing(10, 8);  // sound
  EXPECT_EQ(g.get_timing_total(2), 100u);
  EXPECT_EQ(g.get_timing_last(2), 60u);
  platform::advance_manual_time(1000);
  g.update_timing_stats();
  EXPECT_EQ(g.get_timing_period_total(0), 1000u);
  EXPECT_EQ(g.get_timing_period_total(4), 1000u - 128u);  // not accounted for
  EXPECT_EQ(g.get_timing_period_total(9), 70u);           // drawing less the view
  EXPECT_EQ(g.timing[2].previous_maximum, 60u);
  EXPECT_EQ(g.frame_counters[6], 4u);  // 1000 / (1000 / 4)
  EXPECT_EQ(g.frame_counters[7], 2u);
  EXPECT_EQ(g.get_previous_update_count(), 2u);
  EXPECT_EQ(g.get_timing_frame_count(), 0u);
  EXPECT_STREQ(g.status_text,
               "fps=4, rend=25, view=7, map=0, scr=5, upd=0, snd=2, misc=0, oth=218, tot=250");
  g.reset_timing();
  EXPECT_EQ(g.get_timing_period_total(2), 0u);
  EXPECT_EQ(g.timing[1].counted, 1u);  // the flags stay
  EXPECT_EQ(g.timing[0].held, 1u);
}

}  // namespace
