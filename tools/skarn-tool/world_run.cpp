// skarn-tool world run: a whole two-player game on the default world, headless. It starts a
// seeded random-map game (or loads a saved one), gives the orders of an order script through
// the players' command senders, runs forced 100 ms steps on the manual clock and prints one
// line of checksums per step, so that two runs can be compared line by line.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/core/program_info.h"
#include "app/core/resource_file.h"
#include "app/core/string_resources.h"
#include "app/vorsk_game.h"
#include "comm/kvo_comm_recorder.h"
#include "comm/kvo_command.h"
#include "objects/kvo_moving_object.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "platform/clock.h"
#include "tools/skarn-tool/commands.h"
#include "world/kvo_world_sync.h"
#include "world/kvo_map.h"
#include "world/kvo_obstruction_index.h"
#include "world/vorsk_map.h"
#include "world/vorsk_master_combat_object.h"
#include "world/vorsk_player.h"
#include "ai/vorsk_main_decision_ai.h"
#include "app/core/random.h"
#include "world/vorsk_ai_switch.h"
#include "world/vorsk_world.h"
#include "objects/kvo_action_object.h"
#include "units/actions/kvo_action.h"
#include "units/actions/kvo_action_list.h"
#include "units/groups/kvo_formation.h"

namespace skarn_tool {

namespace {

const char* const run_usage =
    "usage: skarn-tool world run --seed S --steps N [--size T] [--type M] [--save-at K FILE] [--load FILE]\n"
    "                            [--orders FILE] [--world FILE] [--report FILE] [--grid FILE]\n"
    "                            [--record FILE | --replay FILE] [--players KIND:CIV[@D][,...]]\n"
    "                            [--difficulty D] [--resources R] [--map-type land|coast|islands]\n"
    "                            [--until-over] [--step-budget N] [--ai-clock work|wall] [--summary]\n"
    "  Loads the world data file (data/kelvor.dat of the current folder unless --world names\n"
    "  another; its game folder is the one above) and starts a two-player game of\n"
    "  civilisations 1 and 2 on a T x T map of type M (120 and 14, land, by default) from\n"
    "  seed S, or loads the\n"
    "  saved game FILE. Runs N forced 100 ms steps at game speed 1 (the clock stands at\n"
    "  n x 100 ms for step n) and prints a line per step: step, world time, random value,\n"
    "  sync values 1 and 2 of every player, the ground index's tile and entry checksums and\n"
    "  the sum of the moving objects' check values. --save-at saves the game after step K\n"
    "  (a loaded game saved after K is saved at once); it may be given more than once.\n"
    "  A loaded game goes on from the step it was saved after. --report writes what each\n"
    "  player had over the run: the most objects of each prototype at once (and of foundations\n"
    "  still being built), the units lost,\n"
    "  the resources, the amounts gathered, the trade income and the states of researches\n"
    "  0 to 5; for a computer player also its AI's unit lists, hostility and affinity towards\n"
    "  each other player, the steps its tactical AI ran in, what its information AI\n"
    "  knows (objects seen, tracked, tiles explored, attacks remembered, resource sites by kind,\n"
    "  danger points, the site it would choose for a house) and its status lines. --grid writes the map the game starts on, as 'map generate' writes BASE.grid.\n"
    "  The order script has lines 'STEP PLAYER ORDER ARGUMENTS' ('#' starts a comment),\n"
    "  given just before that step:\n"
    "    gather R FIRST COUNT   workers FIRST.. gather resource R (0-3) nearest to them;\n"
    "                           a worker building a foundation goes on building it\n"
    "    build ID DX DY FIRST COUNT  workers build prototype ID at the home building + DX, DY\n"
    "                           or the first free place on rings round it\n"
    "    train ID COUNT         the player's building that makes ID trains COUNT of them\n"
    "    research N             the home building researches N\n"
    "    attack                 every unit but the workers and the trade carts attacks the\n"
    "                           enemy unit nearest to it (not a trade cart), or the nearest\n"
    "                           building when the enemy has no unit left\n"
    "    march DX DY            every unit but the workers and the trade carts, as one\n"
    "                           selection, moves to the home building + DX, DY\n"
    "    trade FIRST COUNT      trade carts FIRST.. that are not on a trade already trade\n"
    "                           with the other player's market nearest to them\n"
    "  Without --orders the default script plays an opening: gathering the four resources,\n"
    "  a house, a barracks and a market, workers, a research, soldiers and trade carts that\n"
    "  trade with the other player's market, then attacks.\n"
    "  --record records the game from its start into the recorded game FILE; --replay plays\n"
    "  the recorded game FILE back (its orders come from the recording) and prints the same\n"
    "  lines, until the recording ends (then 'replay ended T', exit 0), or stops short of its\n"
    "  end: cut, never closed, damaged, out of order or differing at a checkpoint (then\n"
    "  'replay ended early T', exit 3).\n"
    "  --players sets up one player per entry: KIND is human or computer, CIV 1 (Northmen) or\n"
    "  2 (Rivermen). Human players play the order script; computer players play their AI.\n"
    "  A computer player's entry may end in @D: that player plays at level D (0 to 4) in\n"
    "  all that is its own (its scripts' difficulty, the scaling of its attack numbers, the\n"
    "  hardest level's era bonus, its slower training and its units' reactions), while the\n"
    "  game's difficulty stays what --difficulty makes it. The level is kept in the player's\n"
    "  saved record, so a loaded game goes on with it.\n"
    "  --difficulty sets the game's difficulty, 0 (hardest) to 4 (easiest); --resources the\n"
    "  starting resources, 1 (low, the default) to 3 (high).\n"
    "  Without it the two players both play the script (player 2 counts as a computer player\n"
    "  whose AI does not act).\n"
    "  --map-type names the map type by its script: land (14), coast (11) or islands (10);\n"
    "  --type takes the number. --until-over stops after the step the game ends in;\n"
    "  --step-budget N runs at most N steps (N is the --steps then) and, with --until-over,\n"
    "  ends with exit status 2 when the game is not over by then. --ai-clock work (the\n"
    "  default) gives the computer players a clock that counts its readings, so their time\n"
    "  slices fall alike on every run; wall gives them the machine's clock. --summary prints\n"
    "  after the step lines one line per player:\n"
    "    summary player=N civ=C status=S food=F carbon=C ore=O nova=N buildings=B trained=T\n"
    "            era=E attacks=A kills=K last-step=L\n"
    "  S is won, lost or playing; the amounts are what the player gathered over the game,\n"
    "  E the era reached (1 to 4) and K its kills; B, T and A count over the run: buildings\n"
    "  finished, units made and attack groups its AI sent out (a loaded game's run starts\n"
    "  at its load, as the saved game keeps no such totals); L is the step the player\n"
    "  was last playing in.\n";

// Both players alike: a worker on each resource, a barracks and a house, two more workers,
// a market (its builder goes back to food once it stands, as a hunt may have fed nobody
// yet; a hunter that chased its game far comes to build late, so a later order sends it
// too), a research, soldiers, a third worker and trade carts that trade with the other's
// market (a second order trains one when the market was not standing yet at the first, as
// on maps where its site lies far off; idle carts are sent again every 100 to 200 steps),
// the army marched off as one selection, then attacks on the nearest enemy. Player 1
// attacks and player 2 defends its town until late, so the armies do not only meet wherever
// the map lets them meet; both train more soldiers before the last attacks, so a side that
// won the first fights still meets an army and both sides lose units.
constexpr const char* DEFAULT_ORDERS = R"(# The default opening of both players.
2 1 gather 0 0 1
2 1 build 12 -6 5 1 1
2 1 build 70 4 -4 2 1
2 1 train 83 2
2 2 gather 0 0 1
2 2 build 12 -6 5 1 1
2 2 build 70 4 -4 2 1
2 2 train 83 2
250 1 build 84 -5 -5 0 1
250 2 build 84 -5 -5 0 1
300 1 gather 1 3 1
300 2 gather 1 3 1
400 1 gather 2 2 1
400 2 gather 2 2 1
560 1 gather 3 4 1
560 2 gather 3 4 1
560 1 research 4
560 2 research 4
700 1 gather 1 1 1
700 2 gather 1 1 1
700 1 train 74 3
700 2 train 74 3
850 1 gather 0 0 1
850 2 gather 0 0 1
900 1 train 83 1
900 2 train 83 1
900 1 train 931 1
900 2 train 931 1
1100 1 train 931 1
1100 2 train 931 1
1200 1 gather 0 5 1
1200 2 gather 0 5 1
1000 1 gather 0 0 1
1000 2 gather 0 0 1
1000 1 trade 0 2
1000 2 trade 0 2
1050 1 gather 0 0 1
1050 2 gather 0 0 1
1100 1 trade 0 2
1100 2 trade 0 2
1200 1 trade 0 2
1200 2 trade 0 2
1320 1 trade 0 2
1320 2 trade 0 2
1300 1 march 8 -8
1300 2 march 8 -8
1400 1 trade 0 2
1400 2 trade 0 2
1500 1 attack
1600 1 trade 0 2
1600 2 trade 0 2
1800 1 trade 0 2
1800 2 trade 0 2
1900 1 train 74 2
1900 2 train 74 3
2000 1 attack
2500 1 attack
2500 2 attack
)";

struct Order {
  int32_t step = 0, player = 0;
  std::string kind;
  std::vector<int32_t> args;
};

struct Seat {
  bool computer = false;
  uint8_t civilization = 1;
  int8_t difficulty = -1;   // a computer player's own level; -1: the game's
};

struct Options {
  std::vector<Seat> seats;   // empty: the two scripted players
  std::string world = "data/kelvor.dat", load_file, orders_file, report_file, record_file, replay_file, grid_file;
  int32_t seed = 1, steps = 0, size = 120, type = 14, difficulty = -1, resources = 1;   // -1: the game's own difficulty
  int32_t step_budget = -1;
  bool until_over = false, summary = false, work_clock = true;
  std::vector<std::pair<int32_t, std::string>> saves;   // after step K, into FILE
};

// "human:1,computer:2@0": one entry per player, 2 to 8 of them; a computer player may have
// a level of its own (0 to 4) after '@'.
bool parse_seats(const std::string& list, std::vector<Seat>& out) {
  out.clear();
  std::istringstream in(list);
  for (std::string entry; std::getline(in, entry, ',');) {
    const size_t colon = entry.find(':');
    if (colon == std::string::npos) return false;
    const std::string kind = entry.substr(0, colon);
    std::string civ = entry.substr(colon + 1);
    Seat seat;
    if (kind == "computer") seat.computer = true;
    else if (kind != "human") return false;
    if (const size_t at = civ.find('@'); at != std::string::npos) {
      const std::string level = civ.substr(at + 1);
      if (!seat.computer || level.size() != 1 || level[0] < '0' || level[0] > '4') return false;
      seat.difficulty = int8_t(level[0] - '0');
      civ.resize(at);
    }
    if (civ != "1" && civ != "2") return false;
    seat.civilization = uint8_t(civ[0] - '0');
    out.push_back(seat);
  }
  return out.size() >= 2 && out.size() <= 8;
}

bool parse_orders(const std::string& text, std::vector<Order>& out, std::string& error) {
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    if (w.empty()) continue;
    Order o;
    static const std::map<std::string, size_t> arity = {{"gather", 3}, {"build", 5}, {"train", 2}, {"research", 1},
                                                        {"attack", 0},   {"trade", 2}, {"march", 2}};
    bool good = w.size() >= 3 && parse_int(w[0], o.step) && parse_int(w[1], o.player) && o.player >= 1 &&
                o.player <= 8 && arity.count(w[2]) && w.size() == 3 + arity.at(w[2]);
    o.kind = good ? w[2] : "";
    for (size_t i = 3; good && i < w.size(); ++i) {
      int32_t v = 0;
      good = parse_int(w[i], v);
      o.args.push_back(v);
    }
    if (!good) {
      error = "order line " + std::to_string(number) + " cannot be read: '" + line + "'";
      return false;
    }
    out.push_back(o);
  }
  return true;
}

constexpr int16_t WORKER_CLASS = 58, TRADE_CART = 931, MARKET = 84;

bool alive(const KVO_Static_Object* o) { return o && o->master && o->state == KVO_Static_Object::STATE_ALIVE; }

// A player's living objects, the resting ones too: Gaia's trees, mines and bushes rest.
std::vector<KVO_Static_Object*> objects_of(KVO_Player* p) {
  std::vector<KVO_Static_Object*> out;
  if (p)
    for (const KVO_Object_List* list : {p->objects.get(), p->sleeping_objects.get()})
      if (list)
        for (KVO_Static_Object* o : list->listed())
          if (alive(o)) out.push_back(o);
  return out;
}

// Units FIRST.. (COUNT of them) among the player's units of the prototypes.
std::vector<KVO_Static_Object*> units_of(KVO_Player* p, std::initializer_list<int16_t> prototypes, int32_t first,
                                         int32_t count) {
  std::vector<KVO_Static_Object*> all;
  for (KVO_Static_Object* o : objects_of(p))
    if (std::find(prototypes.begin(), prototypes.end(), o->master->id) != prototypes.end()) all.push_back(o);
  std::vector<KVO_Static_Object*> out;
  for (int32_t i = first; i < first + count && i >= 0 && i < int32_t(all.size()); ++i) out.push_back(all[size_t(i)]);
  return out;
}

// Workers are their unit class: a worker takes its gathering prototype for the work it does.
std::vector<KVO_Static_Object*> workers_of(KVO_Player* p, int32_t first, int32_t count) {
  std::vector<KVO_Static_Object*> all;
  for (KVO_Static_Object* o : objects_of(p))
    if (o->master->unit_class == 58) all.push_back(o);
  std::vector<KVO_Static_Object*> out;
  for (int32_t i = first; i < first + count && i >= 0 && i < int32_t(all.size()); ++i) out.push_back(all[size_t(i)]);
  return out;
}

// Whether the worker is building one of its player's foundations: how long a building takes
// to reach depends on the map, so a later order must not call its builder away from it.
bool is_building(KVO_Static_Object* worker) {
  const KVO_Static_Object* site = worker->get_action_target();
  return site && site->owner == worker->owner && site->state == KVO_Static_Object::STATE_BUILDING;
}

// Whether the cart is on a trade already (on its way to a partner or home with goods): a new
// order would send it back to the partner and lose the trip it is on.
bool is_trading(KVO_Static_Object* cart) {
  auto* o = dynamic_cast<KVO_Action_Object*>(cart);
  KVO_Action* a = o && o->actions ? o->actions->get_current_action() : nullptr;
  return a && a->get_type() == 111 && (a->target || a->target2 || cart->resource_amount > 0);
}

KVO_Static_Object* nearest(const std::vector<KVO_Static_Object*>& among, float x, float y) {
  KVO_Static_Object* best = nullptr;
  float best_d = 0;
  for (KVO_Static_Object* o : among) {
    const float d = (o->x - x) * (o->x - x) + (o->y - y) * (o->y - y);
    if (!best || d < best_d) best = o, best_d = d;
  }
  return best;
}

KVO_Static_Object* home_of(KVO_Player* p) {
  for (KVO_Static_Object* o : objects_of(p))
    if (o->master->id == 109) return o;
  return nullptr;
}

// The orders go through the players' command senders, as the players' own would.
void give_order(VORSK_World& w, const Order& o) {
  auto* cmd = dynamic_cast<VORSK_Command*>(w.command);
  KVO_Player* p = w.get_player(o.player);
  if (!cmd || !p) return;
  auto ids = [](const std::vector<KVO_Static_Object*>& units) {
    std::vector<int32_t> out;
    for (auto* u : units) out.push_back(u->id);
    return out;
  };
  if (o.kind == "gather") {
    std::vector<KVO_Static_Object*> sources;
    for (KVO_Static_Object* r : objects_of(w.get_player(0)))
      for (const Storage_Entry& e : r->master->storage)
        if (e.attribute == o.args[0] && e.amount > 0) {
          sources.push_back(r);
          break;
        }
    for (KVO_Static_Object* u : workers_of(p, o.args[1], o.args[2]))
      if (KVO_Static_Object* t = nearest(sources, u->x, u->y); t && !is_building(u)) {
        const int32_t id = u->id;
        cmd->send_order_units(o.player, &id, 1, t->id, t->x, t->y, 0);
      }
  } else if (o.kind == "build") {
    KVO_Static_Object* home = home_of(p);
    KVO_Master_Static_Object* building = p->get_master(o.args[0]);
    const std::vector<int32_t> builders = ids(workers_of(p, o.args[3], o.args[4]));
    if (!home || !building || builders.empty()) return;
    // The first free place on rings round the asked one, as a player would look for one.
    for (int32_t r = 0; r <= 8; ++r)
      for (int32_t dy = -r; dy <= r; ++dy)
        for (int32_t dx = -r; dx <= r; ++dx) {
          if (std::max(std::abs(dx), std::abs(dy)) != r) continue;
          Placement_Query q;
          q.player = p;
          q.x = std::trunc(home->x) + float(o.args[1] + dx) + (building->x_radius != std::trunc(building->x_radius) ? 0.5f : 0.0f);
          q.y = std::trunc(home->y) + float(o.args[2] + dy) + (building->y_radius != std::trunc(building->y_radius) ? 0.5f : 0.0f);
          // What the game asks of a site when the order comes in, explored tiles too.
          q.must_be_explored = 1, q.check_elevation = 1, q.use_clearance = 1, q.check_flat_objects = 1,
          q.check_objects = 1;
          if (building->check_placement(q) != PLACE_FREE) continue;
          cmd->send_build_ids(o.player, builders.data(), int16_t(builders.size()), int16_t(o.args[0]), q.x, q.y, 0);
          return;
        }
  } else if (o.kind == "train") {
    const KVO_Master_Static_Object* made = p->get_master(o.args[0]);
    const auto* combat = dynamic_cast<const VORSK_Master_Combat_Object*>(made);
    const int16_t maker = combat ? combat->maker : 109;
    for (KVO_Static_Object* b : objects_of(p))
      if (b->master->id == maker) {
        for (int32_t i = 0; i < o.args[1]; ++i) cmd->send_train(o.player, b->id, int16_t(o.args[0]), -1);
        break;
      }
  } else if (o.kind == "research") {
    if (KVO_Static_Object* home = home_of(p)) cmd->send_research(o.player, home->id, int16_t(o.args[0]), -1);
  } else if (o.kind == "attack") {
    // The army and its workers first, the town when no unit is left (not the traders nor the
    // corpses): soldiers sent at the nearest building are cut down by its defenders before
    // they meet one of them.
    std::vector<KVO_Static_Object*> enemies, buildings;
    for (int32_t q = 1; q < int32_t(w.players.size()); ++q)
      if (q != o.player && p->is_enemy(q))
        for (KVO_Static_Object* e : objects_of(w.get_player(q)))
          if (e->master->id != TRADE_CART && e->master->type_code >= 70)
            (e->master->type_code == 70 ? enemies : buildings).push_back(e);
    if (enemies.empty()) enemies = buildings;
    for (KVO_Static_Object* u : objects_of(p)) {
      if (u->master->type_code != 70 || u->master->unit_class == WORKER_CLASS || u->master->id == TRADE_CART) continue;
      if (KVO_Static_Object* t = nearest(enemies, u->x, u->y)) {
        const int32_t id = u->id;
        cmd->send_order_units(o.player, &id, 1, t->id, t->x, t->y, 0);
      }
    }
  } else if (o.kind == "march") {
    // One selection, as a player drags a box round the army: the move groups it.
    std::vector<KVO_Static_Object*> army;
    for (KVO_Static_Object* u : objects_of(p))
      if (u->master->type_code == 70 && u->master->unit_class != WORKER_CLASS && u->master->id != TRADE_CART)
        army.push_back(u);
    KVO_Static_Object* home = home_of(p);
    if (army.empty() || !home) return;
    if (army.size() > size_t(KVO_CMD_MAX_UNITS)) army.resize(size_t(KVO_CMD_MAX_UNITS));
    cmd->send_move(army.data(), int16_t(army.size()), nullptr, std::trunc(home->x) + float(o.args[0]) + 0.5f,
                   std::trunc(home->y) + float(o.args[1]) + 0.5f);
  } else if (o.kind == "trade") {
    std::vector<KVO_Static_Object*> markets;
    for (int32_t q = 1; q < int32_t(w.players.size()); ++q)
      if (q != o.player)
        for (KVO_Static_Object* m : objects_of(w.get_player(q)))
          if (m->master->id == MARKET) markets.push_back(m);
    for (KVO_Static_Object* u : units_of(p, {TRADE_CART}, o.args[0], o.args[1]))
      if (KVO_Static_Object* t = nearest(markets, u->x, u->y); t && !is_trading(u)) {
        const int32_t id = u->id;
        cmd->send_order_units(o.player, &id, 1, t->id, t->x, t->y, 0);
      }
  }
}

// What the game showed over the run, per player: the most objects of each prototype alive
// at once, units seen that are gone, resources and the research states at the end.
struct Report {
  std::map<int32_t, std::map<int32_t, int32_t>> most;   // player -> prototype -> count
  std::map<int32_t, std::map<int32_t, int32_t>> units;  // player -> unit id -> prototype
  std::map<int32_t, std::array<float, 4>> gathered;     // player -> resources 0-3 gathered
  std::map<int32_t, int32_t> token_steps;                // player -> steps its tactical AI ran in
  std::map<int32_t, int32_t> formed;                     // player -> most members of one formation
  // What the summary counts over the run: objects there at its start are not counted.
  std::map<int32_t, std::set<int32_t>> at_start, built, made;   // player -> object ids
  std::map<int32_t, std::map<int32_t, int32_t>> group_actions;  // player -> AI group id -> action
  std::map<int32_t, int32_t> attacks, last_playing;              // player -> count, step
  bool started = false;
  void observe_summary(VORSK_World& w, int32_t step) {
    for (size_t i = 1; i < w.players.size(); ++i) {
      auto* p = dynamic_cast<VORSK_Player*>(w.players[i].get());
      if (!p) continue;
      const int32_t n = int32_t(i);
      if (p->game_status == STATUS_PLAYING) last_playing[n] = step;
      for (KVO_Static_Object* o : objects_of(p)) {
        const int16_t t = o->master->type_code;
        if (t != 70 && t != 80) continue;
        if (!started) at_start[n].insert(o->id);
        else if (!at_start[n].count(o->id)) (t == 80 ? built : made)[n].insert(o->id);
      }
      if (!p->ai) continue;
      // An attack is a group of the AI setting out to attack: its action turning to Attack.
      const VORSK_Tactical_AI& t = p->ai->tactical_ai;
      std::map<int32_t, int32_t> now;
      for (const AI_Unit_Group* g = t.group_list.next; g && g != &t.group_list; g = g->next) {
        if (!g->is_attack_group()) continue;
        now[g->id] = g->action;
        const auto before = group_actions[n].find(g->id);
        if (g->action == AI_Unit_Group::ATTACK && (before == group_actions[n].end() || before->second != AI_Unit_Group::ATTACK))
          ++attacks[n];
      }
      group_actions[n] = std::move(now);
    }
    started = true;
  }
  std::string summary(VORSK_World& w) {
    std::string out;
    static const char* const status[] = {"playing", "won", "lost"};
    for (size_t i = 1; i < w.players.size(); ++i) {
      auto* p = dynamic_cast<VORSK_Player*>(w.players[i].get());
      if (!p) continue;
      const int32_t n = int32_t(i);
      auto whole = [&](int a) { return std::to_string(int32_t(std::trunc(p->attribute(int16_t(a))))); };
      const int32_t era = std::clamp(int32_t(std::trunc(p->attribute(6))) + 1, 1, 4);
      out += "summary player=" + std::to_string(n) + " civ=" + std::to_string(p->KVO_Player::civilization) +
             " status=" + status[p->game_status <= STATUS_LOST ? p->game_status : 0] + " food=" + whole(166) +
             " carbon=" + whole(167) + " ore=" + whole(168) + " nova=" + whole(169) +
             " buildings=" + std::to_string(built[n].size()) + " trained=" + std::to_string(made[n].size()) +
             " era=" + std::to_string(era) + " attacks=" + std::to_string(attacks[n]) + " kills=" + whole(20) +
             " last-step=" + std::to_string(last_playing[n]) + "\n";
    }
    return out;
  }
  void observe(VORSK_World& w) {
    for (size_t i = 1; i < w.players.size(); ++i)
      if (auto* p = dynamic_cast<VORSK_Player*>(w.players[i].get()); p && p->ai && w.time > 0 &&
                                                                      uint32_t(p->ai->last_tactical_update_time) == w.time)
        ++token_steps[int32_t(i)];
    for (size_t i = 0; i < w.players.size(); ++i) {
      KVO_Player* p = w.players[i].get();
      if (!p || !p->objects) continue;
      std::map<int32_t, int32_t> now;
      for (KVO_Static_Object* o : p->objects->listed()) {
        if (!o->master) continue;
        // Foundations (still being built) count apart, as prototype id + 100000.
        if (o->state == KVO_Static_Object::STATE_ALIVE) ++now[o->master->id];
        else if (o->state == KVO_Static_Object::STATE_BUILDING) ++now[100000 + o->master->id];
        if (o->master->type_code == 70 && o->state == KVO_Static_Object::STATE_ALIVE) units[int32_t(i)][o->id] = o->master->id;
        if (o->formation_id >= 0)
          if (const KVO_Formation* f = w.get_formation(o->formation_id))
            formed[int32_t(i)] = std::max(formed[int32_t(i)], f->member_count);
      }
      for (auto [id, n] : now) most[int32_t(i)][id] = std::max(most[int32_t(i)][id], n);
      // The gathered totals the game keeps per resource.
      auto& g = gathered[int32_t(i)];
      for (int r = 0; r < 4; ++r) g[size_t(r)] = p->attribute(166 + r);
    }
  }
  std::string text(VORSK_World& w) {
    std::string out;
    for (size_t i = 1; i < w.players.size(); ++i) {
      auto* p = dynamic_cast<VORSK_Player*>(w.players[i].get());
      if (!p) continue;
      const int32_t n = int32_t(i);
      out += "player " + std::to_string(n) + "\n";
      for (auto [id, c] : most[n])
        out += (id >= 100000 ? "  foundations " + std::to_string(id - 100000) : "  most " + std::to_string(id)) + " " +
               std::to_string(c) + "\n";
      int32_t lost = 0;
      for (auto [id, proto] : units[n]) {
        const KVO_Static_Object* o = w.get_object(id);
        if (!o || o->owner != p || o->state > KVO_Static_Object::STATE_ALIVE) ++lost;
      }
      out += "  units lost " + std::to_string(lost) + " of " + std::to_string(units[n].size()) + "\n";
      for (int r = 0; r < 4; ++r) out += "  resource " + std::to_string(r) + " " + std::to_string(int(p->attribute(r))) + "\n";
      for (int r = 0; r < 4; ++r)
        out += "  gathered " + std::to_string(r) + " " + std::to_string(int(gathered[n][size_t(r)])) + "\n";
      out += "  trade income " + std::to_string(int(p->attribute(101))) + "\n";
      out += "  formation most " + std::to_string(formed[n]) + "\n";
      for (int32_t research = 0; research < 6; ++research)
        out += "  research " + std::to_string(research) + " state " + std::to_string(p->research_state_of(research)) + "\n";
      if (p->ai) {
        // What the computer player's AI holds at the end, and its debug status lines.
        const VORSK_Tactical_AI& t = p->ai->tactical_ai;
        out += "  ai civilians " + std::to_string(t.civilians.count()) + " soldiers " +
               std::to_string(t.soldiers.count()) + " trade carts " + std::to_string(t.class45_units.count()) +
               " boats " + std::to_string(t.boats.count()) + "\n";
        for (size_t q = 1; q < w.players.size(); ++q)
          if (q != i)
            out += "  ai diplomacy " + std::to_string(q) + " " +
                   std::to_string(p->ai->diplomacy_ai.get_value(int32_t(q), 0)) + " " +
                   std::to_string(p->ai->diplomacy_ai.get_value(int32_t(q), 2)) + "\n";
        out += "  ai turn steps " + std::to_string(token_steps[n]) + "\n";
        const VORSK_Information_AI& info = p->ai->information_ai;
        int32_t seen = 0, explored = 0, attacks = 0;
        for (const auto& s : info.seen) seen += s.id != -1;
        for (const auto& s : info.sectors) explored += s.explored;
        for (const auto& a : info.attacks) attacks += a.used != -1;
        out += "  ai knows seen " + std::to_string(seen) + " tracked " + std::to_string(info.tracked.count()) +
               " explored " + std::to_string(explored) + " attacks " + std::to_string(attacks) + "\n";
        out += "  ai sites";
        for (int32_t k = 0; k < 4; ++k) out += " " + std::to_string(info.sites_used[size_t(k)]);
        out += " nearest food " + std::to_string(info.nearest_site_distance[0]) + " danger " +
               std::to_string(info.danger_points.size()) + "\n";
        {
          // Where the AI would put a house now, and whether the house's own test takes it;
          // the shared random sequence is left as it was.
          static const VORSK_Information_AI::Placement_Item HOUSE{70, 2, "House", false};
          const uint32_t state = skarn_rand_state();
          VORSK_Information_AI::Placement_Request q;
          std::optional<VORSK_Information_AI::Placed_Site> site;
          const int32_t budget = w.ai_allowance_base;
          w.ai_allowance_base = 1 << 30;
          site = p->ai->information_ai.find_building_placement(&HOUSE, -1, -1, 0, "", 0, 0, 0, 0, q, w.ai_time_ms());
          w.ai_allowance_base = budget;
          skarn_set_rand_state(state);
          int free = 0;
          if (KVO_Master_Static_Object* m = site ? p->get_master(70) : nullptr) {
            Placement_Query pq;
            pq.player = p, pq.x = float(q.best_x) + 0.5f, pq.y = float(q.best_y) + 0.5f;
            pq.must_be_explored = 1, pq.check_elevation = 1, pq.check_objects = 1, pq.check_flat_objects = 1,
            pq.use_clearance = 1;
            free = m->check_placement(pq) == PLACE_FREE;
          }
          out += "  ai house site " + std::to_string(site ? q.best_x : -1) + " " + std::to_string(site ? q.best_y : -1) +
                 " free " + std::to_string(free) + "\n";
        }
        for (int32_t line = 1; line <= 6; ++line) out += std::string("  ai status ") + p->get_status_line(line) + "\n";
        for (const std::string& line : p->ai->build_ai.build_list_lines()) out += "  ai " + line + "\n";
      }
    }
    return out;
  }
};

void print_step(VORSK_World& w, int32_t n) {
  std::string line = std::to_string(n) + " " + std::to_string(w.time) + " " + std::to_string(w.random_value);
  for (size_t i = 0; i < w.players.size(); ++i) {
    int32_t s[3] = {};
    if (w.players[i]) w.players[i]->get_sync_values(s);
    line += " " + std::to_string(s[0]) + " " + std::to_string(s[1]);
  }
  const KVO_Obstruction_Index* index = w.map ? w.map->ground_index.get() : nullptr;
  line += " " + std::to_string(index ? index->get_tile_checksum() : 0u);
  line += " " + std::to_string(index ? index->get_entry_checksum() : 0u);
  uint32_t moving = 0;
  for (auto& p : w.players)
    if (p && p->objects)
      for (KVO_Static_Object* o : p->objects->listed())
        if (auto* m = dynamic_cast<KVO_Moving_Object*>(o)) moving += uint32_t(m->get_check_value());
  // Last, what the peers' record and a recording's checkpoints carry of the world.
  line += " " + std::to_string(moving) + " " + std::to_string(world_sync_digest(world_sync_values(w))) + "\n";
  std::fputs(line.c_str(), stdout);
}

int run(const Options& o) {
  namespace fs = std::filesystem;
  if (!fs::exists(o.world)) return fail("cannot open '" + o.world + "'");
  std::vector<Order> orders;
  std::string text = DEFAULT_ORDERS, error;
  if (!o.orders_file.empty()) {
    std::vector<uint8_t> bytes;
    if (!read_file(o.orders_file, bytes, error)) return fail(error);
    text.assign(bytes.begin(), bytes.end());
  }
  if (!parse_orders(text, orders, error)) return fail(error);
  const int32_t player_count = o.seats.empty() ? 2 : int32_t(o.seats.size());
  auto is_computer = [&](int32_t n) { return !o.seats.empty() && o.seats[size_t(n - 1)].computer; };
  // Without seats the computer player stands in for a second scripted player.
  vorsk_set_computer_ai_allowed(!o.seats.empty());
  const fs::path game_dir = fs::absolute(o.world).parent_path().parent_path();
  const std::string data = (game_dir / "data").string() + "/";
  for (const char* archive : {"interfac.drs", "gamedata.drs"}) open_resource_file(archive, "qmvh", data, false);
  load_string_library((game_dir / "language").string().c_str());
  // The game's settings and services without a window.
  program_info info;
  std::snprintf(info.folders[program_info::RANDOM_FOLDER], sizeof info.folders[0], "%s",
                (game_dir / "random").string().append("/").c_str());
  auto game = std::make_unique<VORSK_Game>(&info, 0);
  game->game_settings.set_map_type(o.type);
  // The size setting the scripts read is the one a game of this width was set up with.
  game->game_settings.set_map_size(VORSK_World::map_size_for_width(o.size));
  game->game_settings.set_starting_resources(o.resources);
  if (o.difficulty >= 0) game->set_difficulty(o.difficulty);
  game->set_game_speed(1.0f);
  game->set_number_players(player_count);
  for (int slot = 0; slot < 9; ++slot) game->set_slot_player(slot, slot <= player_count ? slot : 0);
  // This machine gives the order script's commands from its own slot: it sits at the first
  // human seat, or the commands of a human player 2 behind a computer player 1 are refused.
  for (int32_t n = 2; n <= player_count && is_computer(1); ++n)
    if (!is_computer(n)) {
      game->set_slot_player(1, n), game->set_slot_player(n, 1);
      break;
    }
  VORSK_World world;
  // The computer players' time slices fall alike on every run: the game is the seed's alone.
  world.ai_work_clock = o.work_clock;
  if (!world.load_data_file(o.world.c_str(), nullptr, game.get()))
    return fail("'" + o.world + "' is not a whole world data file");
  world.set_game_object(game.get());
  game->world = &world;
  // The world is this function's: the game object must not delete it when it goes.
  struct Release {
    VORSK_Game& game;
    VORSK_World& world;
    ~Release() {
      game.world = nullptr;
      world.set_game_object(nullptr);
    }
  } release{*game, world};
  platform::use_manual_clock(0);
  int32_t first = 1;
  if (!o.replay_file.empty()) {
    platform::set_manual_time(1);
    if (!world.load_game(fs::absolute(o.replay_file).string().c_str(), 3))
      return fail("'" + o.replay_file + "' is not a recorded game this world can play back");
    if (the_comm_recorder) the_comm_recorder->speed_mode = 2;
    platform::set_manual_time(0);
    if (world.last_real_time != 0) world.last_real_time = platform::time_ms();
  } else if (!o.load_file.empty()) {
    platform::set_manual_time(1);   // a stored last real time reads as this time, not 0
    if (!world.load_game(fs::absolute(o.load_file).string().c_str(), 0))
      return fail("'" + o.load_file + "' is not a saved game this world can read");
    // Step n ends at world time n x 100 ms, and the clock stands at n x 100 ms: the load
    // took the clock's time as the last real time, which is where the clock now stands.
    first = int32_t(world.time / 100) + 1;
    platform::set_manual_time(uint32_t(first - 1) * 100u);
    if (world.last_real_time != 0) world.last_real_time = platform::time_ms();
  } else {
    game->random_map_seed = o.seed;
    KVO_New_Game_Settings s;
    s.player_count = int16_t(player_count);
    s.map_width = s.map_height = int16_t(o.size);
    s.fixed_seed = o.seed;
    for (int i = 1; i <= player_count; ++i) {
      s.names[size_t(i)] = "Player " + std::to_string(i);
      s.civilization[size_t(i)] = o.seats.empty() ? uint8_t(i) : o.seats[size_t(i - 1)].civilization;
      s.computer[size_t(i)] = is_computer(i) ? 1 : 0;
      if (!o.seats.empty()) s.difficulty[size_t(i)] = o.seats[size_t(i - 1)].difficulty;
    }
    // One machine plays both sides: player 2 is a computer player, whose orders come from
    // this machine (the host), so the command step lets them through; the order script
    // gives them instead of its AI.
    if (o.seats.empty()) s.computer[2] = 1;
    if (!world.new_game(s, 1)) return fail("the game could not be set up");
  }
  if (!o.grid_file.empty() && world.map) {
    const std::string grid = map_grid_text(*world.map);
    if (!write_file(o.grid_file, std::vector<uint8_t>(grid.begin(), grid.end()), error)) return fail(error);
  }
  if (!o.record_file.empty() && !world.save_game(fs::absolute(o.record_file).string().c_str(), 1, 0))
    return fail("cannot record into '" + o.record_file + "'");
  world_forced_step = 1;
  world_forced_step_length = 100;
  Report report;
  report.observe(world);
  report.observe_summary(world, first - 1);
  auto save_after = [&](int32_t n) {
    for (const auto& [k, file] : o.saves)
      if (k == n && !world.save_game(fs::absolute(file).string().c_str(), 0)) return fail("cannot save '" + file + "'");
    return 0;
  };
  // A loaded game saved at the step it was loaded at: save, load, save.
  if (save_after(first - 1)) return 1;
  const bool replay = !o.replay_file.empty();
  bool early = false;
  // A computer player with an AI plays it, in a new game as in a loaded one.
  auto plays_its_ai = [&](int32_t n) {
    auto* p = dynamic_cast<VORSK_Player*>(world.get_player(n));
    return !p || p->ai != nullptr;
  };
  bool over = false;
  for (int32_t n = first; n <= o.steps; ++n) {
    if (!replay)
      for (const Order& ord : orders)
        if (ord.step == n && !plays_its_ai(ord.player)) give_order(world, ord);
    platform::set_manual_time(uint32_t(n) * 100u);
    if (world.update() == 4 && replay) {
      // The recording's end comes after its last step; a record that does not match stops
      // the replay before the step.
      if (world.step_seconds > 0) print_step(world, n);
      std::printf(world.replay_ended_early ? "replay ended early %u\n" : "replay ended %u\n", world.time);
      if (world.replay_ended_early) early = true;
      break;
    }
    print_step(world, n);
    // A difference or a count out of order pauses a player's replay after its step; here
    // nobody looks, and the replay is not its recording's game from there on.
    if (replay && world.replay_notice != 0) {
      std::printf("replay ended early %u\n", world.time);
      early = true;
      break;
    }
    report.observe(world);
    report.observe_summary(world, n);
    if (save_after(n)) return 1;
    if (o.until_over && world.is_game_over() == KVO_Game_World::STATE_GAME_OVER) {
      over = true;
      break;
    }
  }
  if (o.summary) std::fputs(report.summary(world).c_str(), stdout);
  if (the_comm_recorder) the_comm_recorder->close();
  std::fflush(stdout);
  if (!o.report_file.empty()) {
    std::string error;
    const std::string text = report.text(world);
    if (!write_file(o.report_file, std::vector<uint8_t>(text.begin(), text.end()), error)) return fail(error);
  }
  if (early) return 3;
  // A game that had to end within its budget and did not.
  return o.until_over && o.step_budget >= 0 && !over ? 2 : 0;
}

}  // namespace

int world_run_command(const Arguments& args) {
  if (wants_help(args)) {
    std::fputs(run_usage, stdout);
    return 0;
  }
  Options o;
  bool have_seed = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](int32_t& v) { return i + 1 < args.size() && parse_int(args[++i], v); };
    auto text = [&](std::string& v) {
      if (i + 1 >= args.size()) return false;
      v = args[++i];
      return true;
    };
    bool good = true;
    if (a == "--seed") good = value(o.seed), have_seed = true;
    else if (a == "--steps") good = value(o.steps);
    else if (a == "--size") good = value(o.size);
    else if (a == "--type") good = value(o.type);
    else if (a == "--map-type") {
      std::string name;
      good = text(name) && (name == "land" || name == "coast" || name == "islands");
      o.type = name == "land" ? 14 : name == "coast" ? 11 : 10;
    }
    else if (a == "--until-over") o.until_over = true;
    else if (a == "--summary") o.summary = true;
    else if (a == "--step-budget") good = value(o.step_budget) && o.step_budget >= 0;
    else if (a == "--ai-clock") {
      std::string clock;
      good = text(clock) && (clock == "work" || clock == "wall");
      o.work_clock = clock == "work";
    }
    else if (a == "--difficulty") good = value(o.difficulty) && o.difficulty >= 0 && o.difficulty <= 4;
    else if (a == "--resources") good = value(o.resources) && o.resources >= 1 && o.resources <= 3;
    else if (a == "--grid") good = text(o.grid_file);
    else if (a == "--save-at") {
      int32_t k = 0;
      std::string file;
      good = value(k) && text(file);
      o.saves.emplace_back(k, file);
    }
    else if (a == "--load") good = text(o.load_file);
    else if (a == "--orders") good = text(o.orders_file);
    else if (a == "--world") good = text(o.world);
    else if (a == "--report") good = text(o.report_file);
    else if (a == "--record") good = text(o.record_file);
    else if (a == "--replay") good = text(o.replay_file), have_seed = true;
    else if (a == "--players") {
      std::string list;
      good = text(list) && parse_seats(list, o.seats);
    }
    else good = false;
    if (!good) return usage_error("bad argument '" + a + "'", run_usage);
  }
  if (!have_seed && o.load_file.empty()) return usage_error("--seed is needed for a new game", run_usage);
  if (o.steps < 0) return usage_error("--steps must be 0 or more", run_usage);
  if (o.step_budget >= 0) {
    if (o.steps != 0 && o.steps != o.step_budget) return usage_error("--steps and --step-budget differ", run_usage);
    o.steps = o.step_budget;
  }
  if (o.size < 64 || o.size > 255) return usage_error("--size must be 64 to 255", run_usage);
  if (vorsk_map_script_for_type(o.type, "").resource < 0)
    return usage_error("map type " + std::to_string(o.type) + " has no built-in script", run_usage);
  return run(o);
}

}  // namespace skarn_tool
