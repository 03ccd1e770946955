// The choice between walk and index: from measured costs, and the measuring.
#include <cmath>

#include <gtest/gtest.h>

#include "route_choice.h"
#include "route_index.h"
#include "route_table.h"

namespace {

using tavrel::AnswerCosts;
using tavrel::RouteChoice;

struct ChoiceCase {
  const char *name;
  AnswerCosts costs; // walk at 64 and 512 bytes, index at 64 and 512
  RouteChoice expected;
};

class ChooseRouteTest : public testing::TestWithParam<ChoiceCase> {};

TEST_P(ChooseRouteTest, FollowsTheCheaperLine) {
  const ChoiceCase &c = GetParam();
  const RouteChoice choice = tavrel::choose_route(c.costs);
  EXPECT_EQ(choice.index_from, c.expected.index_from);
  EXPECT_EQ(choice.index_below, c.expected.index_below);
}

// The crossings: walk 100 -> 400 and index 50 -> 500 meet where the gains
// 50 and -100 cross zero, a third of the way from 64 to 512 bytes (213).
INSTANTIATE_TEST_SUITE_P(
    Costs, ChooseRouteTest,
    testing::Values(
        ChoiceCase{"IndexCheaperAtBoth", {100, 900, 60, 500}, {0, SIZE_MAX}},
        ChoiceCase{"WalkCheaperAtBoth", {20, 30, 60, 500}, {0, 0}},
        ChoiceCase{"Equal", {60, 500, 60, 500}, {0, 0}},
        ChoiceCase{"IndexForShortAddresses", {100, 400, 50, 500}, {0, 213}},
        // A slow strstr and one key: its fixed cost is low, its cost per
        // byte high, so the index wins from 192 bytes on.
        ChoiceCase{
            "IndexForLongAddresses", {20, 200, 60, 100}, {192, SIZE_MAX}},
        ChoiceCase{"TieAtTheShortLength", {60, 200, 60, 100}, {64, SIZE_MAX}}),
    [](const testing::TestParamInfo<ChoiceCase> &info) {
      return std::string(info.param.name);
    });

TEST(RouteChoiceTest, IndexesOnlyLengthsInItsRange) {
  const RouteChoice choice{192, 300};
  EXPECT_FALSE(choice.indexes(191));
  EXPECT_TRUE(choice.indexes(192));
  EXPECT_TRUE(choice.indexes(299));
  EXPECT_FALSE(choice.indexes(300));
  EXPECT_FALSE(choice.always_index());
  EXPECT_FALSE(choice.never_index());
  EXPECT_TRUE(tavrel::kAlwaysIndex.always_index());
  EXPECT_TRUE(tavrel::kAlwaysIndex.indexes(SIZE_MAX - 1));
  EXPECT_TRUE(RouteChoice{}.never_index());
}

// Tables whose keys occur in any feed-like address, or hold every byte, are
// still timed, on some address of the right length.
TEST(RouteChoiceTest, MeasuresEveryKindOfTable) {
  std::vector<std::string> everything;
  for (int byte = 1; byte < 256; ++byte)
    everything.push_back(std::string(1, static_cast<char>(byte)) + "\x01");
  const std::vector<std::vector<std::string>> tables = {
      {}, {"site.example"}, {"https", "news"}, {"/"}, everything};
  tavrel::PluginRecord record;
  for (const auto &keys : tables) {
    tavrel::RouteTable table;
    for (const std::string &key : keys)
      table.add(key, &record);
    table.commit();
    const tavrel::RouteIndex index(table);
    const AnswerCosts costs = tavrel::measure_answer_costs(table, index);
    for (double cost : {costs.walk_short, costs.walk_long, costs.index_short,
                        costs.index_long}) {
      EXPECT_TRUE(std::isfinite(cost)) << keys.size() << " keys";
      EXPECT_GT(cost, 0.0) << keys.size() << " keys";
    }
  }
}

} // namespace
