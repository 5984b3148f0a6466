// Player profiles: the player information file in all its versions, profile and campaign
// progress operations, and the stored settings.
#include "app/core/kvo_game_info.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/core/field_bytes.h"
#include "app/core/player_files.h"
#include "platform/files.h"
#include "platform/text_compare.h"

namespace {

// The name ends at the first zero byte, then at NAME_SIZE bytes. The zero is looked for first, so
// nothing after it in a fixed-size buffer gets into the name.
std::string cut_name(std::string_view name) {
  std::size_t zero = name.find('\0');
  if (zero != std::string_view::npos) name = name.substr(0, zero);
  return std::string(name.substr(0, KVO_Game_Info::NAME_SIZE));
}

// The f suffix matters: a float read from a file equals one of these exactly, while the double
// 1.02 differs from 1.02f and would upset the comparisons in apply_file_bytes.
constexpr float V1_02 = 1.02f, V1_03 = 1.03f, V1_04 = 1.04f, V1_05 = 1.05f, V1_06 = 1.06f,
                V1_07 = 1.07f, V1_08 = 1.08f, V1_09 = 1.09f, V1_1 = 1.1f;

// The smallest number of bytes a profile or progress record takes, to check counts against
// what is left of the file before anything is allocated for them.
constexpr std::size_t MIN_PROFILE_BYTES = 255 + 4 * 3;
// The fixed part is the name and five 32-bit numbers, 255 + 20 = 275 bytes. The status bytes come
// on top and may be none.
constexpr std::size_t MIN_PROGRESS_BYTES = 255 + 4 * 5;

// Field order and widths must stay in step with read_record, as nothing in the file marks where a
// field begins. With teams null the per-slot team byte is left out altogether, so reader and
// writer must agree on which records carry it; otherwise teams must hold SLOTS entries.
void write_record(Field_Writer& w, const VORSK_Game_Settings& s, const std::uint8_t* teams) {
  w.i32(s.map_size);
  w.i32(s.map_type);
  w.i32(s.map_visibility);
  w.i32(s.option_word_a);
  w.i32(s.option_word_b);
  w.i32(s.victory_kind);
  w.i32(s.victory_amount);
  w.u8(s.option_byte_d);
  w.u8(s.no_team_bonuses);
  w.u8(s.separate_allies);
  w.u8(s.no_civ_bonuses);
  w.i32(s.starting_resources);
  w.i32(s.starting_tech_level);
  w.u8(s.option_byte_f);
  w.u8(s.game_type);
  w.u8(s.population_limit);
  w.text(s.get_map_script_name(), 20);
  for (int i = 0; i < VORSK_Game_Settings::SLOTS; ++i) {
    w.u8(s.civilization[i]);
    w.i32(s.player_index[i]);
    w.u8(s.color[i]);
    w.u8(s.name_choice[i]);
    if (teams) w.u8(teams[i]);
  }
}

void read_record(Field_Reader& r, VORSK_Game_Settings& s, std::uint8_t* teams, float version) {
  s.map_size = r.i32();
  s.map_type = r.i32();
  s.map_visibility = r.i32();
  s.option_word_a = r.i32();
  s.option_word_b = r.i32();
  s.victory_kind = r.i32();
  s.victory_amount = r.i32();
  s.option_byte_d = r.u8();
  s.no_team_bonuses = r.u8();
  s.separate_allies = r.u8();
  s.no_civ_bonuses = r.u8();
  s.starting_resources = r.i32();
  s.starting_tech_level = r.i32();
  s.option_byte_f = r.u8();
  // From 1.06 on, one byte stands where there were two, so the record is a byte shorter and a
  // wrong version would shift every later field.
  if (version < V1_06) {
    r.skip(2);  // older files kept two bytes here; the game type did not exist yet
    s.game_type = 0;
  } else {
    s.game_type = r.u8();
  }
  s.population_limit = r.u8();
  s.set_map_script_name(r.text(20));
  for (int i = 0; i < VORSK_Game_Settings::SLOTS; ++i) {
    s.civilization[i] = r.u8();
    s.player_index[i] = r.i32();
    s.color[i] = r.u8();
    s.name_choice[i] = r.u8();
    if (teams) teams[i] = r.u8();
  }
}

// The count written is the size of status, not scenario_count, so it always agrees with the bytes
// that follow. Those bytes come last, after three more numbers, and the reader relies on that
// order.
void write_progress(Field_Writer& w, const KVO_Campaign_Progress& p) {
  w.text(p.name, 255);
  w.i32(p.current_scenario);
  w.i32(static_cast<std::int32_t>(p.status.size()));
  w.i32(p.furthest);
  w.i32(p.value_a);
  w.i32(p.value_b);
  w.raw(p.status);
}

}  // namespace

// An empty file name makes an object without a file: nothing is loaded here and the destructor
// writes nothing. The running settings are stored before the load because apply_file_bytes gives
// them to profiles from files that hold none.
KVO_Game_Info::KVO_Game_Info(std::string file_name, const KVO_Personal_Settings& running)
    : file_name_(std::move(file_name)), running_(running) {
  if (file_name_.empty()) return;
  std::vector<std::uint8_t> bytes;
  std::string why;
  Player_File_Read r = read_player_file(file_name_, bytes, &why);
  // A missing file is a normal first start, so it is not marked as damaged and a later save simply
  // creates it.
  if (r == Player_File_Read::missing) return;
  // The bytes are parsed only after a good read. Whichever step fails leaves its reason in why,
  // and both kinds of failure end in the damaged state below.
  if (r == Player_File_Read::ok && apply_file_bytes(bytes, &why)) return;
  damaged_ = true;
  problem_ = file_name_ + ": " + why + "; the profiles in it are not used, and the file is kept";
  std::fprintf(stderr, "player information: %s\n", problem_.c_str());
}

// Changes made since the last save reach the disk here, so two objects alive on the same file name
// would overwrite each other's profiles.
KVO_Game_Info::~KVO_Game_Info() {
  if (!file_name_.empty()) save(file_name_);
}

bool KVO_Game_Info::save(const std::string& file_name) {
  if (file_name.empty()) return false;
  // If the damaged file has gone from the disk in the meantime, there is nothing left to keep and
  // the save goes ahead as usual.
  if (damaged_ && file_name == file_name_ && !platform::file_exists(file_name_)) damaged_ = false;
  if (damaged_ && file_name == file_name_) {
    // Never write over a file the player may still want to mend.
    damaged_copy_ = keep_damaged_file(file_name_);
    // Without a kept copy nothing is written and damaged_ stays set, so the next save to this name
    // tries to make the copy again.
    if (damaged_copy_.empty()) return false;
    std::fprintf(stderr, "player information: the damaged file was kept as %s\n", damaged_copy_.c_str());
    damaged_ = false;
  }
  // The name is taken over before the write, so later saves, including the one in the destructor,
  // go to this file even if this write fails.
  file_name_ = file_name;
  return write_player_file(file_name, to_file_bytes());
}

// Writes the newest layout only; a profile loaded from an older file is therefore upgraded by the
// next save. Each field added here needs a read at the same place in apply_file_bytes, behind a
// version test so that older files still load.
std::vector<std::uint8_t> KVO_Game_Info::to_file_bytes() const {
  Field_Writer w;
  w.text("1.06", 4);
  // This number, not the text before it, tells the reader the layout: "1.06" is not among the
  // texts it knows, so it goes on to read the float.
  w.f32(V1_1);
  w.i32(next_number_);
  w.i32(current_);
  w.i32(static_cast<std::int32_t>(profiles_.size()));
  for (const KVO_Player_Profile& p : profiles_) {
    w.text(p.name, 255);
    w.i32(p.number);
    w.i32(p.current_campaign);
    w.i32(static_cast<std::int32_t>(p.progress.size()));
    for (const KVO_Campaign_Progress& c : p.progress) write_progress(w, c);
    write_record(w, p.sp.record, p.sp.teams.data());
    w.i32(p.sp.number_of_players);
    w.i32(p.sp.difficulty);
    w.u8(p.sp.teams_locked);
    w.i32(p.sp.color_slot0);
    write_record(w, p.mp.record, nullptr);
    w.i32(p.mp.difficulty);
    w.u8(p.mp.teams_locked);
    w.u8(p.mp.speed_locked);
    w.i32(p.campaign_difficulty);
    w.i32(p.personal.music_volume);
    w.i32(p.personal.sound_volume);
    w.u8(p.personal.scroll_speed);
    w.u8(p.personal.detail_level);
    w.u16(p.personal.screen_width);
    w.u16(p.personal.screen_height);
    w.u8(p.personal.taunts_on);
    w.u8(p.personal.display_option);
    w.u8(p.personal.mouse_style);
    w.u8(p.personal.stance_colors);
    w.raw(p.screen_flags);
    w.u8(p.difficulty_chosen);
  }
  return std::move(w.bytes());
}

// Parses into local variables and replaces the members only at the end, so a failure at any point
// leaves the profiles already held untouched. Reads are made in groups with one overrun check
// after each, and each check comes before a count from that group is used.
bool KVO_Game_Info::apply_file_bytes(std::span<const std::uint8_t> bytes, std::string* why) {
  auto fail = [&](const std::string& what) {
    if (why) *why = what;
    return false;
  };
  Field_Reader r(bytes);
  std::string text = r.text(4);
  float version;
  // The five oldest layouts are known by their text alone and have no float after it. Any other
  // text means that a float follows, and reading one for "1.03", say, would swallow the next four
  // bytes.
  if (text == "1.01")
    version = 1.0f;
  else if (text == "1.02")
    version = V1_02;
  else if (text == "1.03")
    version = V1_03;
  else if (text == "1.04")
    version = V1_04;
  else if (text == "1.05")
    version = V1_05;
  else
    version = r.f32();
  if (r.overrun()) return fail("shorter than its header");
  // The finite test is needed because NaN compares false with everything and would pass the lower
  // limit. There is no upper limit: a higher number than 1.1 is read with the 1.1 layout.
  if (!std::isfinite(version) || version < 1.0f) return fail("not a player information file of a known version");

  std::int32_t next_number = r.i32();
  std::int32_t current = r.i32();
  std::int32_t count = r.i32();
  if (r.overrun()) return fail("shorter than its header");
  // Dividing avoids the overflow that multiplying a huge count could cause. With 1000 bytes left,
  // 1000 / 267 allows at most 3 profiles, so a count of 4 is refused before the vector is sized.
  if (count < 0 || static_cast<std::size_t>(count) > r.remaining() / MIN_PROFILE_BYTES)
    return fail("its profile count does not fit the file");

  std::vector<KVO_Player_Profile> profiles(static_cast<std::size_t>(count));
  for (KVO_Player_Profile& p : profiles) {
    p.name = r.text(255);
    p.number = r.i32();
    p.current_campaign = r.i32();
    std::int32_t records = r.i32();
    if (r.overrun()) return fail("ends inside a profile");
    if (records < 0 || static_cast<std::size_t>(records) > r.remaining() / MIN_PROGRESS_BYTES)
      return fail("a progress record count does not fit the file");
    p.progress.resize(static_cast<std::size_t>(records));
    for (KVO_Campaign_Progress& c : p.progress) {
      c.name = r.text(255);
      c.current_scenario = r.i32();
      // The length of the status list is read here, but its bytes follow only after the next three
      // numbers, so it has to be held until then.
      std::int32_t n = r.i32();
      c.furthest = r.i32();
      c.value_a = r.i32();
      c.value_b = r.i32();
      if (r.overrun()) return fail("ends inside a progress record");
      // Each scenario takes one status byte, so the count can be checked directly against the
      // bytes left. A negative count passes here and becomes an empty list below.
      if (n > 0 && static_cast<std::size_t>(n) > r.remaining())
        return fail("a scenario count does not fit the file");
      c.scenario_count = std::max<std::int32_t>(n, 0);
      c.status.resize(static_cast<std::size_t>(c.scenario_count));
      r.raw(c.status);
    }
    // The tests follow the order of fields in the file, not the order of versions. A 1.03 file,
    // for instance, gives both records and both difficulties but no lock flags or slot colour;
    // skipped fields keep the defaults of a new profile.
    if (version >= V1_02) {
      read_record(r, p.sp.record, p.sp.teams.data(), version);
      p.sp.number_of_players = r.i32();
      p.sp.difficulty = r.i32();
    }
    if (version >= V1_04) p.sp.teams_locked = r.u8();
    if (version >= V1_05) p.sp.color_slot0 = r.i32();
    if (version >= V1_02) read_record(r, p.mp.record, nullptr, version);
    if (version >= V1_03) p.mp.difficulty = r.i32();
    if (version >= V1_04) {
      p.mp.teams_locked = r.u8();
      p.mp.speed_locked = r.u8();
    }
    // This field is newer than the personal settings but stands before them. A 1.09 file goes
    // straight from the lock flags to the music volume.
    if (version >= V1_1) p.campaign_difficulty = r.i32();
    if (version >= V1_07) {
      p.personal.music_volume = r.i32();
      p.personal.sound_volume = r.i32();
      p.personal.scroll_speed = r.u8();
      p.personal.detail_level = r.u8();
      p.personal.screen_width = r.u16();
      p.personal.screen_height = r.u16();
      p.personal.taunts_on = r.u8();
      p.personal.display_option = r.u8();
      p.personal.mouse_style = r.u8();
      p.personal.stance_colors = r.u8();
    } else {
      p.personal = running_;
    }
    if (version >= V1_08) r.raw(p.screen_flags);
    if (version >= V1_09) p.difficulty_chosen = r.u8();
    if (r.overrun()) return fail("ends inside a profile");
    // The checksum is not stored in the file, so it is worked out again from the script name. A
    // record without a script keeps its default.
    std::string script = p.mp.record.get_map_script_name();
    if (!script.empty()) p.mp.record.file_checksum = checksum_map_script(script);
  }

  profiles_ = std::move(profiles);
  next_number_ = next_number;
  // A current index the file cannot back means no current profile.
  current_ = (current >= 0 && current < count) ? current : -1;
  for (KVO_Player_Profile& p : profiles_) {
    // Only a too-large index is reset here; a negative one already means no campaign and is caught
    // by current_record.
    if (p.current_campaign >= static_cast<std::int32_t>(p.progress.size())) p.current_campaign = -1;
    match_campaigns(p);
  }
  return true;
}

// ---- profiles -------------------------------------------------------------------------------

bool KVO_Game_Info::add_profile(std::string_view name) {
  KVO_Player_Profile p;
  p.name = cut_name(name);
  // next_number_ holds the last number given out and is saved with the file. With 4 stored the new
  // profile gets 5, and deleting a profile does not lower it.
  p.number = ++next_number_;
  profiles_.push_back(std::move(p));
  current_ = static_cast<int>(profiles_.size()) - 1;
  return true;
}

bool KVO_Game_Info::rename_profile(std::string_view name) {
  KVO_Player_Profile* p = get_profile();
  if (!p) return false;
  p->name = cut_name(name);
  return true;
}

bool KVO_Game_Info::select_profile(int index) {
  if (index >= 0 && index < get_profile_count()) {
    current_ = index;
    return true;
  }
  // A bad index does more than fail: it also clears the selection, so get_profile returns null
  // afterwards.
  current_ = -1;
  return false;
}

void KVO_Game_Info::delete_profile(int index) {
  if (index < 0 || index >= get_profile_count()) return;
  // This is noted before the erase, while the count still includes the profile. With three
  // profiles and index 2 current, deleting index 0 moves current_ to 1, which is the same profile
  // in its new place.
  bool was_last = current_ == get_profile_count() - 1;
  profiles_.erase(profiles_.begin() + index);
  if (was_last) current_ = get_profile_count() - 1;  // -1 once none are left
}

// The pointer leads into the profile vector, so it must not be kept across add_profile,
// delete_profile or a load.
KVO_Player_Profile* KVO_Game_Info::get_profile() {
  return (current_ >= 0 && current_ < get_profile_count()) ? &profiles_[current_] : nullptr;
}

const KVO_Player_Profile* KVO_Game_Info::get_profile() const {
  return (current_ >= 0 && current_ < get_profile_count()) ? &profiles_[current_] : nullptr;
}

std::vector<std::string> KVO_Game_Info::get_profile_names(int* current) const {
  std::vector<std::string> names;
  for (const KVO_Player_Profile& p : profiles_) names.push_back(p.name);
  if (current) *current = current_;
  return names;
}

int KVO_Game_Info::get_profile_number() const {
  const KVO_Player_Profile* p = get_profile();
  return p ? p->number : -1;
}

// ---- campaigns ------------------------------------------------------------------------------

void KVO_Game_Info::set_campaigns(std::vector<std::unique_ptr<KVO_Campaign_Source>> campaigns) {
  campaigns_ = std::move(campaigns);
  // The indices held in the progress records refer to the old list, so each profile is matched
  // again by name.
  for (KVO_Player_Profile& p : profiles_) match_campaigns(p);
}

// Links each progress record to a loaded campaign by name, ignoring case; when two campaigns share
// a name, the first one wins. It then fits the record to the campaign's present number of
// scenarios.
void KVO_Game_Info::match_campaigns(KVO_Player_Profile& p) {
  for (KVO_Campaign_Progress& c : p.progress) {
    c.campaign = -1;
    for (std::size_t i = 0; i < campaigns_.size(); ++i) {
      if (campaigns_[i] && platform::equal_no_case(campaigns_[i]->get_name(), c.name)) {
        c.campaign = static_cast<int>(i);
        break;
      }
    }
    if (c.campaign < 0) continue;  // the record keeps its data for when the campaign returns
    int count = std::max(0, campaigns_[c.campaign]->get_scenario_count());
    if (count != c.scenario_count) {
      // Statuses already earned are kept and added scenarios start unavailable. Shrinking from 8
      // to 5 with furthest and current at 6 brings both to 4; with no scenarios left, both become
      // -1.
      c.status.resize(static_cast<std::size_t>(count), SCENARIO_UNAVAILABLE);
      c.scenario_count = count;
      if (c.furthest >= count) c.furthest = count - 1;
      if (c.current_scenario > c.furthest) c.current_scenario = c.furthest;
    }
  }
}

// Null covers three cases: no current profile, no campaign chosen, or an index beyond the records.
// The scenario methods all start from here and treat null as nothing to do.
KVO_Campaign_Progress* KVO_Game_Info::current_record() {
  KVO_Player_Profile* p = get_profile();
  if (!p || p->current_campaign < 0 || p->current_campaign >= static_cast<int>(p->progress.size()))
    return nullptr;
  return &p->progress[p->current_campaign];
}

const KVO_Campaign_Progress* KVO_Game_Info::current_record() const {
  return const_cast<KVO_Game_Info*>(this)->current_record();
}

// A record may outlive its campaign, so null is a normal answer even for a valid record. The
// object stays owned by campaigns_ and is gone after the next set_campaigns.
KVO_Campaign_Source* KVO_Game_Info::campaign_of(const KVO_Campaign_Progress* r) const {
  if (!r || r->campaign < 0 || r->campaign >= static_cast<int>(campaigns_.size())) return nullptr;
  return campaigns_[r->campaign].get();
}

// Progress is found by name rather than index, so choosing a campaign again resumes its old record
// instead of starting over.
bool KVO_Game_Info::select_campaign(int index) {
  KVO_Player_Profile* p = get_profile();
  if (!p || index < 0 || index >= get_campaign_count() || !campaigns_[index]) return false;
  KVO_Campaign_Source& camp = *campaigns_[index];
  std::string name = cut_name(camp.get_name());
  for (std::size_t i = 0; i < p->progress.size(); ++i) {
    if (platform::equal_no_case(p->progress[i].name, name)) {
      p->progress[i].campaign = index;
      p->current_campaign = static_cast<std::int32_t>(i);
      return true;
    }
  }
  KVO_Campaign_Progress c;
  c.name = name;
  c.campaign = index;
  int count = std::max(0, camp.get_scenario_count());
  c.scenario_count = count;
  c.status.assign(static_cast<std::size_t>(count), SCENARIO_UNAVAILABLE);
  // Only the first scenario is open at the start; the others are opened one by one in
  // complete_scenario. An empty campaign has no status[0] to set.
  if (count > 0) {
    c.status[0] = SCENARIO_AVAILABLE;
    c.current_scenario = 0;
    c.furthest = 0;
  }
  p->progress.push_back(std::move(c));
  p->current_campaign = static_cast<std::int32_t>(p->progress.size()) - 1;
  return true;
}

// force lifts the availability test and the limit to furthest, but not the range check. Without
// it, asking for 4 when furthest is 2 selects 2, provided that 4 is not marked unavailable.
bool KVO_Game_Info::set_scenario_position(int s, bool force) {
  KVO_Campaign_Progress* r = current_record();
  if (!r || !campaign_of(r)) return false;
  if (s < 0 || s >= static_cast<int>(r->status.size())) return false;
  if (!force) {
    if (r->status[s] == SCENARIO_UNAVAILABLE) return false;
    if (s > r->furthest) s = r->furthest;
  }
  r->current_scenario = s;
  return true;
}

void KVO_Game_Info::complete_scenario() {
  KVO_Campaign_Progress* r = current_record();
  if (!r) return;
  int c = r->current_scenario;
  int count = static_cast<int>(r->status.size());
  if (c < 0 || c >= count) return;
  r->status[c] = SCENARIO_COMPLETED;
  // Replaying an earlier scenario does not move furthest. Finishing scenario 0 of 3 for the first
  // time sets furthest to 1 and, if that one was unavailable, opens it below while
  // current_scenario stays at 0.
  if (c >= r->furthest) {
    r->furthest = c + 1;
    if (r->furthest < count && r->status[r->furthest] != SCENARIO_UNAVAILABLE)
      r->current_scenario = r->furthest;
  }
  if (r->furthest >= 0 && r->furthest < count) {
    if (r->status[r->furthest] == SCENARIO_UNAVAILABLE) r->status[r->furthest] = SCENARIO_AVAILABLE;
  } else {
    // After the last scenario furthest has run past the end: in a campaign of 3, finishing
    // scenario 2 makes it 3, and this brings it back to 2.
    r->furthest = count - 1;
  }
  save(file_name_);
}

bool KVO_Game_Info::is_scenario_completed(int s) const {
  const KVO_Campaign_Progress* r = current_record();
  return r && s >= 0 && s < static_cast<int>(r->status.size()) && r->status[s] == SCENARIO_COMPLETED;
}

int KVO_Game_Info::get_scenario_count() const {
  const KVO_Campaign_Progress* r = current_record();
  return r ? static_cast<int>(r->status.size()) : 0;
}

int KVO_Game_Info::get_scenario_index() const {
  const KVO_Campaign_Progress* r = current_record();
  return r ? r->current_scenario : -1;
}

int KVO_Game_Info::get_campaign_index() const {
  const KVO_Campaign_Progress* r = current_record();
  return (r && campaign_of(r)) ? r->campaign : -1;
}

std::vector<std::string> KVO_Game_Info::get_campaign_names(int* current) const {
  std::vector<std::string> names;
  // An empty slot gives an empty name instead of being skipped, so positions in the list remain
  // valid indices for select_campaign.
  for (const auto& c : campaigns_) names.push_back(c ? cut_name(c->get_name()) : std::string());
  if (current) *current = get_campaign_index();
  return names;
}

std::vector<std::string> KVO_Game_Info::get_scenario_names(int* current) const {
  std::vector<std::string> names;
  const KVO_Campaign_Progress* r = current_record();
  KVO_Campaign_Source* camp = campaign_of(r);
  if (!camp) {
    if (current) *current = -1;
    return names;
  }
  // Only scenarios reached so far are listed: with furthest at 2 in a campaign of 8 there are
  // three names. A furthest of -1 gives an empty list.
  int last = std::min(r->furthest, camp->get_scenario_count() - 1);
  for (int i = 0; i <= last; ++i) names.push_back(camp->get_scenario_name(i));
  if (current) *current = r->current_scenario;
  return names;
}

int KVO_Game_Info::open_current_scenario() {
  KVO_Campaign_Progress* r = current_record();
  KVO_Campaign_Source* camp = campaign_of(r);
  if (!camp || r->current_scenario < 0 || r->current_scenario >= camp->get_scenario_count()) return -1;
  return camp->open_scenario(r->current_scenario);
}

// This number lives in memory only; the profile file does not carry it.
int KVO_Game_Info::get_last_campaign_number() const {
  const KVO_Player_Profile* p = get_profile();
  return p ? p->last_campaign_number : 0;
}

void KVO_Game_Info::set_last_campaign_number(int n) {
  if (KVO_Player_Profile* p = get_profile()) p->last_campaign_number = n;
}

// ---- settings -------------------------------------------------------------------------------

void KVO_Game_Info::store_game_options(const KVO_SP_Options& from) {
  if (KVO_Player_Profile* p = get_profile()) p->sp = from;
}

bool KVO_Game_Info::apply_game_options(KVO_SP_Options& to) const {
  const KVO_Player_Profile* p = get_profile();
  if (!p) return false;
  to = p->sp;
  return true;
}

void KVO_Game_Info::store_multiplayer_options(const KVO_MP_Options& from) {
  if (KVO_Player_Profile* p = get_profile()) p->mp = from;
}

bool KVO_Game_Info::apply_multiplayer_options(KVO_MP_Options& to) const {
  const KVO_Player_Profile* p = get_profile();
  // Unlike apply_game_options, which leaves its target alone when there is no profile, this resets
  // the target to defaults and still returns false.
  to = p ? p->mp : KVO_MP_Options{};
  return p != nullptr;
}

void KVO_Game_Info::store_difficulty(int difficulty) {
  if (KVO_Player_Profile* p = get_profile()) p->campaign_difficulty = difficulty;
}

bool KVO_Game_Info::restore_difficulty(int& difficulty) const {
  const KVO_Player_Profile* p = get_profile();
  if (!p) return false;
  difficulty = p->campaign_difficulty;
  return true;
}

void KVO_Game_Info::store_settings(const KVO_Personal_Settings& from) {
  if (KVO_Player_Profile* p = get_profile()) p->personal = from;
}

bool KVO_Game_Info::apply_settings(KVO_Personal_Settings& to) const {
  const KVO_Player_Profile* p = get_profile();
  if (!p) return false;
  to = p->personal;
  return true;
}

void KVO_Game_Info::set_screen_flags(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
  if (KVO_Player_Profile* p = get_profile()) p->screen_flags = {a, b, c};
}

bool KVO_Game_Info::get_screen_flags(std::uint8_t& a, std::uint8_t& b, std::uint8_t& c) const {
  const KVO_Player_Profile* p = get_profile();
  if (!p) return false;
  a = p->screen_flags[0];
  b = p->screen_flags[1];
  c = p->screen_flags[2];
  return true;
}

int KVO_Game_Info::get_difficulty_chosen() const {
  const KVO_Player_Profile* p = get_profile();
  return p ? p->difficulty_chosen : 0;
}

void KVO_Game_Info::set_difficulty_chosen(int v) {
  // The value is kept in one byte, as in the file, so only 0 to 255 come back unchanged; 256 would
  // be stored as 0.
  if (KVO_Player_Profile* p = get_profile()) p->difficulty_chosen = static_cast<std::uint8_t>(v);
}
