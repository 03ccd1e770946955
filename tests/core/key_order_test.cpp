// The route table's order and answers against a model of the rule itself,
// not against the index: bytes compared as unsigned values, a prefix before
// its extensions, the first registration of a key keeps it, and the first key
// in that order that occurs in an address claims it. The keys crowd around
// the eight-byte head the table sorts by first.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "route_index.h"
#include "route_table.h"

namespace {

// The rule, spelt out byte by byte.
bool sorts_before(const std::string &a, const std::string &b) {
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (x != y)
      return x < y;
  }
  return a.size() < b.size();
}

std::string random_key(std::mt19937 &random) {
  static const std::string heads[] = {"abcdefgh", "abcdefg", "abcdefgi",
                                      std::string("abcdefg\x80", 8),
                                      std::string("\xff\xfe\x80\x01zzzz", 8)};
  static const char tails[] = {'a', 'X', '\x7f', '\x80', '\xff'};
  std::string key = heads[random() % 5];
  key.resize(1 + random() % key.size()); // a prefix of the head, or all
  for (std::size_t extra = random() % 4; extra > 0; --extra)
    key += tails[random() % 5];
  return key;
}

struct KeyOrderCase {
  int keys; // before the two fixed ones
  int rounds;
};

void PrintTo(const KeyOrderCase &c, std::ostream *out) {
  *out << c.keys << " keys";
}

class KeyOrderTest : public ::testing::TestWithParam<KeyOrderCase> {};

// A few keys are sorted by comparison, many by their heads' bytes.
INSTANTIATE_TEST_SUITE_P(Sizes, KeyOrderTest,
                         ::testing::Values(KeyOrderCase{24, 200},
                                           KeyOrderCase{2400, 5}));

TEST_P(KeyOrderTest, TheTableKeepsTheRuleAroundTheEightByteHead) {
  std::mt19937 random(20261212);
  for (int round = 0; round < GetParam().rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<std::string> keys;
    for (int i = 0; i < GetParam().keys; ++i)
      keys.push_back(random_key(random));
    keys.push_back("abcdefgh"); // exactly the head, and one past it
    keys.push_back("abcdefghX");
    std::shuffle(keys.begin(), keys.end(), random);

    std::vector<tavrel::PluginRecord> records(keys.size());
    tavrel::RouteTable table;
    // Half registered before a first commit, half after: both merge paths.
    for (std::size_t i = 0; i < keys.size(); ++i) {
      table.add(keys[i], &records[i]);
      if (i == keys.size() / 2)
        table.commit();
    }
    table.commit();

    // The model: each distinct key with its first registration, in order.
    std::vector<std::size_t> model;
    for (std::size_t i = 0; i < keys.size(); ++i)
      if (std::find(keys.begin(), keys.begin() + i, keys[i]) ==
          keys.begin() + i)
        model.push_back(i);
    std::stable_sort(model.begin(), model.end(),
                     [&](std::size_t a, std::size_t b) {
                       return sorts_before(keys[a], keys[b]);
                     });
    ASSERT_EQ(table.size(), model.size());
    for (std::size_t rank = 0; rank < model.size(); ++rank) {
      EXPECT_EQ(table.key(rank), keys[model[rank]]) << "rank " << rank;
      EXPECT_EQ(table.record(rank), &records[model[rank]]) << "rank " << rank;
    }

    const tavrel::RouteIndex index(table);
    for (int probe = 0; probe < 20; ++probe) {
      const std::string url =
          random_key(random) + random_key(random) + random_key(random);
      const tavrel::PluginRecord *expected = nullptr;
      for (std::size_t i : model)
        if (url.find(keys[i]) != std::string::npos) {
          expected = &records[i];
          break;
        }
      EXPECT_EQ(table.walk(url.c_str()), expected);
      const std::uint32_t rank = index.find(url.c_str());
      EXPECT_EQ(rank == tavrel::RouteIndex::kNone ? nullptr
                                                  : table.record(rank),
                expected);
    }
  }
}

} // namespace
