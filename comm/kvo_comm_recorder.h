// The command recorder as the world's step sees it: whether a game is being recorded or
// played back, how records carry time, and the world time, view and chat records. Recorded
// games are not built yet: this is the one place that stands in for the recorder, and its
// bodies write nothing and read the end of a recording. Tests put a recorder of their own in
// the_comm_recorder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class KVO_Comm_Recorder {
 public:
  virtual ~KVO_Comm_Recorder() = default;

  // Read codes: 1 read, 2 out of sequence, 3 checkpoint mismatch, 4 another kind of record is
  // next, 0 the end of the recording; any other value is a failure. Writes give 1 on success.
  virtual int write_world_time(uint32_t, uint32_t, uint32_t) { return 0; }
  virtual int write_world_step(uint32_t) { return 0; }
  virtual int write_view(float, float, int32_t) { return 0; }
  virtual int write_chat(const char*) { return 0; }
  virtual int read_world_time(uint32_t&, uint32_t&, uint32_t&) { return 0; }
  virtual int read_world_step(uint32_t&) { return 0; }
  virtual int read_view(float&, float&, int32_t&) { return 0; }
  virtual int read_chat(std::string&, int32_t&) { return 0; }
  virtual void close_recording() { recording = 0; }
  virtual void close_replay() { replaying = 0; }

  // Above 0 while active.
  int32_t recording = 0;
  int32_t replaying = 0;
  // Records carry world time, previous world time and step instead of the step alone.
  uint8_t full_time = 0;
  // 0 twice the recorded step, 1 the step, 2 as fast as possible.
  int32_t speed_mode = 0;
  uint8_t follow = 0;
  int32_t followed_player = 0;
};

// The header before a multiplayer session save: 3,656 bytes, in its cleared form the
// version 17 (int32) and zeros. Sessions saves carry nothing else in it yet.
class KVO_MP_Saved_Games {
 public:
  static constexpr uint32_t HEADER_SIZE = 3656;
  static constexpr int32_t HEADER_VERSION = 17;
  static std::vector<uint8_t> clear_header();
};

// The application's recorder; none while no game is recorded or replayed.
extern KVO_Comm_Recorder* the_comm_recorder;
// Set by the world when a recording write fails in a multiplayer game.
extern int32_t recording_failed;
