// The handler's companion when a lobby started the game ("LOBBY"): it reads the lobby's
// connection settings, connects to the session the lobby prepared, asks the lobby for the
// preset game settings, sends the lobby the game's reports, and starts the game once the
// local player number and the presets are known.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/lobby_link.h"
#include "platform/session.h"

class KVO_Comm_Handler;

// The preset game settings, 380 bytes as they come from the lobby.
struct QrnPresetData {
  static constexpr int SIZE = 380;
  std::array<std::uint8_t, SIZE> bytes{};
  QrnPresetData();  // the defaults
  int game_type() const { return bytes[21]; }
  bool restores() const { return game_type() == 7 || game_type() == 8; }
  std::string game_filename() const;  // m_sGameFilename, up to its first zero
  int map_size() const { return bytes[327]; }
  int difficulty() const { return bytes[329]; }
  std::int32_t population() const;
};

// Lobby property messages (little-endian).
constexpr std::uint32_t DPLSYS_GETPROPERTY = 7, DPLSYS_SETPROPERTY = 5;

class KVO_Comm_Lobby {
 public:
  // The two property tags come from the program information record.
  KVO_Comm_Lobby(KVO_Comm_Handler* handler, const platform::Dp_Guid& preset_tag, const platform::Dp_Guid& report_tag);
  ~KVO_Comm_Lobby();

  void release();
  bool is_lobby_launch() const { return launched; }
  // Reads the lobby's settings and connects to its session: 0 not lobbied (or no settings
  // within 30 s), 1 connected (the service in *out), 255 fatal.
  int GetConnectionSettings(std::unique_ptr<platform::Session_Service>* out);
  bool is_lobby_host() const { return launched && (settings.flags & platform::DPLCONNECTION_CREATESESSION) != 0; }
  bool get_player_names(std::string* short_name, std::string* long_name) const;
  bool get_session_desc(platform::Dp_Session_Desc* out) const;
  // Handles one waiting lobby message; 0.
  int receive_lobby_messages();
  // One lobby message, checked for its tag, size and result before use.
  void handle_lobby_message(std::uint32_t flags, const std::uint8_t* data, std::size_t size);
  enum { PRESETS_RETRIEVED = 0, PLAYER_ID_SET = 1 };
  void satisfyLobbyLaunchCriteria(int which);
  int get_preset_data(QrnPresetData* out) const;
  platform::Dp_Result request_presets();
  platform::Dp_Result send_lobby_property(const std::uint8_t* data, int length, const platform::Dp_Guid& tag);
  int SendGameOptions(const std::uint8_t* data, int length);
  // The lobby connection (a test attaches its own before GetConnectionSettings).
  void attach(std::unique_ptr<platform::Lobby_Channel> c) { channel = std::move(c); }

  // The game's launch (restore flag) once both criteria are met; the Status Screen's text.
  std::function<void(bool restore)> lobby_launch;
  std::function<void(const std::string& text)> status_text;
  std::function<std::string(int id)> text;

  KVO_Comm_Handler* handler;
  platform::Dp_Guid preset_tag, report_tag;
  std::unique_ptr<platform::Lobby_Channel> channel;
  platform::Dp_Connection settings;
  bool have_settings = false;
  QrnPresetData preset;
  bool launched = false;
  bool preset_received = false;
  bool non_standard_launch = true;
  bool launch_done = false, presets_retrieved = false, player_id_set = false, waiting_for_settings = false;
  std::uint32_t connect_timeout_ms = 30000;  // settings and connecting each

 private:
  bool read_settings();
  platform::Dp_Result connect(std::unique_ptr<platform::Session_Service>* out);
};
