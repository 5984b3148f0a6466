// The command recorder: a recorded game is the starting world as a saved game with, appended
// to the same file as the game runs, every command executed, every world time step, the local
// view and the players' notice lines, with checkpoints of the world at regular steps and
// snapshots of the world at the players' markers. A replay loads the start and reads the same
// records back in the same order.
//
// File (little-endian): int32 H (where the command log begins; -H while recording, so that
// the recording of a program that dies is still found), int32 the first snapshot (0 none),
// the compressed saved game, at H the seven-int header (version 3, checkpoint interval,
// multiplayer flag, recorded player, map visibility, sequence flag, and the length of the
// log after the header, written when the recording is closed: 0 while recording and in
// recordings closed before it was kept) and then the records. A record is int32 kind, with the sequence flag one running count
// byte, then its body:
//   0 checkpoint  6 x int32: 0, the three player count sums, 0, the world time
//   1 command     int32 length, the command record, int32 world time of its execution
//   2 time step   int32 the step in ms
//   3 view        float x, float y, int32 the current player
//   4 notice      int32 -1, int32 text length + 1, the text and its NUL
// A snapshot block in the stream is a saved game whose two leading raw int32 are where the
// records go on and the next snapshot.
//
// Every length and position read from a file is checked against the file, so a damaged or
// hostile recording ends the replay and never reads past what it holds. A replay tells a
// whole recording's end from one cut short (a recording never closed, a file shorter than
// its closed length) or damaged (a kind no record has, a length out of range).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class KVO_Comm_Recorder {
 public:
  static constexpr int32_t VERSION = 3;
  static constexpr int32_t CHECKPOINT_INTERVAL = 500;
  static constexpr int32_t HEADER_FIELDS = 7;
  static constexpr int32_t MAX_COMMAND = 4000;
  static constexpr int32_t MAX_NOTICE = 4096;
  // The first field of a checkpoint that carries the world's digest in its fifth.
  static constexpr int32_t CHECKPOINT_WITH_DIGEST = 1;
  // Answers of the reads and writes besides 1 (done) and 0 or less (failed, or the end).
  // A sequence error still reads its record whole, so the replay can go on after it.
  static constexpr int SEQUENCE_ERROR = 2, CHECKPOINT_DIFFERS = 3, OTHER_KIND = 4, NOT_REPLAYING = 6,
                       NOT_RECORDING = 7;
  // What a replay met besides whole records, kept until the world takes it (take_problem):
  // the running count out of order, a checkpoint that differs, the file ending inside a
  // record or before the recording was closed, a record no reader can take.
  enum Problem : int32_t { NO_PROBLEM = 0, OUT_OF_ORDER = 2, DIFFERS = 3, CUT = 10, DAMAGED = 11 };

  // What the recorder asks of the world it records or replays: set by whoever opens a
  // recording or a replay (the world's saved-game code).
  struct World_Access {
    // The three per-player count sums and the world time, for checkpoints.
    std::function<void(int32_t sums[3], uint32_t& world_time)> state;
    // The world's digest of its objects and random value, which our checkpoints carry in
    // their first and fifth fields (left 0 in older recordings, which are compared without).
    std::function<int32_t()> digest;
    // Snapshots: the world written into and read from the open compressed stream.
    std::function<int(int handle)> save_to_stream;
    std::function<int(int handle)> load_from_stream;
    // Before and after a snapshot load (the Game Screen lets go of the world and takes it
    // again); the current player and its view are kept across it.
    std::function<void()> before_load, after_load;
    std::function<void(int32_t& player, float& x, float& y)> get_view;
    std::function<void(int32_t player, float x, float y)> set_view;
  };

  virtual ~KVO_Comm_Recorder();

  // ---- recording ----
  // Appends the header to the file (which holds the start as a recorded saved game).
  int open_recording(const std::string& path, int32_t multiplayer, int32_t player, int32_t map_visibility,
                     bool sequence);
  virtual void close_recording();
  void close();
  int write_command(const uint8_t* bytes, int32_t length, int32_t world_time);
  // A time step record, and the checkpoint after every 500th.
  virtual int write_world_step(uint32_t step);
  virtual int write_world_time(uint32_t time, uint32_t previous, uint32_t) { return write_world_step(time - previous); }
  int write_checkpoint();
  virtual int write_view(float x, float y, int32_t player);
  int write_notice(const char* text, int32_t value);
  virtual int write_chat(const char* line) { return write_notice(line, -1); }
  int write_snapshot();
  // Loads the recording's start into the world, so that the recording goes on from exactly
  // the state a replay loads (as after every snapshot).
  int reload_start();

  // ---- replay ----
  // -1 when the file cannot be opened or its header is not a recording's.
  int open_replay(const std::string& path, bool dont_ignore_sync = false);
  virtual void close_replay();
  // 1 when the records of the step just begun (its commands and notices) lie whole in the
  // file, so that the step can run as recorded; else 0, with the problem noted.
  virtual int step_is_whole();
  int read_command(std::vector<uint8_t>& out, int32_t& world_time);
  virtual int read_world_step(uint32_t& step);
  virtual int read_world_time(uint32_t& time, uint32_t& previous, uint32_t& step);
  int read_checkpoint(int32_t world_time_offset);
  virtual int read_view(float& x, float& y, int32_t& player);
  int read_notice(std::string& text, int32_t& value);
  virtual int read_chat(std::string& text, int32_t& value) { return read_notice(text, value); }
  // Snapshot jumps: load_snapshot reads the block at the file's position and continues after
  // it; back and forward go to the neighbours of the current block in the chain.
  int load_snapshot(bool back);
  int snapshot_back();
  int snapshot_forward();
  bool has_next_snapshot() const { return replaying > 0 && next_snapshot > 0; }
  bool has_previous_snapshot() const { return replaying > 0 && previous_snapshot > 0; }
  // The worst problem met since the last call (damage before a cut before a difference
  // before a count out of order), and clears it.
  int32_t take_problem();
  // Why a replay that read no more records stops: NO_PROBLEM at the end of a whole
  // recording (closed, and read to the length it was closed with), CUT at the end of one
  // that was never closed or was cut short, DAMAGED at a record that no reader could take.
  int32_t replay_end();

  // Where the saved game of the start ends (records begin at H + 28), for the loader.
  int32_t log_header_position() const { return header_position; }
  const std::vector<int32_t>& snapshots() const { return snapshot_list; }

  World_Access world;

  // Above 0 while active.
  int32_t recording = 0;
  int32_t replaying = 0;
  // Kept 0: records carry the step alone.
  uint8_t full_time = 0;
  // 0 twice the recorded step, 1 the step, 2 as fast as possible.
  int32_t speed_mode = 1;
  uint8_t follow = 1;
  int32_t followed_player = 0;
  // The Game Screen's options: show the map as the recording saw it, loop at the end.
  int32_t map_view = 0;
  int32_t loop = 0;

  // The header's fields of the open file.
  int32_t version = 0, multiplayer = 0, recorded_player = 0, map_visibility = 0, sequence = 0;
  int32_t checkpoint_interval = CHECKPOINT_INTERVAL;
  int32_t ignore_differences = 0;

 private:
  int write_record(int32_t kind, const void* body, uint32_t size);
  // H at position 0 and the log's length in the header: the recording is whole to here.
  void finish_header();
  void note(Problem p);
  // The start of a record of the kind: 1 read (the count checked), 4 another kind (the
  // position restored), 2 a count out of sequence, 0 the end or a short file.
  int begin_read(int32_t kind);
  bool read_exact(void* out, uint32_t size);
  bool write_at(int64_t position, int32_t value);
  void fail_recording();
  bool build_snapshot_list(int32_t first);
  // Loads the world from the block at a that ends at end; the file is reopened after it at
  // end. False on any failure (the file is then closed).
  bool load_block(int64_t a, int64_t end);

  int handle = -1;
  std::string path;
  int32_t steps_to_checkpoint = CHECKPOINT_INTERVAL;
  uint8_t count = 0;
  int32_t header_position = 0;
  int64_t log_length = 0;
  int64_t file_size = 0;
  // Replay: whether position 0 said the recording was closed, whether the file is shorter
  // than the length it was closed with (the end that length gives), and the problem met.
  bool closed_file = false;
  bool shorter_than_closed = false;
  int64_t closed_end = 0;
  int32_t problem = NO_PROBLEM;
  // Snapshots: every block position, the list index of the current one (-1 the start), the
  // current block, the previous and the next.
  std::vector<int32_t> snapshot_list;
  int32_t snapshot_index = -1;
  int32_t current_snapshot = 0, previous_snapshot = 0, next_snapshot = 0;
};

// The program's recorder, for the world to put in the_comm_recorder when a game is recorded
// or replayed.
KVO_Comm_Recorder& program_recorder();

// The header before a multiplayer session save is KVO_MP_Saved_Games (comm/kvo_mp_saved_games.h).

// The application's recorder; none while no game is recorded or replayed.
extern KVO_Comm_Recorder* the_comm_recorder;
// Set by the world when a recording write fails in a multiplayer game.
extern int32_t recording_failed;
