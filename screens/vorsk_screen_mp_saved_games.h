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
