// The SDL window backend (being filled in; behaves like the null one for now).
#include "platform/window_backend.h"

namespace platform::detail {

Window_Backend* make_sdl_window_backend() { return make_null_window_backend(); }

}  // namespace platform::detail
