#pragma once
// What castle tells of the collection and the stalls: a card collected and
// by which way ("card collected: Hero Card 2 (chest)"), a good bought with
// its price ("bought at FoodStall: Bread (10 beans), energy +25"), a stall
// refusing ("buy: CardStall slot 0 refused (Not enough beans)").

#include <string>

#include "engine/observable.h"
#include "engine/world.h"

namespace economy {

class MarketNews final : public engine::WorldSystem {
 public:
  explicit MarketNews(engine::World&) {}
  engine::Event<const std::string&> told;

  static void Tell(engine::World& world, const std::string& what) {
    if (auto* news = world.FindSystem<MarketNews>()) news->told.Invoke(what);
  }
};

}  // namespace economy
