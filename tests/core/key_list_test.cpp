/*
 * Checks how a semicolon-separated key list is cut into keys, both by cut_key_list directly and by
 * the route table when it takes a list in place. Each case pairs a list with the keys expected
 * from it, in order. The second test adds another list first, then checks that the table finds and
 * ranks the same distinct keys before and after commit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "key_list.h"
#include "route_table.h"

namespace {

struct KeyListCase {
  std::string list;
  std::vector<std::string> keys;
};

void PrintTo(const KeyListCase &c, std::ostream *out) {
  *out << '"' << c.list << '"';
}

class KeyListTest : public ::testing::TestWithParam<KeyListCase> {};

TEST_P(KeyListTest, CutsAtSemicolons) {
  std::vector<std::string> keys;
  tavrel::cut_key_list(GetParam().list,
                       [&](std::string_view key) { keys.emplace_back(key); });
  EXPECT_EQ(keys, GetParam().keys);
}

// The route table cuts a plug-in's list itself, in place: the keys must be
// the same, waiting and committed, behind another list's bytes.
TEST_P(KeyListTest, TheRouteTableTakesTheSameKeys) {
  tavrel::PluginRecord earlier, record;
  tavrel::RouteTable table;
  table.add_list("zz;y", &earlier);
  table.add_list(GetParam().list, &record);

  // The table holds each distinct key once, in sorted order, so the expected keys are the case's
  // keys plus "zz" and "y", sorted and deduplicated; for "x;x" that gives {"x", "y", "zz"}.
  std::vector<std::string> expected = GetParam().keys;
  expected.insert(expected.end(), {"zz", "y"});
  std::sort(expected.begin(), expected.end());
  expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
  // Joining every key with "|" makes each one, the empty key included, occur in the address, so
  // every key must be reported.
  std::string url; // every key occurs in it
  for (const std::string &key : expected)
    url += key + "|";
  auto occurring = [&] {
    std::vector<std::string> keys;
    table.for_each_occurring(url.c_str(),
                             [&](std::string_view key, tavrel::PluginRecord *) {
                               keys.emplace_back(key);
                             });
    return keys;
  };
  EXPECT_EQ(occurring(), expected) << "waiting";
  table.commit();
  EXPECT_EQ(occurring(), expected) << "committed";
  std::vector<std::string> committed;
  for (std::size_t rank = 0; rank < table.size(); ++rank)
    committed.emplace_back(table.key(rank));
  EXPECT_EQ(committed, expected);
}

// A trailing semicolon adds no key, while a leading or doubled one yields an empty key. Duplicates
// are passed on as given, and spaces and letter case stay part of the key.
INSTANTIATE_TEST_SUITE_P(
    Lists, KeyListTest,
    ::testing::Values(
        KeyListCase{"", {}}, KeyListCase{"a", {"a"}},
        KeyListCase{"a;b", {"a", "b"}}, KeyListCase{"a;b;", {"a", "b"}},
        KeyListCase{"a;;b", {"a", "", "b"}}, KeyListCase{";", {""}},
        KeyListCase{";;", {"", ""}}, KeyListCase{";a", {"", "a"}},
        KeyListCase{"x;x", {"x", "x"}}, KeyListCase{" a ; B", {" a ", " B"}}));

} // namespace
