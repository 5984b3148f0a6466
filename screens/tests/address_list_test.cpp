// The Address List Dialog and the recent games: the shift rule as a table, the games read
// from and written to the player settings, and the dialog over the Main Menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "app/core/kvo_game_info.h"
#include "app/core/registry_key.h"
#include "comm/kvo_comm_handler.h"
#include "screens/address_list_dialog.h"
#include "screens/tests/front_door_fixture.h"
#include "ui/message_dialog.h"
#include "ui/panel_ez.h"
#include "ui/pnl_btn.h"
#include "ui/pnl_edit.h"
#include "ui/pnl_lst.h"

namespace {

Recent_Games with(std::initializer_list<int> used) {
  Recent_Games r;
  for (int i : used) r.slots[size_t(i)] = {true, "n" + std::to_string(i), "a" + std::to_string(i)};
  return r;
}

TEST(Recent_Games, ANewAddressShiftsTheSameOnlyRenames) {
  const struct {
    const char* what;
    std::initializer_list<int> used;
    const char* address;
    // The names expected in slots 0..9 ("" for an unused slot).
    std::array<const char*, 10> names;
  } cases[] = {
      {"empty", {}, "b", {"", "", "", "", "", "", "", "", "", "new"}},
      {"full, new address", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, "b", {"n1", "n2", "n3", "n4", "n5", "n6", "n7", "n8", "n9", "new"}},
      {"full, same address", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, "a9", {"n0", "n1", "n2", "n3", "n4", "n5", "n6", "n7", "n8", "new"}},
      {"a gap keeps its lower slot", {7, 9}, "b", {"", "", "", "", "", "", "n7", "n7", "n9", "new"}},
      {"slot 9 unused", {3}, "b", {"", "", "", "n3", "", "", "", "", "", "new"}},
  };
  for (const auto& c : cases) {
    Recent_Games r = with(c.used);
    r.remember("new", c.address);
    for (int i = 0; i < 10; ++i) {
      const Recent_Games::Slot& s = r.slots[size_t(i)];
      EXPECT_EQ(s.used ? s.name : std::string(), c.names[size_t(i)]) << c.what << " slot " << i;
    }
    EXPECT_EQ(r.slots[9].address, c.address) << c.what;
  }
  Recent_Games r;
  r.remember(std::string(300, 'n'), std::string(300, 'a'));   // texts hold up to 254 characters
  EXPECT_EQ(r.slots[9].name.size(), 254u);
  EXPECT_EQ(r.slots[9].address.size(), 254u);
}

class Address_List_Dialog : public Front_Door {
 protected:
  void act(panel* d, panel* from, int code) {
    ui::Dispatch_Guard guard;
    d->action(from, code, 0, 0);
  }
  AddressListDialog* dialog() {
    return dynamic_cast<AddressListDialog*>(the_panel_system.find_panel("Address List Dialog"));
  }
};

TEST_F(Address_List_Dialog, ListsTheRecentGamesNewestFirstAndCancelJoinsNothing) {
  ASSERT_TRUE(start());
  ASSERT_NE(game->registry, nullptr);
  Recent_Games stored = with({2, 9});
  stored.slots[5] = {true, "half", ""};
  stored.write(*game->registry);
  // A name without its address does not count.
  game->registry->write_string(1, "RecentGameName4", "lonely", 6);
  // Join on the multiplayer page with its TCP/IP service chosen asks for the address.
  ASSERT_TRUE(game->game_info->add_profile("Ana"));
  {
    ui::Dispatch_Guard guard;
    menu()->select_page(2);
    ASSERT_EQ(menu()->service_list->get_current_line_id(), 0) << "TCP/IP is the first service";
    menu()->do_menu_action(7);
  }
  AddressListDialog* d = dialog();
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->list->get_line_count(), 3);
  EXPECT_STREQ(d->list->get_line_text(0), "n9 - a9");
  EXPECT_STREQ(d->list->get_line_text(1), "half - ");
  EXPECT_STREQ(d->list->get_line_text(2), "n2 - a2");
  EXPECT_STREQ(d->address->get_text(), "a9");
  d->list->set_current_line(2);
  act(d, d->list, 1);
  EXPECT_STREQ(d->address->get_text(), "a2");
  act(d, d->cancel_button, 1);
  ui::flush_deferred_destroys();
  EXPECT_EQ(dialog(), nullptr);
  EXPECT_FALSE(menu()->join_pending);
  EXPECT_EQ(the_panel_system.find_panel("Status Screen"), nullptr);
}

// The address last joined stands selected, so that one typed replaces it; an address that
// cannot be read is said to be so (not "no game was found there"), and nothing is joined.
TEST_F(Address_List_Dialog, TheLastAddressStandsSelectedAndAnUnreadableOneIsSaidToBeSo) {
  ASSERT_TRUE(start());
  ASSERT_NE(game->registry, nullptr);
  with({9}).write(*game->registry);
  ASSERT_TRUE(game->game_info->add_profile("Ana"));
  char expected[512] = {};
  ui::host::copy_string(12127, expected, sizeof expected);
  ASSERT_NE(expected[0], '\0');
  for (const char* typed : {"127.0.0.1:99999", "127.0.0.1:12x", "127.0.0.1:0", "127.0.0.1:"}) {
    {
      ui::Dispatch_Guard guard;
      menu()->select_page(2);
      menu()->do_menu_action(7);
    }
    AddressListDialog* d = dialog();
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->address->get_text(), "a9");
    EXPECT_EQ(d->address->select_all_on_focus, 1) << "the proposed address is replaced by one typed";
    d->address->set_text(typed);
    act(d, d->ok_button, 1);
    ui::flush_deferred_destroys();
    auto* box = dynamic_cast<MessageDialog*>(the_panel_system.find_panel("OKDialog"));
    ASSERT_NE(box, nullptr) << typed;
    char said[512] = {};
    box->get_text(said, sizeof said);
    // (the dialog gives its text as wrapped lines)
    const auto words = [](std::string t) {
      t.erase(std::remove_if(t.begin(), t.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); }), t.end());
      return t;
    };
    EXPECT_EQ(words(said), words(expected)) << typed;
    EXPECT_FALSE(menu()->join_pending) << typed;
    EXPECT_EQ(the_panel_system.find_panel("Status Screen"), nullptr) << typed;
    ui::destroy_panel("OKDialog");
    ui::flush_deferred_destroys();
  }
}

// A join the host turns away, cancels or loses gives up the saved slot it claimed: the
// next session's ready box is not held by a claim nobody makes any more.
TEST_F(Address_List_Dialog, AJoinThatEndsWithoutASlotGivesUpItsSavedSlotClaim) {
  ASSERT_TRUE(start());
  KVO_Comm_Handler* h = game->comm_handler;
  ASSERT_NE(h, nullptr);
  for (int code : {COMM_PLAYER_KICKED, COMM_CANCEL_GAME, COMM_PLAYER_DROPPED, COMM_HOST_EXITED}) {
    h->set_restore_player_number(2);
    h->set_restore_slot_claim(true);
    ASSERT_TRUE(h->get_restore_slot_flag());
    menu()->join_pending = true;
    {
      ui::Dispatch_Guard guard;
      EXPECT_EQ(menu()->handle_user_command(std::uintptr_t(code), 0), 1) << code;
    }
    EXPECT_FALSE(menu()->join_pending) << code;
    EXPECT_FALSE(h->get_restore_slot_flag()) << code;
    EXPECT_NE(the_panel_system.find_panel("OKDialog"), nullptr) << code;
    ui::destroy_panel("OKDialog");
    ui::flush_deferred_destroys();
  }
}

}  // namespace
