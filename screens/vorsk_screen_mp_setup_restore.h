// The setup screen of a session that continues a multiplayer saved game ("MP Setup Screen"
// too): every row and setting comes from the save's header and none can be changed; each
// present player sits in his saved slot, a saved human not yet back is shown in yellow with
// an hourglass, and the host starts the saved game once all present players are ready.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "comm/kvo_mp_saved_games.h"
#include "screens/vorsk_screen_mp_setup.h"

class pnl_pic;

class VORSK_Screen_MP_Setup_Restore : public VORSK_Screen_MP_Setup {
 public:
  // With a file (a plain name in the multiplayer save folder) its header is loaded at once.
  explicit VORSK_Screen_MP_Setup_Restore(const char* file);
  ~VORSK_Screen_MP_Setup_Restore() override;

  // 1 when the save's header was read and the rows and settings now show it.
  int load_save_header(const std::string& file);
  void apply_setting_locks() override;

  void fillPlayers() override;
  void update_settings_controls(int lock) override;
  int check_launch(int lock) override;
  int launch_game() override;
  int handle_user_command(uintptr_t code, intptr_t value) override;

  // The saved entry of a row (its session player's saved slot), or null.
  const MP_Save_Player* saved_entry(int row) const;

  MP_Save_Header header;
  bool header_loaded = false;
  std::array<pnl_pic*, mp_setup::ROWS> hourglasses{};

 private:
  int start_saved_game();
  // The host's name list of another row with a saved human or computer; false when the row
  // shows its name label instead.
  bool fill_saved_name_list(int row, const MP_Save_Player& e, bool present);
};
