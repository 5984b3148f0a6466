// The three small lists behind the multiplayer menus: the service providers on the
// machine, the sessions a provider finds, and the local host name and addresses. The
// screens make them, read them by index and hand the chosen identifiers to the handler.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/host_info.h"
#include "platform/session.h"

class KVO_Comm_Handler;

class KVO_Comm_Service_List {
 public:
  static constexpr int CAPACITY = 100;
  struct Entry {
    std::string name;  // at most 79 characters
    platform::Dp_Guid guid;
    int usable = 0;  // the service could be created with this provider
  };
  // The platform's providers.
  KVO_Comm_Service_List();
  // Given providers and a way to try each (tests).
  KVO_Comm_Service_List(const std::vector<platform::Dp_Provider>& providers,
                        const std::function<bool(const platform::Dp_Guid&)>& creatable);

  int get_count() const { return count; }
  const char* get_name(int i) const { return in_range(i) ? entries[std::size_t(i)].name.c_str() : nullptr; }
  // Outside the list the first entry's identifier (all zero when there is none).
  platform::Dp_Guid get_guid(int i) const;
  int is_usable(int i) const { return in_range(i) ? entries[std::size_t(i)].usable : 0; }

 private:
  void add(const platform::Dp_Provider& p, const std::function<bool(const platform::Dp_Guid&)>& creatable);
  bool in_range(int i) const { return i >= 0 && i < count; }
  std::vector<Entry> entries;
  int count = 0;
};

class KVO_Comm_Session_List {
 public:
  static constexpr int CAPACITY = 501;
  // The longest text a GUID prints (10 + 5 + 5 + 8 x 3 digits): a shorter field would cut
  // the identifier, and a joiner would then never find its save of the game.
  static constexpr std::size_t GUID_TEXT_MAX = 44;
  struct Entry {
    std::string name;         // as shown (a restore session's display name); at most 254 bytes
    std::string second_text;  // the session's password text (our service has none)
    int restore = 0;          // the name had the restore form
    int number = 0;           // the number a restore name carries
    platform::Dp_Guid application, instance;
    std::string guid_text;  // the saved game's identifier a restore name carries (GUID_TEXT_MAX)
    int current_players = 0, max_players = 0;
  };
  explicit KVO_Comm_Session_List(KVO_Comm_Handler* handler);

  // Finds the sessions of the handler's application on its service: 0 on success, else
  // the service's result. A short time-out waits 500 ms, else 4000 ms.
  platform::Dp_Result enumerate(bool synchronous, bool short_timeout);
  // One session as the enumeration reports it; false when the list is full.
  bool add_session(const platform::Dp_Session_Desc& desc);

  int get_count() const { return count; }
  const char* get_session_name(int i) const { return in_range(i) ? entries[std::size_t(i)].name.c_str() : nullptr; }
  int is_restore_session(int i) const { return in_range(i) ? entries[std::size_t(i)].restore : 0; }
  int get_player_number(int i) const { return in_range(i) ? entries[std::size_t(i)].number : 0; }
  const char* get_session_guid_text(int i) const {
    return in_range(i) ? entries[std::size_t(i)].guid_text.c_str() : nullptr;
  }
  const platform::Dp_Guid* get_instance_guid(int i) const {
    return in_range(i) ? &entries[std::size_t(i)].instance : nullptr;
  }
  const Entry* entry(int i) const { return in_range(i) ? &entries[std::size_t(i)] : nullptr; }

 private:
  bool in_range(int i) const { return i >= 0 && i < count; }
  platform::Session_Service* service;
  platform::Dp_Guid application;
  std::vector<Entry> entries;
  int count = 0;
};

// A new identifier for a game (hosting by address).
platform::Dp_Guid comm_new_guid();

// A session name of the restore form: 0x03 0x02 ',' guid text ',' number ',' display name.
// False (out untouched) for any other name. Fields are cut at the list's widths.
bool decode_restore_session_name(const std::string& name, std::string* guid_text, int* number,
                                 std::string* display_name);

class KVO_Host_Addresses {
 public:
  static constexpr int ENTRIES = 8;
  // The handler's service plays no part in the look-up; the screens pass it anyway.
  explicit KVO_Host_Addresses(KVO_Comm_Handler* handler = nullptr);
  const std::string& refresh_host_name();
  // Address n as "a.b.c.d\n", or " " beyond the count; alias n, or " " beyond the count.
  const char* get_address(int n) const;
  const char* get_alias(int n) const;
  int get_address_count() const { return address_count; }
  int get_alias_count() const { return alias_count; }
  // Fills the entries from a resolved host (the constructor's step; tests give their own).
  void fill(const platform::Host_Entry& host);

 private:
  std::string host_name;
  std::string addresses[ENTRIES], aliases[ENTRIES];
  int address_count = 0, alias_count = 0;
};
