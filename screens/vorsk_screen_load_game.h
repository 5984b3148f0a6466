// The Load Saved Game Screen and the Save Game Screen: a list of the stored games (or
// scenarios) of one folder by name, OK, Delete and Cancel; the save screen adds the name
// box and asks before it overwrites. Loading and saving go through the start services of
// app/vorsk_game_start.h.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ui/screen_panel.h"

class pnl_btn;
class pnl_edit;
class pnl_lst;
class pnl_scbr;
class pnl_txt;

namespace stored_games {

// The names (without extension) of the files matching each pattern's extension in the
// folder, with the pattern's line id, sorted by name (a name stored twice shows twice).
std::vector<std::pair<std::string, int>> list(const std::string& folder,
                                              const std::vector<std::pair<std::string, int>>& extensions);
// The file a saved game of that name loads from: ".gax" when it exists, else ".gam".
std::string load_file(const std::string& folder, const std::string& name);
// Removes both files a stored name stands for (missing ones are ignored).
void remove(const std::string& folder, const std::string& name, const char* ext1, const char* ext2);
// A typed name names a file of the folder only: no separator, "..", drive or control character.
bool is_plain_name(const std::string& name);
// The longest name the box takes: 80, and 246 minus the working folder's length when less.
int max_name_length(size_t working_folder_length);
// Cancel from a load screen: the Main Menu (made when there is none) becomes current and the
// screen goes; a Main Menu that cannot be made closes the program.
void back_to_main_menu(const char* screen_name);

}  // namespace stored_games

class VORSK_Screen_Stored_Games : public screen_panel {
 public:
  VORSK_Screen_Stored_Games(const char* name, int title_id, bool with_name_box);
  ~VORSK_Screen_Stored_Games() override;
  int handle_idle() override;

  pnl_txt* title = nullptr;
  pnl_txt* caption = nullptr;
  pnl_edit* name_box = nullptr;
  pnl_lst* list = nullptr;
  pnl_scbr* scroll_bar = nullptr;
  pnl_btn* ok_button = nullptr;
  pnl_btn* delete_button = nullptr;
  pnl_btn* cancel_button = nullptr;
  std::string folder;
  bool was_paused = false;   // the game was paused before the screen opened

 protected:
  void fill(const std::vector<std::pair<std::string, int>>& extensions);
  void ask_delete();
  void after_delete();
  // Back to the running game (its pause ended unless it was paused before), when there is one.
  bool back_to_game(const char* game_screen);
  const char* selected_name();
  // The save screens' questions and their list: Yes to a delete removes the name's two files
  // (the name box takes the next name), an OK box and No to the overwrite question give the
  // name box the focus back, Yes saves, and a chosen line fills the name box. False for any
  // other sender.
  bool answer_save_screen(panel* from, int code, const char* first_ext, const char* second_ext,
                          const std::function<void()>& save);
};

// The line of a stored game that tells what it is: when it was saved (the file's time, local)
// and whether it is a recorded game; for a saved game also its map and game time, or that it
// is damaged (its head or its data does not read whole) and cannot be loaded. Empty when the
// file is gone.
std::string stored_game_details(const std::string& folder, const std::string& name, bool recorded);

class VORSK_Screen_Load_Game : public VORSK_Screen_Stored_Games {
 public:
  VORSK_Screen_Load_Game();
  intptr_t action(panel* from, int code, intptr_t value1, intptr_t value2) override;
  int handle_user_command(uintptr_t wparam, intptr_t lparam) override;
  int handle_idle() override;

  // Line ids: 0 a saved game, 1 a recorded game of the saved-game folder, 2 a recorded
  // multiplayer game, which lies in the multiplayer folder.
  enum Line_Kind { SAVED_GAME = 0, RECORDED_GAME = 1, RECORDED_MULTIPLAYER_GAME = 2 };
  std::string multi_folder;

 private:
  void load_selected();
  // The caption under the title speaks of the chosen line; OK is off for a damaged game.
  void show_details();
  bool damaged_line(int line);
  int details_line = -2, details_count = -1;
};

class VORSK_Screen_Save_Game : public VORSK_Screen_Stored_Games {
 public:
  // kind 0 a saved game, 1 a scenario of a running game, 2 the Scenario Editor's scenario.
  VORSK_Screen_Save_Game(int kind, const char* name, int after_save);
  ~VORSK_Screen_Save_Game() override;
  intptr_t action(panel* from, int code, intptr_t value1, intptr_t value2) override;

  int kind = 0;
  int after_save = 0;
  std::string pending_file;   // the file the overwrite question is about

 private:
  void try_save();
  void save(const std::string& file);
};
