// The Multimedia Screen (see the header): its set-up, timeline, painting and input.
#include "screens/vorsk_screen_multimedia.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/core/program_info.h"
#include "app/core/registry_key.h"
#include "app/core/resource_file.h"
#include "app/vorsk_game.h"
#include "media/kvo_draw_area.h"
#include "media/kvo_shape.h"
#include "media/kvo_stream_manager.h"
#include "media/span_renderer.h"
#include "platform/files.h"
#include "ui/panel_host.h"
#include "ui/panel_system.h"
#include "ui/pnl_pic.h"
#include "ui/render_area.h"

namespace {

// Plays one scripted scene. A constructor finds the script, loads backdrop, pictures and blend
// tables, and clears finished only when all the steps have worked. From then on handle_idle keeps
// the clock and passes the elements to the timeline, which reaches back through Screen_Hooks,
// while draw paints them. The elements' status and level are the shared state: painting reads them
// and itself moves elements on to SHOWN or OVER. An outer scene holds its clock until its
// sub-scene has finished.
constexpr const char* TAG = "scr_multim::pe";
constexpr int KEY_ESCAPE = 27, KEY_SPACE = 32;

VORSK_Game* game() { return the_vorsk_game(); }

// The scene's start and end lines, where a developer watching the program sees them.
void trace_line(const std::string& line) { std::fprintf(stderr, "scene: %s\n", line.c_str()); }

// Both corners are inclusive, hence the minus one: x 10 with width 100 covers 10 to 109.
Draw_Rect element_rect(const Scene_Element& e) { return {e.x, e.y, e.x + e.width - 1, e.y + e.height - 1}; }

// Gives the timeline its sounds, redraws and animations. The two animation calls come in as
// functions because the screen's own methods for them are private, and only lambdas made inside
// the screen can reach them.
class Screen_Hooks : public Scene_Timeline_Hooks {
 public:
  explicit Screen_Hooks(scr_multim& s, std::function<void(const Scene_Element&)> start,
                        std::function<void(const Scene_Element&)> end)
      : screen(s), start_(std::move(start)), end_(std::move(end)) {}
  void redraw(int level) override { screen.set_redraw(level); }
  // Returns the stream's id, or -1 when there is no stream manager or the sound won't open. The
  // name is taken relative to the campaign folder, not to media_folder.
  int32_t start_sound(const std::string& name) override {
    VORSK_Game* g = game();
    if (!g || !g->stream_manager) return -1;
    const int id = g->stream_manager->open_stream(("campaign\\" + name).c_str(), 6, 0, 0);
    if (id < 0) {
      trace_line("the sound campaign\\" + name + " cannot be played");
      return -1;
    }
    g->stream_manager->play(id);
    return id;
  }
  bool sound_playing(int32_t stream) override {
    VORSK_Game* g = game();
    return g && g->stream_manager && g->stream_manager->is_playing(stream);
  }
  // A negative id is ignored, so the -1 of a failed start_sound may be passed here.
  void close_sound(int32_t stream) override {
    VORSK_Game* g = game();
    if (g && g->stream_manager && stream >= 0) g->stream_manager->close_stream(stream);
  }
  void start_animation(const Scene_Element& e) override { start_(e); }
  void end_animation(const Scene_Element& e) override { end_(e); }
  void trace(const std::string& line) override { trace_line(line); }

 private:
  scr_multim& screen;
  std::function<void(const Scene_Element&)> start_, end_;
};

}  // namespace

// Each early return leaves finished at 1 and started at 0, so a scene that isn't there looks like
// one already over. error is set as well when the backdrop, the resource number or the script
// fails.
scr_multim::scr_multim(int campaign, int scenario, int beginning) : screen_panel(NAME) {
  fade_time = 400;
  style = 1;
  span_set_draw_mode(0, 0);
  if (campaign > 8 || scenario > 8 || beginning > 1 || campaign < 0 || scenario < 0 || beginning < 0) return;
  VORSK_Game* g = game();
  if (!g) return;
  const bool x = g->get_campaign_kind() == 2;
  const char* prefix = x ? "xc" : "c";
  char name[300];
  // Campaign 3, scenario 2, beginning 1 gives "c3s2_beg", or "xc3s2_beg" when the campaign kind is
  // 2. Script and pictures share this name.
  std::snprintf(name, sizeof name, "%s%ds%d_%s", prefix, campaign, scenario, beginning ? "beg" : "end");
  if (!find_script(std::string(name) + ".mm")) return;
  script_path = media_folder + name + ".mm";
  shape_path = media_folder + name + ".slp";
  char backdrop_name[300];
  // The split prefix still yields whole names: campaign 3 gives "backgrd3" or "xbackgrd3".
  std::snprintf(backdrop_name, sizeof backdrop_name, "%s%sackgrd%d", media_folder.c_str(), x ? "xb" : "b", campaign);
  if (!setup(g->main_render_area(), backdrop_name, -1)) {
    error = 1;
    problem_ = std::string("the backdrop ") + backdrop_name + " cannot be set up";
    return;
  }
  set_palette(backdrop_name, -1);
  set_background(backdrop_name, -1);
  if (render_area) {
    char mix[300];
    std::snprintf(mix, sizeof mix, "%s%scam%d.bln", media_folder.c_str(), x ? "x" : "", campaign);
    render_area->load_mix_tables(mix);
  }
  // Must be set before load_script, which falls back on this resource when the script file can't
  // be read.
  resource_id = scene_resource_id(campaign, scenario, beginning != 0);
  if (resource_id < 0) {
    error = 1;
    return;
  }
  if (!load_script()) {
    error = 1;
    return;
  }
  shape = new KVO_Shape(shape_path.c_str(), -1);
  if (!shape->is_loaded()) {
    problem_ = "the scene's pictures " + shape_path + " cannot be read";
    return;
  }
  set_design_size(800, 600);
  if (!make_areas()) return;
  started = 1;
  finished = 0;
}

// Here the one name selects script, pictures, backdrop and blend tables alike. resource_id stays
// -1, so the script has to come from a file.
scr_multim::scr_multim(const char* scene_name) : screen_panel(SUB_NAME) {
  fade_time = 500;
  style = 2;
  span_set_draw_mode(0, 0);
  VORSK_Game* g = game();
  const std::string n = scene_name ? scene_name : "";
  if (!g || n.empty() || !find_script(n + ".mm")) return;
  script_path = media_folder + n + ".mm";
  shape_path = media_folder + n + ".slp";
  if (!setup(g->main_render_area(), (media_folder + n).c_str(), -1)) {
    error = 1;
    return;
  }
  if (render_area) render_area->load_mix_tables((media_folder + n + ".bln").c_str());
  if (!load_script()) {
    error = 1;
    return;
  }
  shape = new KVO_Shape(shape_path.c_str(), -1);
  if (!shape->is_loaded()) return;
  set_design_size(800, 600);
  if (!make_areas()) return;
  started = 1;
  finished = 0;
}

scr_multim::~scr_multim() {
  delete sub_scene;
  delete shape;
  delete backdrop;
  delete picture;
  delete blend;
  // The animation panels are children of the screen and go with it.
  animations.fill(nullptr);
  VORSK_Game* g = game();
  // Sounds still marked SHOWN hold an open stream; without this they would outlive the scene that
  // started them.
  for (Scene_Element& e : script.elements)
    if (e.kind == Scene_Element::SND && e.status == Scene_Element::SHOWN && e.stream != -1 && g && g->stream_manager) {
      g->stream_manager->stop(e.stream);
      g->stream_manager->close_stream(e.stream);
    }
  // set_focus hides the cursor while the scene has focus, so a scene destroyed in that state has
  // to bring it back.
  if (VORSK_Game* gg = game(); gg && has_focus()) gg->show_cursor();
}

// Leaves media_folder at the folder where the search ended. The constructors build the other paths
// from it, so this has to run first.
bool scr_multim::find_script(const std::string& file_name) {
  VORSK_Game* g = game();
  const char* campaigns = g && g->prog_info ? g->prog_info->folder(program_info::CAMPAIGN_FOLDER) : "campaign\\";
  media_folder = std::string(campaigns ? campaigns : "") + "media\\";
  if (platform::file_exists(media_folder + file_name)) return true;
  const char* cd = g && g->registry ? g->registry->read_string(0, "CDPath") : nullptr;
  if (!cd || !*cd) return false;
  // The path is joined without a separator, so the registry value has to end in one: "D:\" gives
  // "D:\game\campaign\media\".
  media_folder = std::string(cd) + "game\\campaign\\media\\";
  return platform::file_exists(media_folder + file_name);
}

// Prefers the file on disk to the built-in resource. The text is parsed into a local script and
// moved over only on success, so a bad script leaves the member as it was and its reason in
// problem_.
bool scr_multim::load_script() {
  std::vector<uint8_t> bytes;
  if (auto file = platform::read_whole_file(script_path)) {
    bytes = std::move(*file);
  } else if (resource_id >= 0) {
    int owned = 0;
    int32_t size = 0;
    uint8_t* data = get_resource_data(resource_type_bina, uint32_t(resource_id), owned, size);
    if (!data) {
      problem_ = "the scene script " + script_path + " cannot be read";
      return false;
    }
    // The bytes are copied so that the resource can be released before parsing. A negative size
    // counts as 0.
    bytes.assign(data, data + std::max<int32_t>(size, 0));
    if (owned) free_resource_data(data);
    else release_mapped_resource(data, size);
  } else {
    problem_ = "the scene script " + script_path + " cannot be read";
    return false;
  }
  // Splits the packed colour, lowest byte first: 0x102030 becomes 0x30, 0x20, 0x10.
  const uint8_t colour[3] = {uint8_t(text_colour & 0xff), uint8_t((text_colour >> 8) & 0xff),
                             uint8_t((text_colour >> 16) & 0xff)};
  std::string why;
  Scene_Script read;
  if (!read_scene_script(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), fade_time,
                         [this](int id) {
                           const char* t = get_string(id);
                           return std::string(t ? t : "");
                         },
                         colour, read, why)) {
    problem_ = script_path + ": " + why;
    return false;
  }
  script = std::move(read);
  return true;
}

// Areas made before a failure stay in their members, and the destructor frees them.
bool scr_multim::make_areas() {
  if (!render_area || !render_area->system) return false;
  const char* names[3] = {"scr_mm-bak", "scr_mm-pic", "scr_mm-bln"};
  KVO_Draw_Area** areas[3] = {&backdrop, &picture, &blend};
  for (int i = 0; i < 3; ++i) {
    *areas[i] = new KVO_Draw_Area(names[i], 1);
    if (!(*areas[i])->init(render_area->system, 800, 600, 0, 0) || !(*areas[i])->get_surface()) return false;
    if (i == 0 && get_background() && ui::area_lock(backdrop, TAG)) {
      ui::shape_draw(backdrop, get_background(), 0, 0, 0);
      ui::area_unlock(backdrop);
    }
    // Picture starts as a copy of the backdrop, which the first pass has just filled; the order of
    // names therefore matters.
    if (i == 1) backdrop->copy_to(picture, 0, 0, nullptr, 1);
  }
  return true;
}

// A sub-scene that fails to set up keeps finished at 1, so handle_idle doesn't wait for it.
void scr_multim::start_sub_scenes() {
  if (script.elements.empty() || finished) return;
  for (const Scene_Element& e : script.elements) {
    if (e.kind != Scene_Element::MULT || !e.has_text) continue;
    auto* s = new scr_multim(e.text.c_str());
    // Only the last one plays; one made before it would never be seen.
    delete sub_scene;
    sub_scene = s;
    the_panel_system.set_current_panel(SUB_NAME, 0);
  }
}

int scr_multim::handle_idle() {
  if (started) {
    if (style == 2) {
      started = 0;
      start_time = ui::host::now_ms();
    } else {
      // handle_idle comes back here again and again while a sub-scene plays; the flag keeps the
      // sub-scenes from being started anew each time.
      if (!sub_scenes_handled) {
        sub_scenes_handled = 1;
        start_sub_scenes();
      }
      // Returning here leaves start_time unset, so the time spent in the sub-scene doesn't count
      // against this scene.
      if (sub_scene && !sub_scene->finished) return 0;
      // A finished sub-scene goes, and this scene's own timeline starts.
      delete sub_scene;
      sub_scene = nullptr;
      started = 0;
      start_time = ui::host::now_ms();
    }
  }
  const uint32_t now = ui::host::now_ms();
  // Unsigned subtraction stays right when the millisecond counter wraps: from 0xFFFFFFF0 to 0x10
  // is 32 ms.
  elapsed = now - start_time;
  if (script.end_mode == 0 && elapsed > uint32_t(script.length)) finished = 1;
  Screen_Hooks hooks(*this, [this](const Scene_Element& e) { start_animation(e); },
                     [this](const Scene_Element& e) { end_animation(e); });
  update_scene_elements(script.elements, elapsed, now, fade_time, hooks);
  VORSK_Game* g = game();
  if (g && !g->idle_busy) g->set_arrow_cursor();
  // The sub-scene only hands the screen back by name. Its owner deletes it on a later idle call,
  // once it sees finished.
  if (style == 2 && finished) {
    the_panel_system.set_current_panel(NAME, 0);
    return 0;
  }
  return panel::handle_idle();
}

// The element's id is its slot, 0 to 49, and others are ignored. Starting in a used slot replaces
// the animation there; a failed set-up leaves the slot empty.
void scr_multim::start_animation(const Scene_Element& e) {
  if (e.id < 0 || e.id >= SLOTS) return;
  pnl_pic*& slot = animations[size_t(e.id)];
  delete slot;
  slot = new pnl_pic();
  if (!slot->setup(render_area, this, e.x, e.y, e.width, e.height, (media_folder + e.text).c_str(), -1, 0, 1)) {
    delete slot;
    slot = nullptr;
    return;
  }
  // A rate of 0 frames a second would divide by zero: it runs at one a second.
  const int fps = e.bytes[2] ? e.bytes[2] : 1;
  // The last argument is whole milliseconds per frame: 15 frames a second gives 66.
  slot->animate(e.bytes[0], e.bytes[1], 1000 / fps);
  slot->set_backdrop(get_background());
}

void scr_multim::end_animation(const Scene_Element& e) {
  if (e.id < 0 || e.id >= SLOTS) return;
  delete animations[size_t(e.id)];
  animations[size_t(e.id)] = nullptr;
}

void scr_multim::draw() {
  // Read before the base class draws, so that painting follows the level that was asked for.
  const int level = redraw_level;
  if (level >= 2) {
    screen_panel::draw();
    trace_line("RedrawFull");
  }
  paint_elements(level);
  redraw_level = 0;
}

void scr_multim::draw_element_text(KVO_Draw_Area* area, const Scene_Element& e) {
  if (!e.has_text || e.text.empty()) return;
  static constexpr int FONTS[5] = {15, 16, 20, 21, 23};
  // For a text, frame is a font choice: 1 to 4 pick 16, 20, 21 or 23, and anything else 15.
  // Likewise bytes holds the red, green and blue of the text.
  const int font = e.frame >= 1 && e.frame <= 4 ? FONTS[e.frame] : FONTS[0];
  ui::Text_Context dc(area, TAG);
  if (!dc.ok()) return;
  dc.select_font(ui::host::get_font(font, nullptr, nullptr));
  dc.draw_text(e.text, {e.x, e.y, e.x + e.width - 1, e.y + e.height - 1}, ui::Text_Context::DT_WORDBREAK,
               ui::make_rgb(e.bytes[0], e.bytes[1], e.bytes[2]));
}

void scr_multim::draw_element_frame(KVO_Draw_Area* area, Scene_Element& e, bool take_size) {
  if (!shape || !shape->is_loaded()) return;
  // With take_size the element takes on the frame's real size, so the rectangles later blended by
  // element_rect fit the picture.
  if (take_size) {
    int32_t w = 0, h = 0;
    if (shape->get_frame_size(e.frame, w, h)) e.width = w, e.height = h;
  }
  if (!ui::area_lock(area, TAG)) return;
  ui::shape_draw(area, shape, e.frame, e.x, e.y);
  ui::area_unlock(area);
}

void scr_multim::paint_elements(int level) {
  if (script.elements.empty() || finished || !render_area) return;
  using E = Scene_Element;
  // A full redraw cuts fades short: what was fading in is drawn complete, and what was fading out
  // is not drawn at all. Pictures go first so that texts lie over them.
  if (level >= 2) {
    for (E& e : script.elements) {
      if (e.kind == E::PICT && (e.status == E::FADING_IN || e.status == E::SHOWN)) {
        draw_element_frame(render_area, e, false);
        e.status = E::SHOWN;
      } else if (e.kind == E::PICT && e.status == E::FADING_OUT) {
        e.status = E::OVER;
      }
    }
    for (E& e : script.elements) {
      if (e.kind == E::TEXT && (e.status == E::FADING_IN || e.status == E::SHOWN)) {
        draw_element_text(render_area, e);
        e.status = E::SHOWN;
      } else if (e.kind == E::TEXT && e.status == E::FADING_OUT) {
        e.status = E::OVER;
      }
    }
    return;
  }
  if (!backdrop || !picture || !blend) return;
  // Fading out, over the backdrop.
  if (style == 1)
    for (E& e : script.elements) {
      if ((e.kind != E::TEXT && e.kind != E::PICT) || e.status != E::FADING_OUT) continue;
      // Level 100 would be the whole picture, so a fade-out starts blending at 99 and ends at 0,
      // where the plain backdrop is copied.
      if (e.level == 100) e.level = 99;
      Draw_Rect r = element_rect(e);
      if (e.level > 0) {
        render_area->mix_copy(r.x0, r.y0, r, picture, backdrop, blend, e.level);
      } else {
        backdrop->copy_to(render_area, r.x0, r.y0, &r, 0);
        // The first copy got r by address, so it is rebuilt before the second. That one wipes the
        // element from the picture area too, or later blends over the same spot would show it
        // again.
        r = element_rect(e);
        backdrop->copy_to(picture, r.x0, r.y0, &r, 0);
        e.status = E::OVER;
      }
    }
  // Composing what starts into the picture area.
  bool any = false;
  for (E& e : script.elements) {
    if (e.kind != E::PICT || e.status != E::FADING_IN) continue;
    any = true;
    // Level 0 means not yet composed. Setting it to 1 afterwards makes sure an element is drawn
    // into the picture area once per fade.
    if (e.level != 0) continue;
    if (style == 2) {
      // In a slide show the previous slide becomes the area to fade from. It must be saved before
      // the background overwrites the picture area.
      picture->copy_to(backdrop, 0, 0, nullptr, 1);
      if (get_background() && ui::area_lock(picture, TAG)) {
        ui::shape_draw(picture, get_background(), 0, 0, 0);
        ui::area_unlock(picture);
      }
    }
    draw_element_frame(picture, e, true);
    e.level = 1;
  }
  for (E& e : script.elements) {
    if (e.kind != E::TEXT || e.status != E::FADING_IN) continue;
    any = true;
    if (e.level != 0) continue;
    draw_element_text(picture, e);
    e.level = 1;
  }
  if (!any) return;
  // Revealing.
  if (style == 1) {
    for (E& e : script.elements) {
      // Level 1 only marks an element as composed, so there is nothing to reveal yet.
      if ((e.kind != E::TEXT && e.kind != E::PICT) || e.status != E::FADING_IN || e.level <= 1) continue;
      Draw_Rect r = element_rect(e);
      if (e.level < 100) {
        render_area->mix_copy(r.x0, r.y0, r, picture, backdrop, blend, e.level);
      } else {
        picture->copy_to(render_area, r.x0, r.y0, &r, 1);
        e.status = E::SHOWN;
      }
    }
    return;
  }
  // A slide show reveals one rectangle enclosing all the elements, at the level of the last one.
  // The bounds live in members and only widen, so the area of an earlier, larger slide is covered
  // as well: 10 to 109 joined with 50 to 299 gives 10 to 299.
  int last = -1;
  for (E& e : script.elements) {
    if ((e.kind != E::TEXT && e.kind != E::PICT) || e.status != E::FADING_IN || e.level <= 1) continue;
    const Draw_Rect r = element_rect(e);
    union_left = union_left < 0 ? r.x0 : std::min(union_left, r.x0);
    union_top = union_top < 0 ? r.y0 : std::min(union_top, r.y0);
    union_right = std::max(union_right, r.x1);
    union_bottom = std::max(union_bottom, r.y1);
    last = e.level;
    if (e.level >= 100) e.status = E::SHOWN;
  }
  if (last < 0) return;
  Draw_Rect u{union_left, union_top, union_right, union_bottom};
  if (last >= 100) picture->copy_to(render_area, u.x0, u.y0, &u, 1);
  else render_area->mix_copy(u.x0, u.y0, u, picture, backdrop, blend, last);
}

// Only sets the flag; the change of screen follows from handle_idle.
int scr_multim::key_down_action(int key, intptr_t, int, int, int) {
  if (key == KEY_ESCAPE || key == KEY_SPACE) finished = 1;
  return 0;
}

int scr_multim::handle_mouse_down(int, int, int, int, int) {
  finished = 1;
  return 1;
}

int scr_multim::handle_mouse_move(int x, int y, int control, int shift) {
  return panel::handle_mouse_move(x, y, control, shift);
}

intptr_t scr_multim::action(panel* from, int code, intptr_t value1, intptr_t value2) {
  return panel_ez::action(from, code, value1, value2);
}

// Hiding and showing the cursor go in pairs with gaining and losing focus; the destructor covers
// the case where focus is never lost.
void scr_multim::set_focus(int flag) {
  screen_panel::set_focus(flag);
  VORSK_Game* g = game();
  if (!g) return;
  if (flag) g->hide_cursor();
  else g->show_cursor();
}
