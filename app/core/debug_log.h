// Debug logs: named, numbered log files that the application object and other subsystems
// open and close. Writing a message does nothing, so a log produces at most an empty file;
// the message texts are labels only.
#pragma once

#include <cstdint>
#include <cstdio>

// The log folder and name suffix, empty unless the command line sets them ("LOGDIR:",
// "LOGNAME:").
extern char debug_log_folder[261];
extern char debug_log_suffix[261];

class debug_log {
 public:
  debug_log();
  virtual ~debug_log();
  debug_log(const debug_log&) = delete;
  debug_log& operator=(const debug_log&) = delete;

  // Sets the name when given (else keeps the current one, "kellog" when empty) and, when
  // the log is active and not already open, opens a file.
  void open(const char* name, int use_folder);
  void close();
  void set_active(int flag) { active_ = flag ? 1 : 0; }
  void set_output(int flag) { output_ = flag ? 1 : 0; }
  void set_ms_timestamps(int flag) { ms_timestamps_ = flag ? 1 : 0; }
  void write_time_line();
  // The message writer: produces nothing, as the program's logs are labels only.
  void write(const char* format, ...);

  int is_open() const { return file_open_; }
  int gave_up() const { return gave_up_; }
  int is_active() const { return active_; }
  const char* path() const { return path_; }
  const char* name() const { return name_; }

 private:
  int ms_timestamps_ = 0, date_stamps_ = 0, active_ = 0, output_ = 0, sequence_ = 0, flush_ = 0;
  int file_open_ = 0, gave_up_ = 0;
  std::uint32_t start_time_ = 0;
  std::uint32_t message_count_ = 0;
  int quiet_ = 0;
  char path_[128] = {};
  char name_[128] = {};
  std::FILE* file_ = nullptr;
};

// The process-wide debug log of the application object (null outside its life).
extern debug_log* the_debug_log;
