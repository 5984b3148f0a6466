// The communications handler: the one object through which the game talks to other machines
// and through which every player command reaches the world, alone or in a session. It owns
// the command queue, the session service, the player table, its own guaranteed delivery of
// turn messages, the shared session data, the turn driver with its timing controller and the
// synchronisation check, and reports to the screens by posting notifications through its
// host record. The command step asks it which slot sent a command and whom a slot plays.
//
// Nothing here is process-wide: several handlers live side by side in one test.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "comm/kvo_command_queue.h"
#include "comm/kvo_comm_speed.h"
#include "comm/kvo_comm_sync_check.h"
#include "comm/kvo_file_transfer.h"
#include "comm/kvo_mp_saved_games.h"
#include "platform/session.h"

class basegame;
class KVO_Comm_Lobby;

// Notifications (the window message's wparam).
enum : int {
  KVO_WM_COMM_PAUSED = 6050, KVO_WM_COMM_RESUMED = 6051, KVO_WM_COMM_FILE_PROGRESS = 6056,
  KVO_WM_COMM_FILE_DONE = 6058, COMM_UPDATE_PLAYERS = 6061, COMM_UPDATE_PARAMS = 6063, COMM_LAUNCH_GAME = 6064,
  COMM_CANCEL_GAME = 6066, COMM_HOST_EXITED = 6067, COMM_PLAYER_KICKED = 6068, KVO_WM_COMM_CANT_ADD_PLAYER = 6069,
  KVO_WM_COMM_DP_FAILURE = 6070, COMM_NO_LINK = 6072, KVO_WM_COMM_OUT_OF_SYNC = 6074,
  KVO_WM_COMM_HOST_MIGRATED = 6075, COMM_PLAYER_DROPPED = 6076, COMM_OTHER_PLAYER_DROPPED = 6077,
  KVO_WM_COMM_PLAYER_RESIGNED = 6078, KVO_WM_COMM_DROP_ABSENT_PLAYER = 6079, KVO_WM_COMM_PLAYER_NUMBER_SET = 6082,
  COMM_HOST_BUSY = 6083, COMM_SHARED_DATA_SENT = 6085, KVO_WM_COMM_LAST_PLAYER = 6086,
  KVO_WM_COMM_FILE_EXISTS = 6088, KVO_WM_COMM_GAME_SAVED = 6089, KVO_WM_COMM_FILE_FAILED = 6090,
  KVO_WM_COMM_COUNTDOWN = 6099, KVO_WM_COMM_PLAYER_REJECTED = 6100,
};

// Message kinds.
enum : std::uint8_t {
  KVO_MSG_COMMAND = '>', KVO_MSG_TIMING = 'D', KVO_MSG_SPEED = 'S', KVO_MSG_SYNC_CHECK = 'M',
  KVO_MSG_DROP_STATUS = 'Q', MSGTYPE_KILL_PLAYER = 'K', KVO_MSG_PAUSE = 'P', KVO_MSG_RESUME = 'U',
  KVO_MSG_PAUSE_REQUEST = 'W', KVO_MSG_RESUME_REQUEST = '+', KVO_MSG_VOTE = '8', KVO_MSG_CHAT = 'C',
  KVO_MSG_SAVING_NOTICE = '}', KVO_MSG_IGNORE = '@', KVO_MSG_UNLINK = 'I', KVO_MSG_SHARED_DATA = 'Z',
  KVO_MSG_CONTROL = '{', KVO_MSG_ACK = 'A', KVO_MSG_RESEND = 'X', KVO_MSG_RELEASE = 'Y', KVO_MSG_PING = '1',
  KVO_MSG_PONG = '2', KVO_MSG_DEBUG_PING = '3', KVO_MSG_DEBUG_PONG = '4', MSGTYPE_MISSING_PLAYER = '?',
  KVO_MSG_READY = 'R', KVO_MSG_PREGAME = '5', KVO_MSG_REFUSAL = '!',
};

// What the handler asks of the game around it: the vote dialog, the recorder, the pregame
// wait and the rest of the game are reached through here. Every member may be left empty
// (a handler without a game, as in the tests), and then answers nothing.
struct KVO_Comm_Host {
  std::function<void(int code, std::int32_t lparam)> post;
  std::function<bool(const std::string& word)> has_option;   // a word of the command line
  std::function<int(const std::string& prefix)> option_value;  // "RESEND1=" and the like; 0 when absent
  // The synchronisation record's world values: field 3 (world time + second value), the
  // three sums and the status word.
  std::function<void(std::int32_t world_time, std::array<std::int32_t, 5>* out)> sync_values;
  // The world's state dump, made with each synchronisation record, and where the dump of the
  // turn a difference was found for goes (once per game).
  std::function<std::string()> state_dump;
  std::function<void(std::uint32_t turn, const std::string& dump)> write_state_dump;
  std::function<void(const std::string& line)> log_line;  // the game's text log
  std::function<void(int sender, const std::string& text)> chat_line;
  // Every chat line with its recipient flags ('Y' or 'N' for slots 1 to 9), also a line
  // not for this machine: the computer players hosted here note taunts sent to them.
  std::function<void(int sender, const char* recipients, const std::string& text)> chat_recipients;
  // The Game Screen's status message that a player saves the game, and hiding it again.
  std::function<void(int player)> show_saving;
  std::function<void()> hide_saving;
  std::function<bool()> local_player_playing;  // the local player's game status is 0
  std::function<bool()> leaving_game;
  // The Vote System Dialog of a stalled game: opening it over the Game Screen.
  std::function<void()> open_vote;
  // The Vote System Dialog of a save-and-exit: whether it is open; opening it over the Game
  // Screen (false when the local player resigned, the game is over or there is no Game
  // Screen); a player's status shown in it.
  std::function<bool()> vote_dialog_exists;
  std::function<bool(const std::string& save_name, int save_number)> create_vote_dialog;
  std::function<int(int player, int status)> update_vote_dialog;
  // What the turn driver asks of an open vote dialog: a refresh every pass; whether the
  // game goes on; whether it is saved and left (with the name, and the value the dialog
  // keeps, 0 when none); whether a silent player should be dropped and this machine is the
  // one to drop it (the host, or the machine that stands in for a silent host); closing it.
  std::function<void()> refresh_vote_dialog;
  std::function<bool()> vote_can_continue;
  std::function<bool(std::string* name, int* value)> vote_can_save_and_exit;
  std::function<bool(int player)> vote_drop_player;
  std::function<void()> close_vote_dialog;
  // The world saved as the multiplayer save `name` (a plain file name; the handler writes
  // its header after it): false when it failed. Empty: no world can be saved here, and a
  // vote to save and leave lets the game go on rather than send the players away unsaved.
  std::function<bool(const std::string& name)> save_world;
  // The Game Screen's status message with a text of the string library (shown while the
  // local player still plays).
  std::function<void(int text_id)> show_status_text;
  // The world's score report to the lobby (the world sends it once per game, and only to a
  // lobby that launched the game).
  std::function<void()> lobby_score_report;
  std::function<std::string(int id)> text;  // a text of the string library
  // The setup screen's comm events 6096-6098 (slot, value).
  std::function<void(int code, int slot, std::int32_t value)> setup_event;
  // The game the setup screen prepares: a scenario game, its map type and script name.
  std::function<bool()> is_scenario_game;
  std::function<int()> map_type;
  std::function<std::string()> map_script_name;
  // The file transfer to joining players: its step, the receive percent (-1 when not
  // receiving), whether an offered file is still wanted (pending and not failed), whether a
  // file is being received or sent, the offered scenario file, and announcing a file to a
  // slot with a transfer kind.
  std::function<void()> file_transfer_step;
  std::function<int()> receive_percent;
  std::function<bool()> file_pending;
  std::function<bool()> transferring;
  std::function<std::string()> offered_file;
  std::function<void(int slot, const std::string& name, int kind)> announce_file;
  // Multiplayer saves: the game's part of a save header (each used entry's game player,
  // computer flag, colour, civilization and team, the scenario and the settings block).
  std::function<void(MP_Save_Header& header)> fill_save_fields;
};

class KVO_Comm_Handler {
 public:
  static constexpr int SLOTS = 10;
  static constexpr int STORE = 502;
  static constexpr int MAX_OPTIONS = 2000;
  static constexpr int RECEIVE_LIMIT = 4000;
  static constexpr int QUEUE_CAPACITY = 2000;

  KVO_Comm_Handler(KVO_Comm_Host host, int player_count, const std::array<std::uint32_t, 4>& application,
                   basegame* game = nullptr);
  // A handler for a game alone (no host record, the program's application identifier).
  explicit KVO_Comm_Handler(int player_count = 8, basegame* game = nullptr);
  virtual ~KVO_Comm_Handler();
  KVO_Comm_Handler(const KVO_Comm_Handler&) = delete;
  KVO_Comm_Handler& operator=(const KVO_Comm_Handler&) = delete;

  // ---- life cycle, notifications, polling and turns --------------------------------------
  void close();
  void reset();
  void reset_after_game();
  void post_window_message(int code) { post_window_message_param(code, 0); }
  void post_window_message_param(int code, std::int32_t param);
  void poll_messages();
  void poll_for_exit();
  void ping_player(int player);
  void ping_silent_players(bool force);
  virtual int do_turn(std::int32_t world_time);
  bool can_advance_turn() const;
  // A new command: in a session sent to all as '>' and queued for its execution turn; alone
  // stored for the current turn plus the buffer (the third argument counts only in the
  // queue's statistics). Always true.
  virtual bool NewCmnd(const std::uint8_t* bytes, int length, int queue_index = 0);
  // The command step's next command: before the game and alone, the first untaken one in
  // storage order; in a session, the untaken one of the current turn with the lowest key.
  virtual const std::uint8_t* get_next_command(int* length, std::int32_t world_time = 0);

  // ---- what the command step asks of the handler ----
  // The slot that sent the command get_next_command handed out last.
  int last_command_slot() const { return last_slot; }
  // The player a slot plays: the slot table when set, else the game object's, else the
  // slot's own number.
  int slot_player(int slot) const;
  // The host acts for the computer players and nature too (alone the local slot is host).
  bool is_host_slot(int slot) const { return multiplayer ? slot == host_player : slot == get_my_player_number(); }
  bool is_replaying() const;
  bool is_recording() const;
  // Whether a received (or the sender's own) command record may be queued for a slot: it fits
  // a message, and the record check, when one is set (the command object's table of codes
  // and who may issue them), passes it. The command step checks the issuer again.
  bool command_allowed(const std::uint8_t* bytes, int length, int sender, bool from_host) const {
    if (!bytes || length < 1 || length > RECEIVE_LIMIT - 12) return false;
    return !record_check || record_check(bytes, length, sender, from_host);
  }
  std::function<bool(const std::uint8_t* bytes, int length, int sender, bool from_host)> record_check;
  int find_vanished_player();
  std::uint32_t is_player_dropped(int player) const { return valid(player) ? stop_turn[player] : 0; }
  void set_timing_flag(int v) { speed->set_adjustments_enabled(v); }
  void recompute_player_range();
  void report(platform::Dp_Result result, const char* call);

  // ---- messages ---------------------------------------------------------------------------
  // A turn message goes out for execution at the current turn plus the buffer, or at
  // `exec_turn` when it is not 0 (the timing reports of a drop notice name later turns).
  platform::Dp_Result transmit(std::uint8_t kind, const std::uint8_t* body, int length, std::uint32_t exec_turn = 0);
  platform::Dp_Result FastTX(platform::Dpid to, const std::uint8_t* bytes, int length);
  void receive_loop();
  void pre_dispatch(const std::uint8_t* msg, int length, platform::Dpid from, bool redelivered);
  void EvaluatePlayerMessage(int length, int sender, std::uint32_t exec_turn, std::uint8_t kind, int sequence,
                             const std::uint8_t* body, int body_length);
  platform::Dp_Result TXChat(int sender, const char recipients[9], const std::string& text);
  platform::Dp_Result send_chat_to_all(const std::string& text);
  platform::Dp_Result send_speed(int sub_steps, int granularity, int turn);
  platform::Dp_Result SendChecksum(const std::array<std::int32_t, 7>& values);
  void send_timing_report(std::uint32_t turn);
  int header_length() const { return guaranteed ? 12 : 8; }
  int next_sequence_number(std::uint32_t exec_turn);
  int player_of(platform::Dpid id) const;

  // ---- guaranteed delivery ----------------------------------------------------------------
  int store_for_ack(std::uint32_t serial, const std::uint8_t* msg, int length, const std::array<bool, SLOTS>& to);
  void send_ack(std::uint32_t serial, int player);
  void send_raw_serial(std::uint8_t kind, std::uint32_t value, platform::Dpid to);
  void handle_ack_clean_up();
  int count_pending() const { return pending_count; }
  int resend_oldest();
  void resend_on_request(std::uint32_t serial, int player);
  void request_resend(std::uint32_t serial, int player);
  void store_out_of_order(std::uint32_t serial, const std::uint8_t* msg, int length, platform::Dpid sender);
  void deliver_held_messages();
  void drop_held_messages_from(int player);
  void clear_stores();
  void clear_serial_numbers();
  // True when the in-order rules let the message through to evaluation.
  bool accept_guaranteed(const std::uint8_t* msg, int length, int player, bool redelivered);

  // ---- shared session data ----------------------------------------------------------------
  platform::Dp_Result SendSharedData(bool force, bool changed);
  std::array<std::uint8_t, 116> pack_shared_data() const;
  struct Shared_Image;
  static bool unpack_shared_data(const std::uint8_t* record, Shared_Image* out);
  void receive_shared_data(const std::uint8_t* msg, int length, int sender);

  // ---- player loss ------------------------------------------------------------------------
  void handle_system_message(const std::uint8_t* msg, int length);
  void DropDeadPlayer(int player, platform::Dpid id);
  void local_player_dropped();
  void CheckPlayerStopTurn(std::uint32_t turn);
  void send_drop_notice();
  void KillAnyMissingPlayers();

  // ---- sessions and players ---------------------------------------------------------------
  int compute_link_level() const;
  void update_link_level() { link_level = compute_link_level(); }
  void unlink_to_level(int level);
  void unlink_step(int level);
  platform::Dp_Result open_connection(bool use_lobby, const std::string* address);
  void set_service_guid(const platform::Dp_Guid& g) { service_guid = g; }
  platform::Dp_Result DPCreate();
  int InitializeConnection(const std::string* address);
  platform::Dp_Result host_session(const platform::Dp_Guid& game_guid, std::int32_t game_value, bool use_dp_protocol);
  int join_session(const platform::Dp_Guid& instance);
  // Why the host turned this machine's join away, as its refusal said (0: it gave no reason).
  // A host sends the refusal (raw, 2 bytes: '!', the reason) before the unlink message, which
  // alone is what every peer must understand; the reason stays until the next join.
  enum Join_Refusal : std::uint8_t { REFUSED_NO_REASON = 0, REFUSED_BEGUN = 1, REFUSED_FULL = 2, REFUSED_NO_SAVED_PLACE = 3 };
  std::uint8_t join_refusal = REFUSED_NO_REASON;
  void refuse_joiner(platform::Dpid id, Join_Refusal why);
  int AddSelfPlayer();
  void UpdatePlayer(int n, bool post);
  void update_all_players();
  void start_game();
  int Kick(int n);
  platform::Dp_Result release_local_player();
  platform::Dp_Result close_session();
  platform::Dp_Result read_session_desc();
  void reset_player_slot(int n, platform::Dpid id);
  void reset_player_list();
  void full_reset();
  void set_player_state(int n, int state);
  int set_my_readiness(const std::array<std::int32_t, 8>& values);
  void handle_ready(const std::uint8_t* msg, int length, int sender);
  bool all_players_ready() const;
  int pump_pregame();
  int set_game_options_data(const std::uint8_t* block, int length);
  const std::uint8_t* get_game_options_data(int* length) const;
  // As given, the name is the session's; otherwise it becomes the save header's game name
  // with the local time, and the session's name is "<name> [<local short name>]".
  void set_session_name(const std::string& name, bool as_given = true);
  void set_my_player_name(const std::string& name) { local_short_name = name; }
  int get_my_player_number() const { return multiplayer ? local_player : 1; }
  int get_host_player_number() const { return host_player; }
  bool is_host_machine() const { return !multiplayer || host; }
  bool is_paused() const { return session_state == 4; }
  std::int32_t get_random_seed();
  int get_player_state(int n) const { return valid(n) ? comm_state[n] : 0; }
  bool is_player_present(int n) const { return valid(n) && (comm_state[n] == 2 || comm_state[n] == 5); }
  bool is_setup_over() const { return !multiplayer || turn > 6; }
  int get_player_latency(int n) const;
  // The session's name for a slot; empty outside 1..player count.
  std::string get_player_name(int n) const { return valid(n) ? name[std::size_t(n)] : std::string(); }
  int count_sync_agreement(int n, std::uint32_t t) const { return sync->count_agreement(n, t); }
  platform::Session_Service* get_dp_interface() const { return dp.get(); }
  bool valid(int n) const { return n >= 1 && n <= player_count; }

  // ---- pregame messages, waiting, pause and the vote ------------------------------------
  platform::Dp_Result send_pregame_message(std::uint8_t* buffer, int n);  // 16 bytes; n = -1: all
  platform::Dp_Result send_pregame_code(char code, std::int32_t value, std::int32_t percent, int n);
  // The host's notice that it left the setup screen: sent three times, as a fast datagram
  // may be lost. Nothing from any other machine.
  void send_start_notice();
  // 0 when the message is not a '5'; else 1, whatever it did.
  int handle_pregame_message(const std::uint8_t* msg, int length, platform::Dpid from);
  int find_slot_by_dpid(platform::Dpid id) const;
  int pregame_wait_step();
  bool has_waiting_messages();
  void idle_poll();
  void start_script_request();
  void stop_script_request() { script_request = false; }
  bool is_script_requested() const { return script_request; }
  int get_file_progress(int n) const { return valid(n) ? file_progress[std::size_t(n)] : -1; }
  int toggle_pause();
  platform::Dp_Result send_vote(std::uint8_t record[16]);
  int open_vote_dialog(const std::string& save_name, int save_number, int player);
  void clear_vote_dialog() { vote_dialog_opening = false; }
  int get_player_vote(int n) const { return valid(n) ? vote_status[std::size_t(n)] : 5; }
  void set_player_vote(int n, int value);
  // A new vote round: votes that name an older round are ignored from now on.
  void new_vote_round() { ++vote_count; }
  // A new round with every stored vote back to 1 (when a vote dialog goes).
  void reset_vote_statuses();
  // Every present player has reported the current turn.
  bool all_players_caught_up() const;
  bool vote_dialog_open() const { return host_record.vote_dialog_exists && host_record.vote_dialog_exists(); }
  // The end of a vote to save and leave: the votes not cast count as "saved", the dialog
  // closes, every machine saves under the name with the checksum as its save number, and
  // the game is left (KVO_WM_COMM_GAME_SAVED).
  void SetSaveChecksums(const std::string& name, std::int32_t checksum);
  // The save when the game ends out of step: under a dated name of text 9955, with the
  // local agreement count and the world's values added to the save number. 1 when the
  // world was saved.
  int save_after_desync();
  // The saving notice of a player, shown until two turns have passed.
  void show_save_notice(int player);
  std::uint32_t save_notice_turn = 0;  // 0: none shown
  std::string format_ready_line() const;
  std::string LastComm(int n);
  // The statistics lines 6 down to 1 into the game's log, with the traffic rates since the
  // last call.
  void write_statistics(std::uint32_t now);

  // ---- the lobby ----------------------------------------------------------------------------
  // Once at start-up after a "LOBBY" launch: -1 the lobby failed fatally, 0 not launched by a
  // lobby, 1 connected to the lobby's session.
  int connect_lobby_session();
  bool is_lobby_launch() const;
  KVO_Comm_Lobby* get_lobby();  // made on first use, kept to the handler's end
  std::unique_ptr<KVO_Comm_Lobby> lobby;
  platform::Dp_Guid lobby_preset_tag, lobby_report_tag;  // the program information's property tags
  int lobby_launch_result = 0;
  void tell_lobby_player_id_set();

  // ---- file transfer to joining players ---------------------------------------------------
  // Makes the handler's transfer: its messages '#', '$', '%' and '^' go to it from then on,
  // and the pregame's transfer hooks left empty in the host record are filled with it. The
  // link's session members are the handler's own; the game gives the rest (the
  // "ReceivingFile" value, check values, the installed save).
  KVO_File_Transfer& attach_file_transfer(KVO_File_Transfer::Link link, KVO_File_Transfer::Folders folders);
  KVO_File_Transfer* file_transfer() const { return files.get(); }
  // The setup screen takes announced files only while it waits for a game.
  void set_accept_files(bool on) {
    if (files) files->set_accept_files(on);
  }
  // A scenario game: the host offers its scenario, and every joiner that still needs it asks
  // for it with a pregame '2' until it has it. Without an attached transfer these do nothing.
  void offer_scenario_file(const std::string& name);
  void cancel_file_sending();
  void clear_scenario_transfer();
  // A joiner that lacks the scenario waits for it (flag 1 with its name); flag 0 closes and
  // acknowledges a receive in progress and waits for nothing.
  void finish_file_receive(int flag, const std::string& name);
  bool has_pending_file() const;
  bool is_receiving_file() const;
  bool is_sending_file() const;
  std::unique_ptr<KVO_File_Transfer> files;

  // ---- multiplayer saved games and restore ------------------------------------------------
  // The list of the multiplayer save folder (with its trailing separator), kept to the
  // handler's end.
  KVO_MP_Saved_Games& attach_saved_games(const std::string& folder);
  KVO_MP_Saved_Games* saved_game_list() const { return saved_games.get(); }
  void fill_save_header(MP_Save_Header& header) const;
  // Writes the session header into the save `name` (a plain file name), or, without a name,
  // into this game's temporary save. 1 when written.
  int save_multiplayer_game_header(const char* name, bool fill);
  // Every machine saves the game as `name` at one turn (flag 1: the save-and-leave vote
  // first). 1 when sent.
  int send_save_command(const std::string& name, int flag);
  // "<name> -  <date> <time>[.msx]": a save name no other save of this player has; text 9953
  // stands in for a missing name.
  std::string make_save_name(const char* name, bool with_extension) const;
  // "[n] name - state" for the waiting lists.
  std::string get_player_label(int player) const;
  // What every machine does with a save command: the save number, the world saved under the
  // name by `save_world`, then the header; a failed world save leaves a temporary header.
  // 1 when the world was saved.
  int execute_save_command(const std::string& name, std::int32_t number,
                           const std::function<bool(const std::string& name)>& save_world);
  void set_save_number(std::int32_t n) { save_number = n; }
  // The header of the save `name` becomes the session header; 1 when it was read.
  int load_restore_header(const std::string& name);
  void set_restore_game(bool on) {
    if (host) restore = on;
  }
  bool get_restore_game() const { return restore; }
  // The saved player number this machine takes when it has no save of its own.
  void set_restore_player_number(int n) { restore_player_number = n; }
  // The claim a joiner's long name carries: "%iY" (the file is wanted) or "%iN".
  void set_restore_slot_claim(bool wants_file);
  bool get_restore_slot_flag() const { return restore_claim; }
  // The restore form of the session name, with the session header's GUID text.
  void set_restore_session_name(const std::string& display, int number);
  platform::Dp_Guid session_guid_of_header() const;
  // The slot a joiner's claim takes in a restored game (0: refused) and whether it wants the
  // file; the claim names a human entry of the saved game.
  int restore_claim_slot(const std::string& claim, bool* wants_file) const;
  // A claim's form: one or two digits, then Y or N, and nothing else. False for any other text.
  static bool parse_restore_claim(const std::string& claim, int* number, bool* wants_file);
  // The host of a restored game sends its saved game to every present player that claimed
  // its slot asking for the file and has not got it yet.
  void announce_restored_save();
  // Joiners of a lobby's restored game who came before the host had read the saved game's
  // header: their arrival messages, taken again once it has (capped at the slot count).
  std::vector<std::vector<std::uint8_t>> held_joins;
  // The saved slot (0..9) of session player n in a restored game, 14 for none: session
  // player 1 and the host's saved slot swap, the others keep their numbers.
  int map_restore_player(int n) const;
  // A received saved game was installed as `target` (empty: it could not be): its header
  // becomes this machine's copy of the game's header.
  void received_save_installed(const std::string& target, std::int32_t check, const MP_Save_Header& received);
  std::unique_ptr<KVO_MP_Saved_Games> saved_games;
  MP_Save_Header session_header;
  bool restore_claim = false;
  int restore_player_number = 0;
  std::uint32_t save_turn = 0;

  // ---- state (one record; the reset that clears each is named in its group) --------------
  KVO_Comm_Host host_record;
  basegame* game = nullptr;
  std::unique_ptr<KVO_Command_Queue> own_queue;
  KVO_Command_Queue* queue = nullptr;
  std::unique_ptr<KVO_Comm_Speed> speed;
  // Test runs only: a turn's world steps come as soon as the world asks, not spread over the
  // turn's real time, so that a test plays thousands of turns in a minute.
  bool unpaced_turns = false;
  std::unique_ptr<KVO_Comm_Sync_Check> sync;
  std::unique_ptr<platform::Session_Service> dp;
  platform::Dp_Guid application_guid, service_guid, instance_guid, game_guid;
  std::int32_t game_value = 0;
  platform::Dp_Result last_error = 0;

  // Session (reset, full reset).
  int player_count;
  bool multiplayer = false, host = false, session_open = false, game_started = false, shutting_down = false;
  bool options_exchanged = false, restore = false, guaranteed = true, game_in_progress = false;
  int local_player = 1, host_player = 0;
  int session_state = 3;
  std::uint32_t turn = 4;
  int turn_buffer = 2;
  int lowest = 1, highest = 0;
  int link_level = 1;
  platform::Dpid local_dpid = 0;
  std::string session_name, local_short_name, local_long_name, status_text;
  std::int32_t shared_seed = 0;
  int fixed_seed = -1;
  std::vector<std::uint8_t> options;
  int save_counter = 0;
  int save_number = 0;
  int last_slot = 0;
  std::array<int, SLOTS> slot_players{};
  // The recorder's state as the command step reads it.
  bool replaying = false, recording = false, follow_view = false;
  std::vector<std::uint8_t> replayed_command;
  int followed_player = 0;
  bool turn7_seen = false;
  std::uint32_t next_autosave = 0;
  std::uint32_t last_advance = 0;
  std::uint32_t all_ping_time = 0;
  std::uint32_t stats_timer = 0, stats_sent_mark = 0, stats_received_mark = 0;
  double tx_rate = 0, rx_rate = 0;  // bytes per second in the last statistics window
  bool readiness_clock_running = false;
  std::uint32_t readiness_start = 0;
  std::array<int, 20> wait_ring{};
  int wait_index = 0;
  // The per-turn sequence counter and its last execution turn (kept for the whole run).
  std::uint32_t seq_last_turn = 0xFFFFFFFFu;
  int seq_counter = 0;
  // The last turn whose commands the world took, and commands that came for it or before.
  std::uint32_t commands_taken_for = 0;
  std::uint32_t late_commands = 0;
  bool vote_asked = false;
  void ask_for_vote();
  // How many vote dialogs this machine has closed; a vote message naming a number below it
  // is ignored (real votes name their turn). Cleared before turn 6.
  std::int32_t vote_count = 0;
  // An open vote dialog decides whether the turn may advance; false: it may not yet.
  bool vote_lets_turn_go_on();
  // Pregame upkeep (reset).
  std::array<int, SLOTS> file_progress{};
  std::uint32_t last_progress_broadcast = 0, script_request_time = 0;
  bool script_request = false, vote_dialog_opening = false;
  int last_wait_units = 0;  // the end-of-turn wait of the last timing report, in 10 ms

  // Per player (index = player number, 0 unused).
  std::array<platform::Dpid, SLOTS> dpid{};
  std::array<int, SLOTS> comm_state{};
  std::array<std::string, SLOTS> name, long_name;
  std::array<std::uint32_t, SLOTS> last_heard{}, last_ping{};
  std::array<std::uint32_t, SLOTS> reported_turn{}, stop_turn{};
  std::array<bool, SLOTS> dropped{}, local_dropped{}, drop_posted{};
  void post_other_dropped(int player);
  std::array<int, SLOTS> vote_status{}, vote_value{};
  std::array<std::array<std::int32_t, 8>, SLOTS> readiness{};
  std::array<int, SLOTS> saved_position{};

  // Guaranteed delivery (reset, shared data launch, game start).
  std::uint32_t next_serial = 0;
  std::array<std::uint32_t, SLOTS> last_serial{};
  std::array<std::uint32_t, SLOTS> resend_asked{}, resend_asked_time{};
  std::array<std::uint32_t, SLOTS> answered{}, answered_time{};
  struct Ack_Entry {
    std::uint32_t time = 0, serial = 0;
    std::vector<std::uint8_t> msg;
    std::array<int, SLOTS> budget{};
  };
  struct Held_Entry {
    std::vector<std::uint8_t> msg;
    std::uint32_t serial = 0;
    platform::Dpid sender = 0;
  };
  std::vector<Ack_Entry> ack_store;
  std::vector<Held_Entry> held_store;
  int pending_count = 0;
  std::uint32_t rate_window_start = 0, rate_window_bytes = 0;

  // Shared block (reset).
  bool shared_changed = false;
  std::uint32_t shared_last_sent = 0;

  // Traffic counters.
  std::uint32_t bytes_sent = 0, messages_sent = 0, bytes_received = 0, messages_received = 0, ack_bytes = 0,
                resends = 0, held_count = 0, fast_bytes = 0, dropped_messages = 0;

  std::array<std::uint8_t, RECEIVE_LIMIT + 1> receive_buffer{};
};

// The shared block as a client unpacks it from the host's record.
struct KVO_Comm_Handler::Shared_Image {
  bool restore = false;
  int session_state = 3;
  std::array<platform::Dpid, SLOTS> dpid{};
  std::array<std::array<std::int32_t, 8>, SLOTS> readiness{};
  std::array<int, SLOTS> comm_state{};
  std::int32_t seed = 0;
  platform::Dp_Guid guid;
  std::int32_t value = 0;
  int highest = 0, lowest = 0, host = 0;
  bool launched = false;
  int options_length = 0;
  std::array<int, SLOTS> saved_position{};
};
