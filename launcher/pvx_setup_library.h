// The setup library's interface as both sides see it: four C exports and the setup object,
// a table of four operations called by their place.
#pragma once

#include <cstdint>

extern "C" {

struct PvxSetupObject;

struct PvxSetupTable {
  // 1: a text by number (zero-terminated, copied by the caller at once).
  const char* (*GetText)(PvxSetupObject* self, std::uint32_t number);
  // 2: 1 ready, 4 drop the start silently, else missing.
  std::uint32_t (*GetDirectXState)(PvxSetupObject* self);
  // 3: 0 installed, else installed with a restart needed.
  std::uint32_t (*InstallDirectX)(PvxSetupObject* self, const char* folder);
  // 4: called once, when the launcher ends.
  void (*Release)(PvxSetupObject* self);
};

struct PvxSetupObject {
  const PvxSetupTable* table;
};

using PvxGetSetupFunction = int (*)(const char* data_folder, PvxSetupObject** out);
using PvxStartupFunction = int (*)(const char* data_folder);
using PvxCheckDirectXFunction = int (*)();
using PvxShutdownFunction = int (*)();
}
