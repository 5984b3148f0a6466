// The main of the unit test programs. They run on the headless backend, as the suite starts
// them; a program started by hand or from a debugger (no SKARN_BACKEND set) gets the same,
// and so do the processes its tests start. SKARN_BACKEND=sdl still picks the real one.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  setenv("SKARN_BACKEND", "null", 0);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
