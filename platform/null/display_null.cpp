// The headless display: frames are kept by the display itself, nothing is shown.
#include "platform/display_backend.h"

namespace platform::display_backend {

namespace {
class Null_Presenter : public Presenter {
 public:
  void show(const Presented_Frame&) override {}
  void set_full_screen(bool, std::int32_t, std::int32_t) override {}
};
}  // namespace

std::unique_ptr<Presenter> make_null_presenter() { return std::make_unique<Null_Presenter>(); }

}  // namespace platform::display_backend
