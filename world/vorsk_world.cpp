// The game-layer world's market prices and the views its technology tree takes.
#include "world/vorsk_world.h"

#include <algorithm>

#include "app/basegame.h"
#include "world/kvo_civilization.h"
#include "world/kvo_effects.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"

VORSK_World::VORSK_World() = default;

void VORSK_World::reset_market() {
  market_price = BASE_PRICES;
  market_count.fill(0);
  market_activity.fill(0);
}

void VORSK_World::market_step(int32_t r, int32_t direction) {
  if (r < 0 || r > 2) return;
  const float old = market_price[size_t(r)];
  market_count[size_t(r)] += direction;
  if (market_count[size_t(r)] == 0) {
    market_activity[size_t(r)] = 0;
    market_price[size_t(r)] = BASE_PRICES[size_t(r)];
  } else {
    market_activity[size_t(r)] += 3.0f;
    market_price[size_t(r)] = std::clamp(old + 0.02f * float(direction), LOWEST_PRICE, HIGHEST_PRICE);
  }
  if (market_price[size_t(r)] != old && game_object) game_object->notify(128, -1, r, 0, 0);
}

void VORSK_World::raise_market_price(int32_t r) { market_step(r, 1); }
void VORSK_World::lower_market_price(int32_t r) { market_step(r, -1); }

namespace {
bool copy_commands(const KVO_Effects* fx, int effect, std::vector<Tech_Effect_Command>& out) {
  const KVO_Effect* e = fx ? fx->get_effect(effect) : nullptr;
  if (!e) return false;
  out.clear();
  for (const KVO_Effect_Command& c : e->commands) out.push_back({c.code, c.a, c.b, c.c, c.d});
  return true;
}
}  // namespace

bool VORSK_World::civilization_tree_effect(int civ, std::vector<Tech_Effect_Command>& out) {
  const KVO_Civilization* c = table_entry(civilizations, civ);
  return c && c->tech_tree_effect >= 0 && copy_commands(effects.get(), c->tech_tree_effect, out);
}

bool VORSK_World::effect_commands(int effect, std::vector<Tech_Effect_Command>& out) {
  return copy_commands(effects.get(), effect, out);
}

int VORSK_World::prototype_style(int id) {
  const KVO_Civilization* c = table_entry(civilizations, 0);
  const KVO_Master_Static_Object* m = c && id >= 0 && id < int(c->prototypes.size()) ? c->prototypes[size_t(id)].get()
                                                                                      : nullptr;
  return m ? m->get_style() : -1;
}
