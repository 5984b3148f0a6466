// Where the application object meets what the machine offers and this game cannot reach:
// the screen saver and the low-power mode, which the desktop and SDL look after (see
// setup_seams.h).
#include "app/setup_seams.h"

namespace seam {
// The desktop keeps its screen saver and power settings: SDL keeps the screen awake while the
// window is up, and the program has nothing of its own to switch.
bool screen_saver_active() { return false; }
void set_screen_saver_active(bool) {}
bool low_power_active() { return false; }
void set_low_power_active(bool) {}
}  // namespace seam
