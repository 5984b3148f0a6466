// Trade as the player orders it on a random-map game of the default world: a trade cart sent
// onto another player's market, and a cart sent off the map on an expedition. The orders go
// through command records that the world's command step executes, and the world's own update
// runs the carts; the pay is reckoned here from the positions and the route tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>

#include "comm/kvo_command_records.h"
#include "objects/kvo_action_object.h"
#include "objects/vorsk_building_object.h"
#include "units/actions/kvo_action.h"
#include "units/actions/kvo_action_list.h"
#include "units/actions/vorsk_action.h"
#include "units/actions/vorsk_action_expedition.h"
#include "units/tests/default_game_test.h"
#include "world/kvo_map.h"
#include "world/kvo_master_animated_object.h"
#include "world/vorsk_player.h"

namespace {

constexpr int16_t MARKET = 84, TRADE_CART = 931;
constexpr int16_t NOVA = 3, TRADE_INCOME = 101;
constexpr int32_t GRASS = 0;

class Trade_Game : public game_test::Default_Game_Test {
 protected:
  void SetUp() override { start(); }
  KVO_Map& map() { return *g->world.map; }
  // The grass tile nearest to (x, y) with a bare square of side n round it.
  std::optional<std::pair<int32_t, int32_t>> open_ground(float x, float y, int32_t n) {
    std::optional<std::pair<int32_t, int32_t>> best;
    float best_d = 1e9f;
    for (int32_t ty = n; ty + n < map().height; ++ty)
      for (int32_t tx = n; tx + n < map().width; ++tx) {
        bool ok = true;
        for (int32_t dy = -n; ok && dy <= n; ++dy)
          for (int32_t dx = -n; ok && dx <= n; ++dx) {
            KVO_Tile* t = map().get_tile(tx + dx, ty + dy);
            ok = t && t->object_count == 0 && map().get_terrain(tx + dx, ty + dy) == GRASS;
          }
        const float d = std::hypot(float(tx) - x, float(ty) - y);
        if (ok && d < best_d) best_d = d, best = std::make_pair(tx, ty);
      }
    return best;
  }
  KVO_Static_Object* centre_of(int n) {
    std::vector<KVO_Static_Object*> v = of(n, 109);
    return v.empty() ? nullptr : v[0];
  }
  // A finished market of the player on open ground near its command centre.
  VORSK_Building_Object* market(int n) {
    KVO_Static_Object* cc = centre_of(n);
    if (!cc) return nullptr;
    auto at = open_ground(cc->x, cc->y, 3);
    if (!at) return nullptr;
    auto* m = dynamic_cast<VORSK_Building_Object*>(player(n).make_object(MARKET, float(at->first), float(at->second), 0));
    if (m) m->add_construction_progress(1e6f);
    return m;
  }
  KVO_Static_Object* cart_beside(int n, const KVO_Static_Object* home) {
    auto at = open_ground(home->x + 3, home->y, 1);
    return at ? player(n).make_object(TRADE_CART, float(at->first) + 0.5f, float(at->second) + 0.5f, 0) : nullptr;
  }
};

// Sent onto player 2's market, player 1's cart takes goods there, walks home and is paid
// d x (d / map width + 0.3) x work rate x 2 / speed, d the distance between the two markets
// less both markets' footprints and the cart's; then it goes back for more.
TEST_F(Trade_Game, ACartSentOntoAnotherPlayersMarketIsPaidByTheDistanceBetweenThem) {
  VORSK_Building_Object* home = market(1);
  VORSK_Building_Object* partner = market(2);
  ASSERT_TRUE(home && partner);
  KVO_Static_Object* cart = cart_beside(1, home);
  ASSERT_NE(cart, nullptr);
  g->steps(1);
  KVO_Static_Object* carts[] = {cart};
  ASSERT_TRUE(cmd().send_order(carts, 1, partner, partner->x, partner->y));
  const float nova = player(1).attribute(NOVA);
  ASSERT_TRUE(until([&] { return player(1).attribute(TRADE_INCOME) > 0; }, 6000)) << "the cart was paid";
  const auto* cm = dynamic_cast<const KVO_Master_Action_Object*>(cart->master);
  const auto* mm = home->master;
  ASSERT_TRUE(cm && mm);
  // Where it took the goods: the partner's centre.
  const float gx = std::max(0.0f, std::fabs(partner->x - home->x) - 2 * mm->x_radius - 2 * cm->x_radius);
  const float gy = std::max(0.0f, std::fabs(partner->y - home->y) - 2 * mm->y_radius - 2 * cm->y_radius);
  const double d = std::max(0.1, std::hypot(double(gx), double(gy)));
  const double pay = d * (d / map().width + 0.3) * cm->work_rate * 2 / cm->speed;
  EXPECT_NEAR(player(1).attribute(TRADE_INCOME), pay, 0.01 * pay + 0.01);
  EXPECT_NEAR(player(1).attribute(NOVA), nova + pay, 0.01 * pay + 0.01);
  EXPECT_EQ(player(2).attribute(TRADE_INCOME), 0.0f) << "the partner earns nothing";
  g->steps(1);
  KVO_Action* a = top(cart);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->get_type(), VORSK_ACTION_TRADE);
  EXPECT_EQ(a->target, partner) << "back to the partner";
}

// The route order (124) with no route of its own (-1): the cart's expedition draws its routes.
// Sent to the map's edge it leaves with what it carries (nothing, the first time), comes back
// after the route's trip, loads at its market and sets out again; each trip pays the drawn
// route's price per unit of goods (100, and 20 more per route further on in its ten), or
// nothing when the trip lost them.
TEST_F(Trade_Game, ACartOnDrawnRoutesBringsTheirPriceForItsGoods) {
  VORSK_Building_Object* home = market(1);
  ASSERT_NE(home, nullptr);
  KVO_Static_Object* cart = cart_beside(1, home);
  ASSERT_NE(cart, nullptr);
  auto& p = dynamic_cast<VORSK_Player&>(player(1));
  // Eight routes left in the cart's half (routes 10 to 19): a trip may lose its goods by
  // chance, so there are trips enough for one to pay.
  for (int r = 10; r < 20; ++r) p.expedition_taken[size_t(r)] = r == 10 || r == 12;
  Command_Record_Writer route(12, VORSK_CMD_STOP_ACTION);
  route.i32(4, cart->id);
  route.i32(8, -1);
  ASSERT_TRUE(cmd().submit(route.bytes(), 1));
  g->steps(2);
  auto* a = dynamic_cast<VORSK_Action_Expedition*>(top(cart));
  ASSERT_NE(a, nullptr) << "the order gave the cart its expedition";
  EXPECT_EQ(a->fixed_route, -1);
  // The nearest edge, on its row.
  const bool left = cart->x < map().width / 2.0f;
  const float edge_x = left ? 1.5f : float(map().width) - 1.5f;
  KVO_Static_Object* carts[] = {cart};
  ASSERT_TRUE(cmd().send_order(carts, 1, nullptr, edge_x, cart->y));
  const float load = float(std::max<int16_t>(1, cart->master->carry_capacity));
  int paid = 0;
  for (int trip = 0; trip < 4 || (paid == 0 && trip < 8); ++trip) {
    SCOPED_TRACE(trip);
    const float goods = cart->resource_type == VORSK_Action_Expedition::CARGO ? cart->resource_amount : 0.0f;
    EXPECT_FLOAT_EQ(goods, trip == 0 ? 0.0f : load);
    ASSERT_TRUE(until([&] { return cart->tile == nullptr; }, 3000)) << "it leaves the map";
    const int r = a->picked_route;
    ASSERT_TRUE(r >= 11 && r <= 19 && r != 12) << r;
    ASSERT_TRUE(until([&] { return cart->tile != nullptr; }, 30000)) << "back from route " << r;
    const float carried = cart->resource_amount;
    EXPECT_TRUE(carried == 0 || carried == float(100 + 20 * (r % 10)) * goods) << carried << ", route " << r;
    paid += carried > 0;
    const float before = player(1).attribute(NOVA);
    ASSERT_TRUE(until([&] { return a->state == KVO_Action::STATE_GOTO || a->state == KVO_Action::STATE_SEARCH; }, 3000));
    EXPECT_FLOAT_EQ(player(1).attribute(NOVA), before + carried) << "paid at home";
  }
  EXPECT_GT(paid, 0) << "a loaded trip brought its goods' worth";
}

}  // namespace
