// The Multimedia Screen: a campaign scene ("Multimedia Screen", before or after a scenario)
// or a sub-scene it starts ("Custom Multimedia Screen"), played from a scene script over a
// still backdrop: texts and pictures fade in and out, narration plays and small animations
// run. Escape, Space or a press end it; a script with a WND record also ends by itself.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "screens/scene_script.h"
#include "ui/screen_panel.h"

class KVO_Draw_Area;
class KVO_Shape;
class pnl_pic;

class scr_multim : public screen_panel {
 public:
  static constexpr const char* NAME = "Multimedia Screen";
  static constexpr const char* SUB_NAME = "Custom Multimedia Screen";
  static constexpr int SLOTS = 50;

  // The scene of campaign c (1 to 5 or 8) before (beginning 1) or after scenario s.
  scr_multim(int campaign, int scenario, int beginning);
  // The sub-scene of that name in the media folder.
  explicit scr_multim(const char* scene_name);
  ~scr_multim() override;

  int is_finished() const { return finished; }
  int handle_idle() override;
  void draw() override;
  int key_down_action(int key, intptr_t lparam, int alt, int control, int shift) override;
  int handle_mouse_down(int button, int x, int y, int control, int shift) override;
  int handle_mouse_move(int x, int y, int control, int shift) override;
  intptr_t action(panel* from, int code, intptr_t value1, intptr_t value2) override;
  void set_focus(int flag) override;

  // Why the set-up failed, for the log; empty when the scene is ready or simply absent.
  const std::string& problem() const { return problem_; }

  std::string media_folder, script_path, shape_path;
  int32_t resource_id = -1;
  int32_t fade_time = 400;
  int32_t style = 1;   // 1 overlay, 2 slide show
  int started = 0, finished = 1;
  Scene_Script script;
  uint32_t start_time = 0, elapsed = 0;
  std::array<pnl_pic*, SLOTS> animations{};
  KVO_Shape* shape = nullptr;
  KVO_Draw_Area *backdrop = nullptr, *picture = nullptr, *blend = nullptr;
  scr_multim* sub_scene = nullptr;
  int sub_scenes_handled = 0;
  int32_t union_left = -1, union_top = -1, union_right = -1, union_bottom = -1;

 private:
  bool find_script(const std::string& file_name);
  bool load_script();
  bool make_areas();
  void start_sub_scenes();
  void paint_elements(int level);
  void start_animation(const Scene_Element& e);
  void end_animation(const Scene_Element& e);
  void draw_element_text(KVO_Draw_Area* area, const Scene_Element& e);
  void draw_element_frame(KVO_Draw_Area* area, Scene_Element& e, bool take_size);
  std::string problem_;
};
