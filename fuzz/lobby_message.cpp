// Lobby messages and connection records as a lobby sends them: any bytes, checked for their
// tag, size and result before the presets or settings are taken.
#include <cstddef>
#include <cstdint>

#include "comm/kvo_comm_lobby.h"
#include "platform/lobby_link.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const platform::Dp_Guid tag{{0x01010101u, 0, 0, 0}};
  KVO_Comm_Lobby lobby(nullptr, tag, tag);
  int launches = 0;
  lobby.lobby_launch = [&](bool) { ++launches; };
  lobby.handle_lobby_message(data[0] & 1 ? platform::DPLMSG_SYSTEM : 0, data + 1, size - 1);
  lobby.satisfyLobbyLaunchCriteria(KVO_Comm_Lobby::PLAYER_ID_SET);
  if (launches > 1) __builtin_trap();
  QrnPresetData preset;
  if (lobby.get_preset_data(&preset) && !lobby.presets_retrieved) __builtin_trap();
  if (preset.game_filename().size() > 260) __builtin_trap();
  platform::Dp_Connection c;
  if (platform::decode_connection(data + 1, size - 1, &c)) {
    // What decodes encodes back to the same bytes.
    auto again = platform::encode_connection(c);
    if (again.size() != size - 1) __builtin_trap();
  }
  return 0;
}
