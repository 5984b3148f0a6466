// Headless sound backend: the device always opens (unless a test says otherwise) and mixes
// only when null_audio_render asks, so tests read exact samples and positions.
#include "platform/audio_internal.h"

namespace platform {
namespace {

class Null_Audio_Backend final : public Audio_Backend {
 public:
  bool open(std::shared_ptr<Mixer_State>) override { return true; }
  bool reformat(const Wave_Format&) override { return true; }
  void close() override {}
};

}  // namespace

std::unique_ptr<Audio_Backend> make_null_audio_backend() {
  return std::make_unique<Null_Audio_Backend>();
}

}  // namespace platform
