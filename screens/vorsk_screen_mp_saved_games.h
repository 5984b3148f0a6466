// The screens of multiplayer saved games and waiting: the Load Multiplayer Saved Game
// Screen (the saves of the multiplayer folder with their details, Delete, and OK, which
// hands the file to the Main Menu to host), the Multiplayer Save Game Screen (a name, then
// every machine saves) and the Multiplayer Wait Screen (one message while machines wait).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "screens/vorsk_screen_load_game.h"
#include "ui/screen_panel.h"

class pnl_btn;
class pnl_edit;
class pnl_lst;
class pnl_scbr;
class pnl_txt;
struct MP_Save_Header;

// The details lines of a multiplayer save as the load screen lists them; `readable` is
// false when the header could not be read. `text` gives the text of a string id.
std::vector<std::string> mp_save_details(const MP_Save_Header& header, bool readable,
                                         const std::function<std::string(int)>& text);

class VORSK_Screen_Load_MP_Saved_Game : public screen_panel {
 public:
  VORSK_Screen_Load_MP_Saved_Game();
  ~VORSK_Screen_Load_MP_Saved_Game() override;
  intptr_t action(panel* from, int code, intptr_t value1, intptr_t value2) override;
  void show_save_details(const std::string& file);
  void show_recording_details();
  void fill_list();

  pnl_txt* title = nullptr;
  pnl_txt* heading = nullptr;
  pnl_txt* details_heading = nullptr;
  pnl_lst* list = nullptr;
  pnl_scbr* scroll_bar = nullptr;
  pnl_lst* details = nullptr;
  pnl_btn* ok_button = nullptr;
  pnl_btn* delete_button = nullptr;
  pnl_btn* cancel_button = nullptr;
  std::string folder;
  std::vector<std::string> files;   // by line id
  // The recorded games listed after the saves, each with its folder and the kind it loads
  // as (3 the saved-game folder's, 4 the multiplayer folder's); line id RECORDING_LINE + i.
  struct Recording {
    std::string folder, file;
    int kind = 4;
  };
  static constexpr int RECORDING_LINE = 100000;
  std::vector<Recording> recordings;

 private:
  const std::string* selected_file() const;
  const Recording* selected_recording() const;
  void host_selected();
  void watch_selected();
};

// The save screen's layout is the single-player one's; it lists only saves whose header is
// marked saved, and Save sends the save to every machine.
class VORSK_Screen_MP_Save_Game : public VORSK_Screen_Stored_Games {
 public:
  VORSK_Screen_MP_Save_Game(const char* proposed_name, int leave);
  ~VORSK_Screen_MP_Save_Game() override;
  intptr_t action(panel* from, int code, intptr_t value1, intptr_t value2) override;
  void fill_save_list();

  int leave = 0;
  std::string pending_file;   // the entered name with ".msx"
  std::string entered_name;

 private:
  void try_save();
  void save();
  void return_to_game();
};

class VORSK_Screen_MP_Wait : public screen_panel {
 public:
  VORSK_Screen_MP_Wait();
  ~VORSK_Screen_MP_Wait() override;
  intptr_t action(panel* from, int code, intptr_t value1, intptr_t value2) override;
  void set_message(const char* text);
  void set_message_id(int text_id);

  pnl_txt* message = nullptr;
  pnl_btn* quit_box = nullptr;
};

// Where the multiplayer screens meet communications work: hosting a restored game from the
// Main Menu, the save command every machine carries out, and the default save name. The
// defaults: the Main Menu beneath hosts (without one, "not available"), the save command
// goes to the game's handler, the vote's exit ends the game for the local player, and the
// name is made from the date and time as the handler makes it.
class VORSK_Game;

class Mp_Screen_Services {
 public:
  enum Result { DONE = 1, FAILED = 0, NOT_AVAILABLE = -1 };
  virtual ~Mp_Screen_Services() = default;
  // The Main Menu hosts a session that continues the multiplayer saved game `file`.
  virtual int host_restored_game(VORSK_Game& game, const char* file);
  // Every machine saves the game as `file` (a plain name with ".msx"); `leave` leaves it after.
  virtual int send_save_command(VORSK_Game& game, const char* file, int leave);
  // "name -  dd-Mon-yyyy HH`mm`ss" with the name (or text 9953), and ".msx" when asked.
  virtual std::string make_save_name(VORSK_Game& game, const char* name, bool with_extension);
  // The local player leaves a game that the vote keeps waiting (the vote's exit button).
  virtual int end_game_for_local_player(VORSK_Game& game);
};

// The services in use (a default one until another is installed); install(nullptr) puts
// the default back. The installed object stays the caller's.
Mp_Screen_Services& mp_screen_services();
void install_mp_screen_services(Mp_Screen_Services* services);
