// The one panel system: the named-panel ring, the current, modal, capture and focus
// panels, the palette cache, the input-method switch and the input gate.
#pragma once

#include <array>
#include <cstdint>
#include <string>

class panel;

namespace ui {
using Palette_Ref = void*;
}

struct panel_ring_node {
  panel* item = nullptr;
  panel_ring_node* prev = nullptr;
  panel_ring_node* next = nullptr;
};

class panel_system {
 public:
  panel_system();
  virtual ~panel_system();   // the exit handler's work
  panel_system(const panel_system&) = delete;
  panel_system& operator=(const panel_system&) = delete;

  virtual int release_sounds();
  virtual int reload_sounds();

  panel* find_panel(const char* name);
  int set_current_panel(const char* name, int also_modal);
  int restore_previous_panel(int destroy);
  void set_modal_panel(panel* p);
  int restore_previous_modal_panel();
  int destroy_panel(const char* name);
  panel* get_current_panel() const { return current_panel; }
  panel* get_mouse_capture_panel() const { return capture_panel; }
  panel* get_modal_panel() const { return modal_panel; }
  panel* get_focus_panel() const { return focus_panel; }
  void mark_all_for_rerender();

  void disable_input() { input_enabled = 0; }
  void enable_input() { input_enabled = 1; }
  int is_input_enabled() const { return input_enabled; }

  ui::Palette_Ref get_palette(const char* name, int resource_id, int system_colours);
  void release_palette(ui::Palette_Ref palette);

  void disable_ime();
  void enable_ime();
  void save_ime_ui_setting();
  void restore_ime_ui_setting();

  // Used by the panel constructor and destructor.
  bool register_panel(panel* p);
  void unregister_panel(panel* p);
  void forget_panel(panel* p);   // clears every pointer that names p
  int named_count() const { return count; }
  // Deletes every registered panel and empties the palette cache (the exit handler's
  // steps 2 and 3); tests use it to start from a clean system.
  void shutdown();

  panel* capture_panel = nullptr;
  panel* focus_panel = nullptr;
  panel* modal_panel = nullptr;
  panel* current_panel = nullptr;
  panel_ring_node* ring = nullptr;
  int32_t count = 0;
  panel* saved_focus = nullptr;
  std::array<ui::Palette_Ref, 10> palette_handles{};
  std::array<std::string, 10> palette_names{};
  std::array<int32_t, 10> palette_refs{};
  std::array<int32_t, 10> palette_ids{};
  int32_t ime_attached = 1;
  int32_t ime_setting_saved = 0;
  int32_t saved_ime_setting = 0;
  int32_t input_enabled = 1;
  int32_t colours_saved = 0;
};

extern panel_system the_panel_system;

// Set while the panel system is torn down after the program entry returned: the window
// layer may be gone by then, so panels dying then make no calls into it.
extern bool panel_system_exiting;

// Shared 512-character buffer for panel::get_string and panel::get_help_message.
extern char panel_string_buffer[512];
