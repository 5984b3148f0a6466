// The handler's file transfer: the session side of its link.
#include "comm/kvo_comm_handler.h"
#include "platform/clock.h"

// Ties a file transfer object to this handler and forwards the handler's file calls to it. The
// attach step fills the link with callbacks that read the live player table, creates the transfer,
// and then gives the host record hooks that reach it, which the pregame code can call without
// knowing the transfer. Session callbacks in the link are always replaced, while the save
// callbacks, the post callback and the host hooks are set where the caller left them empty. The
// callbacks hold a plain pointer to the handler, so they must not be used after it is gone. Before
// an attach, the forwarding methods do nothing or answer false.
KVO_File_Transfer& KVO_Comm_Handler::attach_file_transfer(KVO_File_Transfer::Link link,
                                                         KVO_File_Transfer::Folders folders) {
  link.send = [this](int slot, const std::vector<std::uint8_t>& m) {
    if (valid(slot) && dpid[std::size_t(slot)]) FastTX(dpid[std::size_t(slot)], m.data(), int(m.size()));
  };
  link.player_count = [this] { return player_count; };
  link.local_player = [this] { return get_my_player_number(); };
  link.host_player = [this] { return host_player; };
  link.comm_state = [this](int slot) { return get_player_state(slot); };
  link.now = [] { return std::uint32_t(platform::time_ms()); };
  // A received save takes this machine's header; a save's announce carries its header's check.
  if (!link.save_installed)
    link.save_installed = [this](const std::string& target, std::int32_t check, const MP_Save_Header& received) {
      received_save_installed(target, check, received);
    };
  if (!link.save_checksum) link.save_checksum = [this] { return session_header.save_checksum; };
  if (!link.post) link.post = [this](int code, std::int32_t p) { post_window_message_param(code, p); };
  files = std::make_unique<KVO_File_Transfer>(std::move(link), std::move(folders));
  KVO_Comm_Host& h = host_record;
  // The hooks look up the transfer at each call and do not store its address. After a second
  // attach the hooks set here stay in place and reach the new object.
  if (!h.file_transfer_step) h.file_transfer_step = [this] { files->file_transfer_step(); };
  if (!h.receive_percent)
    h.receive_percent = [this] { return files->is_receiving_file() ? files->get_receive_percent() : -1; };
  if (!h.transferring) h.transferring = [this] { return files->is_receiving_file() || files->is_sending_file(); };
  if (!h.announce_file)
    h.announce_file = [this](int slot, const std::string& name, int kind) { files->announce_file(slot, name, kind); };
  if (!h.offered_file) h.offered_file = [this] { return files->offered_file(); };
  // A file is still wanted while it is pending and its receive has not failed.
  if (!h.file_pending) h.file_pending = [this] { return files->has_pending_file() && !files->receive_failed(); };
  return *files;
}

void KVO_Comm_Handler::offer_scenario_file(const std::string& name) {
  // A machine that is not the host offers nothing, even with a transfer attached.
  if (files && host) files->offer_scenario_file(name);
}

void KVO_Comm_Handler::cancel_file_sending() {
  if (files) files->cancel_file_sending(host);
}

void KVO_Comm_Handler::clear_scenario_transfer() {
  if (files) files->clear_scenario_transfer();
}

void KVO_Comm_Handler::finish_file_receive(int flag, const std::string& name) {
  if (files) files->finish_file_receive(flag != 0, name);
}

bool KVO_Comm_Handler::has_pending_file() const { return files && files->has_pending_file(); }
bool KVO_Comm_Handler::is_receiving_file() const { return files && files->is_receiving_file(); }
bool KVO_Comm_Handler::is_sending_file() const { return files && files->is_sending_file(); }
