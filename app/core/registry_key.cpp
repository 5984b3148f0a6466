// registry_key over the platform's two registry files.
#include "app/core/registry_key.h"

#include <cstring>
#include <string_view>

#include "platform/registry.h"

registry_key* the_registry = nullptr;

registry_key::registry_key(const char* key_path)
    : machine_rw_(std::make_unique<platform::Registry_Key>()),
      user_(std::make_unique<platform::Registry_Key>()),
      machine_ro_(std::make_unique<platform::Registry_Key>()) {
  std::string_view path = key_path ? key_path : "";
  // Per-user first, then the machine key for writing and for reading; one that cannot be
  // opened stays closed and its operations fail.
  user_->open(platform::Hive::current_user, path, true);
  machine_rw_->open(platform::Hive::local_machine, path, true);
  machine_ro_->open(platform::Hive::local_machine, path, false);
  disposition_ = user_->is_open() ? 1 : 0;
}

registry_key::~registry_key() = default;

void registry_key::close() {
  user_->close();
  machine_rw_->close();
  machine_ro_->close();
}

bool registry_key::user_open() const { return user_->is_open(); }
bool registry_key::machine_open() const { return machine_ro_->is_open(); }

int registry_key::write_int(int per_user, const char* name, int value) {
  platform::Registry_Key& key = per_user ? *user_ : *machine_rw_;
  if (!key.is_open() || !name) return 0;
  return key.write_dword(name, std::uint32_t(value)) ? 1 : 0;
}

int registry_key::write_string(int per_user, const char* name, const char* text, int length) {
  platform::Registry_Key& key = per_user ? *user_ : *machine_rw_;
  if (!key.is_open() || !name || !text || length < 0) return 0;
  std::size_t n = std::strlen(text);
  if (std::size_t(length) < n) n = std::size_t(length);
  return key.write_string(name, std::string_view(text, n)) ? 1 : 0;
}

const char* registry_key::read_string(int per_user, const char* name) {
  platform::Registry_Key& key = per_user ? *user_ : *machine_ro_;
  if (!key.is_open() || !name) return nullptr;
  auto value = key.read_string(name);
  // A text that does not fit the buffer reads as missing, never as a cut text.
  if (!value || value->size() > sizeof text_ - 1) return nullptr;
  std::memcpy(text_, value->data(), value->size());
  text_[value->size()] = 0;
  return text_;
}

int registry_key::read_int(int per_user, const char* name) {
  platform::Registry_Key& key = per_user ? *user_ : *machine_ro_;
  if (!key.is_open() || !name) return -1;
  auto value = key.read_dword(name);
  return value ? int(*value) : -1;
}
