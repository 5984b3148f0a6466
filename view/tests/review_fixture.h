// The view's test fixture: a headless draw session and the stand-alone view over the
// default world (view/view_review.h).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "media/kvo_draw_area.h"
#include "testing/draw_session.h"
#include "view/view.h"
#include "view/view_review.h"
#include "world/kvo_map.h"
#include "world/vorsk_world.h"

namespace testing_support {

inline const std::string view_data_dir = SKARN_GAME_DIR "/data/";

struct Screen {
  int width, height;
};
constexpr Screen SCREENS[3] = {{800, 600}, {1024, 768}, {1280, 1024}};

class Review {
 public:
  Review(int width, int height, int sight = 1, int map_size = 48) : session(width, height, "view test") {
    if (session.ok()) review = std::make_unique<View_Review>(session.system.get(), view_data_dir, width, height, map_size, sight);
  }
  ~Review() { view_game_state() = View_Game_State{}; }
  bool ok() const { return review && review->ok(); }
  std::vector<uint8_t> pixels() const {
    std::vector<uint8_t> out;
    for (int y = 0; y < review->height; ++y) out.insert(out.end(), review->area->rows[y], review->area->rows[y] + review->width);
    return out;
  }
  // The terrain buffer row by row from its ring origin.
  std::vector<uint8_t> terrain() const {
    const View_Terrain_Buffer& b = review->map_view->terrain_buffer;
    std::vector<uint8_t> out;
    for (int y = 0; y < b.height(); ++y) out.insert(out.end(), b.rows()[y], b.rows()[y] + b.width());
    return out;
  }
  // The frame drawn again from nothing at the same origin.
  std::vector<uint8_t> full_redraw() {
    review->map_view->set_redraw(2);
    review->draw();
    return pixels();
  }
  view& v() { return *review->map_view; }
  KVO_Map& map() { return *review->world->map; }
  testing_support::Headless_Draw_Session session;
  std::unique_ptr<View_Review> review;
};

}  // namespace testing_support
