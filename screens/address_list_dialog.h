// The Address List Dialog of the Main Menu's join over TCP/IP: the ten recent games from
// the player settings and an address box; OK joins the typed address. The recent games'
// store and its update after a join live here too.
#pragma once

#include <array>
#include <string>

#include "ui/dialog_panel.h"

class pnl_btn;
class pnl_edit;
class pnl_lst;
class pnl_scbr;
class pnl_txt;
class registry_key;

// "RecentGameName%d" and "RecentGameAddr%d", 0 to 9 (9 the newest); a slot counts only
// when both values exist.
struct Recent_Games {
  static constexpr int SLOTS = 10;
  static constexpr size_t MAX_TEXT = 254;
  struct Slot {
    bool used = false;
    std::string name, address;
  };
  std::array<Slot, SLOTS> slots;

  void read(registry_key& registry);
  void write(registry_key& registry) const;
  // A session joined through a typed address becomes slot 9; a different address first
  // moves the others one down (slot 0 falls out), the same address only renames slot 9.
  void remember(const std::string& session_name, const std::string& address);
};

class AddressListDialog : public dialog_panel {
 public:
  explicit AddressListDialog(panel* opener);
  ~AddressListDialog() override;
  intptr_t action(panel* from, int code, intptr_t value1, intptr_t value2) override;

  panel* opener = nullptr;
  Recent_Games recent;
  pnl_txt* title = nullptr;
  pnl_txt* list_caption = nullptr;
  pnl_lst* list = nullptr;
  pnl_scbr* scroll_bar = nullptr;
  pnl_txt* address_caption = nullptr;
  pnl_edit* address = nullptr;
  pnl_btn* ok_button = nullptr;
  pnl_btn* cancel_button = nullptr;

 private:
  void join();
};
