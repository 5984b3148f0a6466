// Service providers, sessions found and the local addresses for the multiplayer menus.
#include "comm/kvo_comm_lists.h"

#include <cstdio>
#include <cstdlib>
#include <random>

#include "comm/kvo_comm_handler.h"
#include "platform/host_info.h"

using namespace platform;

namespace {

// The service made here is only a probe: the unique_ptr destroys it on return, and success needs
// both DP_OK and a non-null pointer.
bool provider_creatable(const Dp_Guid& g) {
  std::unique_ptr<Session_Service> s;
  return dp_create(g, &s) == DP_OK && s;
}

std::string cut(const std::string& s, std::size_t width) { return s.size() > width ? s.substr(0, width) : s; }

}  // namespace

// ---- service providers ------------------------------------------------------------------------

KVO_Comm_Service_List::KVO_Comm_Service_List() : KVO_Comm_Service_List(dp_providers(), provider_creatable) {}

KVO_Comm_Service_List::KVO_Comm_Service_List(const std::vector<Dp_Provider>& providers,
                                             const std::function<bool(const Dp_Guid&)>& creatable) {
  for (const auto& p : providers) add(p, creatable);
}

void KVO_Comm_Service_List::add(const Dp_Provider& p, const std::function<bool(const Dp_Guid&)>& creatable) {
  // The test comes before the probe in the push below, so providers past CAPACITY are dropped
  // without being created.
  if (count >= CAPACITY) return;
  // A provider that cannot be created stays listed, as not usable.
  entries.push_back(Entry{cut(p.name, 79), p.guid, creatable && creatable(p.guid) ? 1 : 0});
  // count must keep step with entries.size(), because in_range checks count alone before the
  // getters index the vector.
  ++count;
}

Dp_Guid KVO_Comm_Service_List::get_guid(int i) const {
  if (in_range(i)) return entries[std::size_t(i)].guid;
  return count > 0 ? entries[0].guid : Dp_Guid{};
}

Dp_Guid comm_new_guid() {
  std::random_device rd;
  Dp_Guid g;
  for (auto& w : g.w) w = rd();
  // All zero is what get_guid returns for an empty list, so a new identifier must differ from it.
  if (g.is_zero()) g.w[0] = 1;
  return g;
}

// ---- sessions ----------------------------------------------------------------------------------

bool decode_restore_session_name(const std::string& name, std::string* guid_text, int* number,
                                 std::string* display_name) {
  // The size test guards the two index reads, and leaving here keeps the outputs untouched.
  if (name.size() < 2 || name[0] != '\x03' || name[1] != '\x02') return false;
  // After the first comma: the identifier up to the next one, then the number up to the
  // following one, then the display name. Missing commas leave the later fields empty.
  std::size_t a = name.find(',');
  std::string guid, num, display;
  // For 03 02 ",AB,7,Duel, two" the fields are "AB", "7" and "Duel, two": the display name takes
  // the whole rest, commas included. With no number field, strtol reads an empty string and gives
  // 0.
  if (a != std::string::npos) {
    std::size_t b = name.find(',', a + 1);
    guid = name.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
    if (b != std::string::npos) {
      std::size_t c = name.find(',', b + 1);
      num = name.substr(b + 1, c == std::string::npos ? std::string::npos : c - b - 1);
      if (c != std::string::npos) display = name.substr(c + 1);
    }
  }
  *guid_text = cut(guid, KVO_Comm_Session_List::GUID_TEXT_MAX);
  *number = int(std::strtol(cut(num, 11).c_str(), nullptr, 10));
  *display_name = cut(display, 254);
  return true;
}

// The service pointer is borrowed, so it must stay valid as long as enumerate may be called. The
// application identifier is copied once; later changes in the handler are not seen.
KVO_Comm_Session_List::KVO_Comm_Session_List(KVO_Comm_Handler* handler)
    : service(handler ? handler->get_dp_interface() : nullptr),
      application(handler ? handler->application_guid : Dp_Guid{}) {}

Dp_Result KVO_Comm_Session_List::enumerate(bool synchronous, bool short_timeout) {
  (void)synchronous;  // our service answers within the time-out either way
  // Clearing comes before any check, so a failed call leaves an empty list rather than old
  // sessions. Pointers handed out by the getters end here.
  entries.clear();
  count = 0;
  if (!service) return DPERR_UNINITIALIZED;
  std::vector<Dp_Session_Desc> found;
  Dp_Result r = service->enum_sessions(application, short_timeout ? 500 : 4000, &found);
  if (r != DP_OK) return r;
  // A full list ends the loop, yet the result is still DP_OK with the first CAPACITY sessions
  // kept.
  for (const auto& d : found)
    if (!add_session(d)) break;
  return DP_OK;
}

bool KVO_Comm_Session_List::add_session(const Dp_Session_Desc& d) {
  if (count >= CAPACITY) return false;
  Entry e;
  e.application = d.application;
  e.instance = d.instance;
  e.current_players = int(d.current_players);
  e.max_players = int(d.max_players);
  std::string display;
  // On false the entry keeps its defaults: restore 0, number 0 and an empty guid_text.
  if (decode_restore_session_name(d.name, &e.guid_text, &e.number, &display)) {
    e.restore = 1;
    e.name = display;
  } else {
    e.name = cut(d.name, 254);
  }
  // Growing the vector can move the entries, so pointers from entry or get_instance_guid must not
  // be held across an add.
  entries.push_back(std::move(e));
  ++count;
  return true;
}

// ---- local addresses ---------------------------------------------------------------------------

KVO_Host_Addresses::KVO_Host_Addresses(KVO_Comm_Handler*) {
  host_name = cut(local_host_name(), 127);
  Host_Entry entry;
  // If the look-up fails, both counts stay 0 and the getters return " ".
  if (lookup_host(host_name, &entry)) fill(entry);
}

// Only the name is renewed; addresses and aliases stay as the last fill left them.
const std::string& KVO_Host_Addresses::refresh_host_name() {
  host_name = cut(local_host_name(), 127);
  return host_name;
}

void KVO_Host_Addresses::fill(const Host_Entry& host) {
  // Resetting the counts lets fill run again; older strings beyond the new counts remain but the
  // getters cannot reach them.
  address_count = alias_count = 0;
  for (const auto& a : host.addresses) {
    if (address_count >= ENTRIES) break;
    char text[32];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d\n", a[0], a[1], a[2], a[3]);
    addresses[address_count++] = text;
  }
  for (const auto& alias : host.aliases) {
    if (alias_count >= ENTRIES) break;
    aliases[alias_count++] = cut(alias, 127);
  }
}

const char* KVO_Host_Addresses::get_address(int n) const {
  // The pointer refers to the stored string, so it holds only until the next fill.
  return n >= 0 && n < address_count ? addresses[n].c_str() : " ";
}
const char* KVO_Host_Addresses::get_alias(int n) const { return n >= 0 && n < alias_count ? aliases[n].c_str() : " "; }
