/*
 * Tests the Registry on its own. It covers key order, first-wins registration, identifier bits,
 * the begin/accept/discard cycle of a plug-in record, withdrawing the front record, giving back
 * key bytes, and the index. Keys registered since the last settle already route through walk.
 * settle puts them into sorted order and builds the index, and any new registration drops that
 * index until the next settle.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "registry.h"

namespace {

// Settles first so that waiting keys are committed and the ranks read below are final.
std::vector<std::string> keys_in_order(tavrel::Registry &registry) {
  registry.settle();
  std::vector<std::string> keys;
  for (std::size_t rank = 0; rank < registry.routes().size(); ++rank)
    keys.emplace_back(registry.routes().key(rank));
  return keys;
}

TEST(RegistryTest, KeysSortByUnsignedBytesWithPrefixesFirst) {
  tavrel::Registry registry;
  tavrel::PluginRecord record;
  // Bytes compare as unsigned values: "B" (0x42) precedes "a" (0x61), "\xB0" follows "z" (0x7A),
  // and the empty key precedes every other key.
  for (const char *key : {"abc", "z", "\xB0", "a", "B", "ab", ""})
    registry.register_key(key, &record);
  EXPECT_EQ(keys_in_order(registry),
            (std::vector<std::string>{"", "B", "a", "ab", "abc", "z", "\xB0"}));
}

TEST(RegistryTest, FirstRegistrationOfAKeyWins) {
  tavrel::Registry registry;
  tavrel::PluginRecord first, second;
  registry.register_key("news", &first);
  registry.register_key("news", &second);
  // Even before settling, the duplicate loses to the first registration.
  EXPECT_EQ(registry.routes().walk("news"), &first) << "before settling";
  registry.settle();
  ASSERT_EQ(registry.routes().size(), 1u);
  EXPECT_EQ(registry.routes().record(0), &first);

  // A later scan's registration loses too.
  tavrel::PluginRecord third;
  registry.register_key("news", &third);
  registry.register_key("new", &third);
  // walk answers with the first key in sort order that occurs in the address, so "new", which is
  // third's, beats "news", which is first's, in the address "news".
  EXPECT_EQ(registry.routes().walk("news"), &third) << "new sorts first";
  EXPECT_EQ(registry.routes().walk("new"), &third);
  registry.settle();
  EXPECT_EQ(keys_in_order(registry), (std::vector<std::string>{"new", "news"}));
  // After settling, "news" at rank 1 still belongs to first, its earliest registration.
  EXPECT_EQ(registry.routes().record(1), &first);
}

TEST(RegistryTest, IdentifierBitsAccumulateAndSurviveClear) {
  tavrel::Registry registry;
  EXPECT_EQ(registry.identifier_word(), 0u);
  registry.merge_identifier(0x1);
  registry.merge_identifier(0x4);
  registry.merge_identifier(0);
  EXPECT_EQ(registry.identifier_word(), 0x5u);
  registry.clear();
  EXPECT_EQ(registry.identifier_word(), 0x5u);
}

TEST(RegistryTest, LoadIsListedOnlyWhenAccepted) {
  tavrel::Registry registry;
  // A discarded load adds no record to the list.
  registry.begin_load();
  registry.discard_load();
  EXPECT_EQ(registry.plugin_count(), 0u);

  tavrel::PluginRecord &accepted = registry.begin_load();
  registry.accept_load();
  ASSERT_EQ(registry.plugin_count(), 1u);
  EXPECT_EQ(&registry.plugin(0), &accepted);
}

TEST(RegistryTest, ReleaseFrontUnlistsTheRecordAndItsKeysStopRouting) {
  tavrel::Registry registry;
  tavrel::PluginRecord &first = registry.begin_load();
  registry.accept_load();
  tavrel::PluginRecord &second = registry.begin_load();
  registry.accept_load();
  registry.register_key("a", &first);
  registry.register_key("b", &second);
  registry.register_key("c", &first);
  registry.settle();

  // Withdrawing the first record also removes its keys "a" and "c", so "abc" now routes through
  // "b" to the second record.
  registry.withdraw_front();

  ASSERT_EQ(registry.plugin_count(), 1u);
  EXPECT_EQ(&registry.plugin(0), &second);
  EXPECT_EQ(registry.routes().walk("abc"), &second);
  EXPECT_EQ(keys_in_order(registry), std::vector<std::string>{"b"});
}

TEST(RegistryTest, KeysThatNoLongerRouteGiveTheirBytesBack) {
  // Plug-ins come and go, each with a long key and a key already taken: the
  // table holds the keys that route, not every key it was ever given.
  tavrel::Registry registry;
  tavrel::PluginRecord keeper;
  registry.register_key("taken", &keeper);
  // Each round's 200-byte key goes when its record is withdrawn, and ";taken" loses to keeper.
  // Keeping those bytes would pass 20000 bytes over 100 rounds, far above the 2048 bound.
  for (int round = 0; round < 100; ++round) {
    tavrel::PluginRecord &record = registry.begin_load();
    registry.accept_load();
    registry.register_key_list(std::string(200, 'a' + round % 26) + ";taken",
                               &record);
    registry.settle();
    registry.withdraw_front();
    registry.settle();
  }
  EXPECT_EQ(keys_in_order(registry), std::vector<std::string>{"taken"});
  EXPECT_LT(registry.routes().bytes(), 2048u);
}

TEST(RegistryTest, EverySettleIndexesTheKeysAndEveryNewKeyDropsTheIndex) {
  tavrel::Registry registry;
  tavrel::PluginRecord record;
  registry.register_key("one", &record);
  registry.settle();
  EXPECT_NE(registry.index(), nullptr) << "even a single key is indexed";

  registry.register_key("two", &record);
  EXPECT_EQ(registry.index(), nullptr) << "a change drops the index";
  registry.settle();
  ASSERT_NE(registry.index(), nullptr);
  // Only "two" occurs in "a two", and its rank is 1 because "one" sorts before it.
  EXPECT_EQ(registry.index()->find("a two"), 1u);
}

} // namespace
