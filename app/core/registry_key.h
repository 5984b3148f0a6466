// The one object through which the program reads and writes its registry values: the
// program's key opened under both hives, numbers and texts, per-user or machine-wide by a
// flag on every call. A missing number reads as -1 and a missing text as null.
#pragma once

#include <memory>

namespace platform {
class Registry_Key;
}

class registry_key {
 public:
  explicit registry_key(const char* key_path);
  ~registry_key();
  registry_key(const registry_key&) = delete;
  registry_key& operator=(const registry_key&) = delete;

  void close();

  // 1 when written (per-user key when per_user is set, else the machine key).
  int write_int(int per_user, const char* name, int value);
  // Writes length bytes of text (callers pass the length without the terminating zero).
  int write_string(int per_user, const char* name, const char* text, int length);
  // The value in the object's 256-byte buffer (valid until the next read), or null when it
  // is missing, unreadable or longer than 255 bytes.
  const char* read_string(int per_user, const char* name);
  // The 32-bit value, or -1 when missing or unreadable.
  int read_int(int per_user, const char* name);

  // Whether each key could be opened (a closed key makes its operations fail).
  bool user_open() const;
  bool machine_open() const;

 private:
  std::unique_ptr<platform::Registry_Key> machine_rw_;
  std::unique_ptr<platform::Registry_Key> user_;
  std::unique_ptr<platform::Registry_Key> machine_ro_;
  int disposition_ = 0;
  char text_[256] = {};
};

// The process-wide registry access object (null outside the application object's life).
extern registry_key* the_registry;
