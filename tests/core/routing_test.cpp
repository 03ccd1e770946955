/*
 * Tests which plug-in claims an address and how a routed call reaches it. Each case adds fake
 * plug-ins with their key lists, scans, and then asks the registry through find_plugin_for_url or
 * tavrel::route; walk_is_quicker's choice is checked on its own.
 */
#include <string>
#include <vector>

#include "core_test.h"
#include "routing.h"

namespace {

using tavrel::PluginRecord;
using Strings = std::vector<std::string>;

// One routing case; plug-ins are added, and so registered, in the order listed.
struct RouteCase {
  std::vector<std::pair<std::string, std::string>> plugins; // name, keys
  std::string url;
  std::string claimant; // empty: nobody
};

void PrintTo(const RouteCase &c, std::ostream *out) {
  *out << '"' << c.url << '"';
}

class RoutingTest : public CoreTest,
                    public ::testing::WithParamInterface<RouteCase> {};

TEST_P(RoutingTest, TheFirstKeyInKeyOrderThatOccursClaims) {
  for (const auto &[name, keys] : GetParam().plugins)
    fake::add_plugin(name, keys);
  // With no plug-ins there is no scan, so the first case asks a registry that has never scanned.
  if (!GetParam().plugins.empty()) {
    ASSERT_EQ(scan(), S_OK);
  }

  PluginRecord *record = nullptr;
  TavrelResult result =
      tavrel::find_plugin_for_url(registry, GetParam().url.c_str(), &record);
  if (GetParam().claimant.empty()) {
    EXPECT_EQ(result, E_PLUGIN_NOTFOUND);
    EXPECT_EQ(record, nullptr);
  } else {
    ASSERT_EQ(result, S_OK);
    EXPECT_EQ(name_of(record), GetParam().claimant);
  }
}

// Most cases hinge on key order: "blog" before "news" wherever each sits, "abc" before "abcd", and
// "z" before the byte 0xB0. Keys match case by case, a key may end the address, and a key longer
// than the address never matches. The list ";" leaves B an empty key, which claims every address,
// even the empty one.
INSTANTIATE_TEST_SUITE_P(
    Addresses, RoutingTest,
    ::testing::Values(
        RouteCase{{}, "http://blog.example/", ""},
        RouteCase{{{"A", "blog"}, {"B", "news"}}, "blognews", "A"},
        RouteCase{{{"B", "news"}, {"A", "blog"}}, "newsblog", "A"},
        RouteCase{{{"A", "blog"}, {"B", "news"}}, "http://news.example/", "B"},
        RouteCase{{{"A", "abc"}, {"B", "abcd"}}, "x.abcd.y", "A"},
        RouteCase{{{"B", "abcd"}, {"A", "abc"}}, "x.abcd.y", "A"},
        RouteCase{{{"A", "Abc"}}, "http://abc.example/", ""},
        RouteCase{{{"A", "news"}, {"B", ";"}}, "http://news.example/", "B"},
        RouteCase{{{"A", "news"}, {"B", ";"}}, "", "B"},
        RouteCase{{{"A", "z"}, {"B", "\xB0"}}, "\xB0z", "A"},
        RouteCase{{{"A", "tail"}}, "http://x/tail", "A"},
        RouteCase{{{"A", "http"}}, "htt", ""}));

class RoutedCallTest : public CoreTest {};

TEST_F(RoutedCallTest, AClaimantWithoutTheEntryPointAnswersNotImplemented) {
  // A claims "blognews" through "blog" but has no ReFresh.
  fake::add_plugin("A", "blog").missing = {"ReFresh"};
  fake::add_plugin("B", "news");
  ASSERT_EQ(scan(), S_OK);
  take_events();
  const char *url = "blognews";
  EXPECT_EQ(tavrel::route(registry, url, &PluginRecord::ReFresh, url),
            E_PLUGIN_NOTIMPL);
  EXPECT_TRUE(take_events().empty()) << "no other plug-in is tried";
}

TEST_F(RoutedCallTest, ThePluginsResultComesBackUnchanged) {
  // The fake answers with this code, and route must pass it on as it is.
  fake::add_plugin("A", "blog").result = static_cast<TavrelResult>(0x80041234);
  ASSERT_EQ(scan(), S_OK);
  take_events();
  const char *url = "blog";
  EXPECT_EQ(tavrel::route(registry, url, &PluginRecord::GetRSSContent, url),
            static_cast<TavrelResult>(0x80041234));
  EXPECT_EQ(take_events(), Strings{"A.GetRSSContent(blog)"});
}

// Which way answers is a property of the table and the address, decided the
// same way on every run: the walk only over a handful of keys, and only where
// the C library's substring search is vectorised.
TEST(RouteChoiceTest, TheWalkAnswersOnlyForAHandfulOfKeys) {
  struct Case {
    std::size_t keys, length;
    bool walk_with_glibc;
  };
  // Under glibc the rows with 16 keys show that length counts too: 80 bytes go to the index, 1000
  // to the walk.
  for (const Case &c :
       {Case{1, 0, true}, Case{1, 80, true}, Case{4, 1000, true},
        Case{16, 80, false}, Case{16, 1000, true}, Case{31, 80, false},
        Case{tavrel::kMostWalkedKeys, 1 << 20, false},
        Case{10000, 1 << 20, false}}) {
#if defined(__GLIBC__)
    const bool expected = c.walk_with_glibc;
#else
    const bool expected = false;
#endif
    EXPECT_EQ(
        tavrel::walk_is_quicker(c.keys, std::string(c.length, 'a').c_str()),
        expected)
        << c.keys << " keys, " << c.length << " bytes";
  }
}

} // namespace
