// libskarn-setup.so: the launcher's setup library. It gives the launcher's texts by number
// from setup.str beside it, and says whether a display can be opened.
#include "launcher/pvx_setup_library.h"
#include "platform/display.h"
#include "platform/string_library.h"

#include <cstdlib>
#include <string>

namespace {

struct Setup final : PvxSetupObject {
  platform::String_Library texts;
};

const char* get_text(PvxSetupObject* self, std::uint32_t number) {
  const std::string* text = static_cast<Setup*>(self)->texts.find(number);
  return text ? text->c_str() : "";
}

// Our stand-in for the display libraries: ready when a display opens, else missing. The
// variable SKARN_SETUP_DIRECTX_STATE answers for it, so the launcher's other answers can be
// tried on a machine with a display.
std::uint32_t directx_state(PvxSetupObject*) {
  if (const char* forced = std::getenv("SKARN_SETUP_DIRECTX_STATE"); forced && *forced)
    return static_cast<std::uint32_t>(std::strtoul(forced, nullptr, 10));
  return platform::create_display() ? 1 : 2;
}

// Nothing is ever installed here, and nothing needs a restart.
std::uint32_t install_directx(PvxSetupObject*, const char*) { return 0; }

void release(PvxSetupObject* self) { delete static_cast<Setup*>(self); }

const PvxSetupTable table{get_text, directx_state, install_directx, release};

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int QorSetup_GetSetup(const char* data_folder, PvxSetupObject** out) {
  if (!out) return 0;
  auto* setup = new Setup;
  setup->table = &table;
  const std::string folder = data_folder ? data_folder : "";
  if (!setup->texts.load(folder + (folder.empty() ? "" : "\\") + "setup.dll")) {
    delete setup;
    *out = nullptr;
    return 0;
  }
  *out = setup;
  return 1;
}

__attribute__((visibility("default"))) int QorSetup_Startup(const char*) { return 1; }

__attribute__((visibility("default"))) int QorSetup_CheckDirectX() { return directx_state(nullptr) == 1 ? 1 : 0; }

__attribute__((visibility("default"))) int QorSetup_Shutdown() { return 1; }
}
