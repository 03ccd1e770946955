/*
 * Drives start_plugins and tear_down over fake plug-ins scanned into the CoreTest registry, and
 * checks the entry-point calls and unloads that are recorded. Each test adds plug-ins, scans, and
 * clears the scan's events with take_events, so that only the step under test is compared. Start
 * combines the plug-ins' results by bitwise OR and passes over those without LoadConfigInfo.
 * Teardown stops and unloads plug-ins in list order, drops records whose load failed, and goes on
 * past one whose StopPlugin threw on a later call.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include "core_test.h"

namespace {

using Strings = std::vector<std::string>;

class LifecycleTest : public CoreTest {};

TEST_F(LifecycleTest, StartWithoutPluginsIsNone) {
  EXPECT_EQ(tavrel::start_plugins(registry), S_PLUGIN_NONE);
}

struct StartCase {
  // first and second are the two plug-ins' LoadConfigInfo results, and combined is their bitwise
  // OR; for example 1 | 2 = 3 and 1 | 3 = 3, and E_FAIL absorbs 0.
  TavrelResult first, second, combined;
};

void PrintTo(const StartCase &c, std::ostream *out) {
  *out << std::hex << c.first << " | " << c.second;
}

class StartResultTest : public CoreTest,
                        public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartResultTest, OrsTheResultsOfEveryPlugin) {
  fake::add_plugin("a", "a").result = GetParam().first;
  fake::add_plugin("b", "b").result = GetParam().second;
  ASSERT_EQ(scan(), S_OK);
  take_events();
  EXPECT_EQ(tavrel::start_plugins(registry), GetParam().combined);
  EXPECT_EQ(take_events(),
            (Strings{"a.LoadConfigInfo()", "b.LoadConfigInfo()"}));
}

INSTANTIATE_TEST_SUITE_P(Results, StartResultTest,
                         ::testing::Values(StartCase{0, 0, 0},
                                           StartCase{0, E_FAIL, E_FAIL},
                                           StartCase{E_FAIL, 0, E_FAIL},
                                           StartCase{E_FAIL, E_FAIL, E_FAIL},
                                           StartCase{1, 2, 3},
                                           StartCase{1, 3, 3}));

TEST_F(LifecycleTest, StartPassesOverPluginsWithoutLoadConfigInfo) {
  fake::add_plugin("a", "a").missing = {"LoadConfigInfo"};
  fake::add_plugin("b", "b").missing = {"LoadConfigInfo"};
  ASSERT_EQ(scan(), S_OK);
  take_events();
  // The plug-ins are listed but none is called, so the result is 0 rather than S_PLUGIN_NONE,
  // which only an empty list returns.
  EXPECT_EQ(tavrel::start_plugins(registry), 0);
  EXPECT_TRUE(take_events().empty());
}

TEST_F(LifecycleTest, StopsAndUnloadsEachPluginBeforeTheNext) {
  fake::add_plugin("a", "a");
  fake::add_plugin("b", "b").missing = {"StopPlugin"};
  fake::add_plugin("c", "c");
  ASSERT_EQ(scan(), S_OK);
  take_events();
  tavrel::tear_down(registry);
  // b has no StopPlugin yet is still unloaded, and each plug-in is unloaded before the next one's
  // StopPlugin runs.
  EXPECT_EQ(take_events(), (Strings{"a.StopPlugin()", "unload a", "unload b",
                                    "c.StopPlugin()", "unload c"}));
  EXPECT_TRUE(plugins().empty());
  EXPECT_TRUE(routes().empty());
}

TEST_F(LifecycleTest, TeardownAfterTwoScansStopsEachRecord) {
  fake::add_plugin("a", "a");
  ASSERT_EQ(scan(), S_OK);
  // The second scan loads a again as a further record, so teardown stops and unloads it twice and
  // its load count returns to 0.
  ASSERT_EQ(scan(), S_OK);
  take_events();
  tavrel::tear_down(registry);
  EXPECT_EQ(take_events(), (Strings{"a.StopPlugin()", "unload a",
                                    "a.StopPlugin()", "unload a"}));
  EXPECT_EQ(fake::world().loads[0], 0);
}

TEST_F(LifecycleTest, TeardownDropsButDoesNotUnloadAPluginWhoseLoadFailed) {
  fake::add_plugin("a", "a");
  fake::add_plugin("b", "b").during["GetPluginInfo"] = [] {
    throw std::runtime_error("fault");
  };
  // b's GetPluginInfo throws, which fails the scan. b's library stays counted as loaded (loads[1]
  // is 1), and teardown neither stops nor unloads it.
  ASSERT_EQ(scan(), E_FAIL);
  take_events();
  tavrel::tear_down(registry);
  EXPECT_EQ(take_events(), (Strings{"a.StopPlugin()", "unload a"}));
  EXPECT_TRUE(routes().empty());
  EXPECT_EQ(fake::world().loads[1], 1);
}

// b's StopPlugin throws every time: the exception reaches the caller, b is
// never called again and stays loaded, and the next teardown goes on with c.
TEST_F(LifecycleTest, AThrowingStopPluginIsCalledOnceAndPassedOver) {
  fake::add_plugin("a", "a");
  fake::add_plugin("b", "b").during["StopPlugin"] = [] {
    throw std::runtime_error("stop failed");
  };
  fake::add_plugin("c", "c");
  ASSERT_EQ(scan(), S_OK);
  take_events();
  EXPECT_THROW(tavrel::tear_down(registry), std::runtime_error);
  EXPECT_EQ(take_events(),
            (Strings{"a.StopPlugin()", "unload a", "b.StopPlugin()"}));
  EXPECT_EQ(plugins(), Strings{"c"});
  EXPECT_EQ(fake::world().loads[0], 0);
  EXPECT_EQ(fake::world().loads[1], 1) << "b stays loaded";
  // Nothing left routes to a or b, index or walk.
  EXPECT_EQ(registry.index(), nullptr);
  EXPECT_EQ(registry.routes().walk("a"), nullptr);
  EXPECT_EQ(registry.routes().walk("b"), nullptr);
  EXPECT_EQ(name_of(registry.routes().walk("c")), "c");

  // Teardown after the throw returns S_OK. The first retry stops and unloads c, and the second
  // finds nothing left.
  for (int retry = 0; retry < 2; ++retry) {
    EXPECT_EQ(tavrel::tear_down(registry), S_OK);
    EXPECT_EQ(take_events(),
              retry == 0 ? (Strings{"c.StopPlugin()", "unload c"}) : Strings{});
  }
  EXPECT_TRUE(plugins().empty());
  EXPECT_TRUE(routes().empty());
  // c's load count returns to 0, while b's stays at 1 as checked above.
  EXPECT_EQ(fake::world().loads[2], 0);
}

TEST_F(LifecycleTest, ARescanFindsTheSamePluginsAgain) {
  // The identifier bits 0x10 and 0x01 merge into 0x11. Teardown keeps that word, and a rescan of
  // the same plug-ins leaves it unchanged.
  fake::add_plugin("a", "a").identifier = 0x10;
  fake::add_plugin("b", "b").identifier = 0x01;
  ASSERT_EQ(scan(), S_OK);
  tavrel::tear_down(registry);
  EXPECT_EQ(registry.identifier_word(), 0x11u);
  ASSERT_EQ(scan(), S_OK);
  EXPECT_EQ(plugins(), (Strings{"a", "b"}));
  EXPECT_EQ(routes(), (Strings{"a>a", "b>b"}));
  EXPECT_EQ(registry.identifier_word(), 0x11u);
}

} // namespace
