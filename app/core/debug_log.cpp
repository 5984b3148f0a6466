// Debug log files: the numbered name search and the inert writer.
#include "app/core/debug_log.h"

#include <cstring>
#include <ctime>

#include "app/core/app_time.h"
#include "platform/files.h"

// Finds and opens a numbered text file for a log, while the message writer only counts its calls
// and puts nothing in the file. A new log is inactive: set_active must come before open, or open
// just stores the name. Time lines and the opening and closing messages go through the same
// counting writer. The destructor closes the file of a log that is still active.
char debug_log_folder[261] = {};
char debug_log_suffix[261] = {};
debug_log* the_debug_log = nullptr;

debug_log::debug_log() {
  std::strcpy(name_, "kellog");
  // The option announcements and the banner go through the writer, which writes nothing.
  write("ms timestamps %d, date stamps %d, sequence %d, flush %d", ms_timestamps_, date_stamps_,
        sequence_, flush_);
  write("===Logging===");
  write_time_line();
}

debug_log::~debug_log() {
  if (active_) {
    write_time_line();
    close();
  }
}

void debug_log::write(const char*, ...) { ++message_count_; }

void debug_log::write_time_line() {
  if (quiet_) return;
  std::time_t now = std::time(nullptr);
  const char* date = std::asctime(std::localtime(&now));
  double elapsed = (app_time_ms() - start_time_) / 1000.0;
  write(">>>TIME>>>  %s   [%7.1f sec. elapsed]", date ? date : "", elapsed);
}

void debug_log::open(const char* name, int use_folder) {
  if (name && *name) {
    // A longer name is cut to 127 characters; strncpy then adds no NUL, so the next line does.
    std::strncpy(name_, name, sizeof name_ - 1);
    name_[sizeof name_ - 1] = 0;
  } else if (!*name_) {
    std::strcpy(name_, "kellog");
  }
  // The name is stored even when no file gets opened. After a search that failed everywhere, a
  // later call searches again.
  if (!active_ || (file_open_ && !gave_up_)) return;
  start_time_ = app_time_ms();
  // The unnumbered name, then 01 to 24; first in the log folder (or the current one),
  // then in the root of drive C.
  for (int pass = 0; pass < 2; ++pass) {
    // k = 1 tries the plain name and k = 25 ends in 24: kellog.txt, kellog01.txt, up to
    // kellog24.txt. The next number is tried only when an open fails.
    for (int k = 1; k <= 25; ++k) {
      char candidate[1024];
      if (pass == 0 && use_folder) {
        if (k == 1)
          std::snprintf(candidate, sizeof candidate, "%s%s%s.txt", debug_log_folder, name_, debug_log_suffix);
        else
          std::snprintf(candidate, sizeof candidate, "%s%s%s%.2d.txt", debug_log_folder, name_,
                        debug_log_suffix, k - 1);
      } else if (pass == 0) {
        if (k == 1)
          std::snprintf(candidate, sizeof candidate, "%s%s.txt", name_, debug_log_suffix);
        else
          std::snprintf(candidate, sizeof candidate, "%s%s%.2d.txt", name_, debug_log_suffix, k - 1);
      } else {
        if (k == 1)
          std::snprintf(candidate, sizeof candidate, "c:\\%s.txt", name_);
        else
          std::snprintf(candidate, sizeof candidate, "c:\\%s%.2d.txt", name_, k - 1);
      }
      std::FILE* f = platform::open_file(candidate, "wt");
      if (f) {
        file_ = f;
        std::strncpy(path_, candidate, sizeof path_ - 1);
        path_[sizeof path_ - 1] = 0;
        file_open_ = 1;
        gave_up_ = 0;
        write("Log file %s is opened", path_);
        write_time_line();
        return;
      }
    }
  }
  gave_up_ = 1;
  file_open_ = 0;
}

void debug_log::close() {
  if (!active_) return;
  if (file_) {
    write("Closing debug log file '%s'.", path_);
    std::fclose(file_);
    file_ = nullptr;
  }
  file_open_ = 0;
}
