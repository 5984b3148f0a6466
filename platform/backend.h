// Which backend the platform layer runs on: the real SDL one or the headless null one.
#pragma once

namespace platform {

enum class Backend { null, sdl };

// Chosen once, before any window or surface exists. Without a call, the environment
// variable SKARN_BACKEND ("null" or "sdl") decides; the default is sdl.
void select_backend(Backend backend);
Backend current_backend();

}  // namespace platform
