// The Vote System Dialog: over the Game Screen of a multiplayer game, one row per present
// human with colour, name, speed and vote, three vote buttons, a chat history with its entry
// line and, when the game stalls, an exit button. The communications handler refreshes it
// every turn-driver pass, tells it the votes that arrive, and asks it whether the game goes
// on, is saved and left, and who may drop a silent player.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/dialog_panel.h"

class KVO_Comm_Handler;
class KVO_Shape;
class pnl_btn;
class pnl_edit;
class pnl_scbr;
class pnl_txt;

class VoteDialog : public dialog_panel {
 public:
  enum Status { WAIT = 0, NO_VOTE = 1, GO_ON = 2, SAVE_AND_LEAVE = 3, GONE = 4, NOT_RESPONDING = 5 };
  static constexpr int ROWS = 8;
  // Silence, in milliseconds, after which a player is shown as not responding, and after
  // which a silent player may be dropped or another machine stands in for the host.
  static constexpr std::uint32_t SILENT_MS = 20000, DROP_MS = 60000, SPEED_REFRESH_MS = 200;

  // mode 1 stall, 0 a save request; the save name may be null (a default name).
  VoteDialog(panel* parent, int mode, const char* save_name, int save_value);
  ~VoteDialog() override;

  void UpdateStatus(int player, int status);
  void update();
  bool getGameCanContinue() const;
  bool getGameCanSaveAndExit(std::string* name, int* value) const;
  bool getDropRecommended(int player) const;
  bool IAmHostOrHostCanidate() const;
  void add_chat_line(const char* line);
  void close_vote_dialog();

  int handle_user_command(uintptr_t wparam, intptr_t lparam) override;
  void draw() override;
  intptr_t action(panel* from, int code, intptr_t value1, intptr_t value2) override;

  // The dialog's state, per session player 1..8 (index 0 unused).
  int mode = 1;
  std::string save_name;
  int save_value = 0;
  int human_count = 0;
  std::uint32_t mCreationTime = 0;
  std::array<int, 9> status{};
  std::array<int, 9> previous_status{};
  struct Row {
    int player = 0, game_player = 0;
    pnl_txt* name = nullptr;
    pnl_txt* speed = nullptr;
    pnl_txt* status = nullptr;
  };
  std::vector<Row> rows;
  std::uint32_t last_speed_refresh = 0;

  pnl_txt* title = nullptr;
  std::array<pnl_txt*, 3> headings{};
  pnl_txt* vote_heading = nullptr;
  std::array<pnl_btn*, 3> vote_buttons{};
  pnl_btn* exit_button = nullptr;
  pnl_txt* chat_text = nullptr;
  pnl_scbr* chat_scroll = nullptr;
  pnl_txt* chat_heading = nullptr;
  pnl_edit* chat_entry = nullptr;
  KVO_Shape* row_frame = nullptr;   // drawn behind each row in its player's colour

  // The first palette entry of the player colour a row's frame is drawn in.
  int row_colour_base(const Row& row) const;

  // The row of a session player, or null.
  Row* row_of(int player);
  const Row* row_of(int player) const;

 private:
  KVO_Comm_Handler* comm() const;
  // Not present, resigned or dropped.
  bool is_gone(int player) const;
  bool heard_within(int player, std::uint32_t ms) const;
  bool build(panel* parent);
  void send_chat();
  void vote(int value);
  // The Game Screen's continue flag is cleared when every two players whose status counts
  // are allies of each other with allied victory on both.
  void clear_continue_flag_when_allied(const std::function<bool(int status)>& counts) const;
};

// The open Vote System Dialog, or null.
VoteDialog* find_vote_dialog();
// Opens the dialog over the Game Screen (mode 1 a stalled game, 0 a save request); false
// when there is no Game Screen or the dialog cannot be made.
bool open_vote_dialog_over_game(int mode, const std::string& save_name, int save_value);
// Gives the handler the dialog: whether it is open, opening it, and telling it a vote.
void attach_vote_dialog(KVO_Comm_Handler& handler);
