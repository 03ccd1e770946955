// What routing costs: the routed lookup (the registry's index, or its walk
// where the registry's rule picks that), the walk over the same keys, and a
// floor: one pass over the same address with one byte-table load per byte,
// the least any matcher that reads every byte can do. Ratios against the floor
// and the walk come from the same run, so that a busy machine shifts all three
// alike.
//
//   tavrel_routing_bench [--quick] [PUBLIC_SUFFIX_LIST]
//
// --quick times each row once, briefly: the test suite's run, which checks
// that every row gets the walk's answer and that the program works, not how
// fast it is.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench_keys.h"
#if defined(TAVREL_BENCH_HYPERSCAN)
#include "hyperscan_matcher.h"
#endif
#include "registry.h"
#include "routing.h"

namespace {

using Clock = std::chrono::steady_clock;

volatile std::uintptr_t sink;
int runs = 11;
auto run_length = std::chrono::milliseconds(20);

// The fastest of several runs of about 20 ms each, in ns per call.
double time_per_call(const std::function<std::uintptr_t()> &call) {
  double best = 1e30;
  for (int run = 0; run < runs; ++run) {
    std::size_t calls = 0;
    std::uintptr_t result = 0;
    const auto start = Clock::now();
    auto now = start;
    do {
      for (int i = 0; i < 16; ++i)
        result += call();
      calls += 16;
      now = Clock::now();
    } while (now - start < run_length);
    sink = result;
    best = std::min(
        best, std::chrono::duration<double, std::nano>(now - start).count() /
                  static_cast<double>(calls));
  }
  return best;
}

std::uint8_t byte_table[256];

__attribute__((noinline)) std::uintptr_t floor_pass(const char *url) {
  std::uintptr_t sum = 0;
  for (auto *byte = reinterpret_cast<const unsigned char *>(url); *byte; ++byte)
    sum += byte_table[*byte];
  return sum;
}

struct KeySet {
  const char *name;
  std::vector<std::string> keys;
  std::string hit_head;  // a hit: claimed by the key that sorts last
  std::string miss_head; // no key occurs
  std::string fill;
};

struct Row {
  std::string keys, length, kind;
  double routed, walk, floor;
  double hyperscan = 0; // 0: not measured
};

// Exits when a comparison's answer differs from the walk's.
void expect_same(const char *what, const KeySet &set, std::size_t length,
                 bool hit, bool same) {
  if (same)
    return;
  std::fprintf(stderr, "%s %zu %s: %s gives another answer than the walk\n",
               set.name, length, hit ? "hit" : "miss", what);
  std::exit(1);
}

void bench_key_set(const KeySet &set, std::vector<Row> &rows,
                   std::vector<std::string> &notes) {
  std::vector<tavrel::PluginRecord> records(set.keys.size());
  // The fastest of as many builds as runs of a row: one build alone times
  // the first touch of its memory as much as the work.
  std::unique_ptr<tavrel::Registry> built;
  double settle_ms = 1e30;
  for (int run = 0; run < runs; ++run) {
    built = std::make_unique<tavrel::Registry>();
    for (std::size_t i = 0; i < set.keys.size(); ++i)
      built->register_key(set.keys[i], &records[i]);
    const auto start = Clock::now();
    built->settle();
    settle_ms =
        std::min(settle_ms,
                 std::chrono::duration<double, std::milli>(Clock::now() - start)
                     .count());
  }
  const tavrel::Registry &registry = *built;
  const tavrel::RouteIndex *index = registry.index();
  const std::size_t bytes =
      registry.routes().bytes() + (index ? index->bytes() : 0);
  char note[256];
  std::snprintf(note, sizeof note,
                "%-7s %6zu keys: %s; sorting in and indexing %.2f ms; "
                "%.0f bytes per key (%zu table, %zu index)",
                set.name, set.keys.size(), index ? "indexed" : "walked",
                settle_ms, static_cast<double>(bytes) / set.keys.size(),
                registry.routes().bytes(), index ? index->bytes() : 0);
  notes.push_back(note);
#if defined(TAVREL_BENCH_HYPERSCAN)
  const auto compile_start = Clock::now();
  const bench::HyperscanMatcher hyperscan(registry.routes());
  if (!hyperscan.error().empty()) {
    std::fprintf(stderr, "Hyperscan: %s\n", hyperscan.error().c_str());
    std::exit(1);
  }
  std::snprintf(
      note, sizeof note,
      "%-7s %6zu keys: Hyperscan compiles in %.2f ms, %.0f bytes "
      "per key",
      set.name, set.keys.size(),
      std::chrono::duration<double, std::milli>(Clock::now() - compile_start)
          .count(),
      static_cast<double>(hyperscan.bytes()) / set.keys.size());
  notes.push_back(note);
#endif

  for (std::size_t length : {80, 1000}) {
    for (bool hit : {true, false}) {
      const std::string url =
          bench::address(hit ? set.hit_head : set.miss_head, set.fill, length);
      tavrel::PluginRecord *found = nullptr;
      tavrel::PluginRecord *walked = registry.routes().walk(url.c_str());
      const bool routed_found =
          tavrel::find_plugin_for_url(registry, url.c_str(), &found) == S_OK;
      expect_same("routing", set, length, hit,
                  routed_found == (walked != nullptr) &&
                      (!walked || found == walked) &&
                      (walked != nullptr) == hit);
      Row row{std::to_string(set.keys.size()) + " " + set.name,
              std::to_string(length),
              hit ? "hit" : "miss",
              0,
              0,
              0};
      row.routed = time_per_call([&] {
        tavrel::PluginRecord *record = nullptr;
        tavrel::find_plugin_for_url(registry, url.c_str(), &record);
        return reinterpret_cast<std::uintptr_t>(record);
      });
      row.walk = time_per_call([&] {
        return reinterpret_cast<std::uintptr_t>(
            registry.routes().walk(url.c_str()));
      });
      row.floor = time_per_call([&] { return floor_pass(url.c_str()); });
#if defined(TAVREL_BENCH_HYPERSCAN)
      const std::uint32_t rank = hyperscan.find(url.c_str());
      expect_same("Hyperscan", set, length, hit,
                  rank == UINT32_MAX
                      ? walked == nullptr
                      : registry.routes().record(rank) == walked);
      row.hyperscan = time_per_call(
          [&] { return std::uintptr_t{hyperscan.find(url.c_str())}; });
#endif
      rows.push_back(row);
    }
  }
}

} // namespace

int main(int argc, char **argv) {
  for (int i = 0; i < 256; ++i)
    byte_table[i] = static_cast<std::uint8_t>(i * 7 + 1);
  int first = 1;
  if (argc > 1 && std::string(argv[1]) == "--quick") {
    runs = 1;
    run_length = std::chrono::milliseconds(1);
    first = 2;
  }
  const std::string list =
      argc > first ? argv[first]
                   : "/usr/share/publicsuffix/public_suffix_list.dat";

  std::vector<KeySet> sets;
  for (std::size_t count : {16, 1020, 10020})
    sets.push_back({"sites", bench::site_keys(count),
                    "https://www.zzfeeds.example/", "https://www.feeds.test/",
                    "news/world/europe/rss-2.0/latest.xml?page=1&"});
  // Feed-like addresses of lower-case words, in which random lower-case keys
  // of four letters and more are as likely to begin anywhere as they can be.
  const std::string dense_head =
      "http://www.example.com/feeds/rss.xml?id=2026&lang=en&tag=";
  const std::string dense_fill = "world/news/europe/latest.xml?page=12&";
  for (std::size_t count : {1000, 10000, 100000}) {
    KeySet set{
        "dense",
        bench::dense_keys(count, bench::address(dense_head, dense_fill, 1000)),
        "", dense_head, dense_fill};
    set.hit_head = dense_head + set.keys.back() + "&";
    sets.push_back(set);
  }
  sets.push_back({"psl", bench::public_suffixes(list),
                  "https://news.example.co.uk/", "//10.20.30.40:8080/",
                  "0123456789/"});
  if (sets.back().keys.empty()) {
    std::fprintf(stderr, "no keys in %s\n", list.c_str());
    return 1;
  }

  std::vector<Row> rows;
  std::vector<std::string> notes;
  for (const KeySet &set : sets)
    bench_key_set(set, rows, notes);

  std::printf("%-12s %5s %-4s %9s %9s %9s %8s %8s %8s\n", "keys", "bytes", "",
              "routed ns", "walk ns", "floor ns", "r/floor", "r/walk", "r/hs");
  double worst_floor = 0, worst_walk = 0, routed_16 = 0, routed_10020 = 0;
  for (const Row &row : rows) {
    const double to_floor = row.routed / row.floor;
    const double to_walk = row.routed / row.walk;
    worst_floor = std::max(worst_floor, to_floor);
    worst_walk = std::max(worst_walk, to_walk);
    if (row.length == "80" && row.kind == "hit") {
      if (row.keys == "16 sites")
        routed_16 = row.routed;
      if (row.keys == "10020 sites")
        routed_10020 = row.routed;
    }
    char to_hyperscan[16] = "-"; // Hyperscan not built in
    if (row.hyperscan > 0)
      std::snprintf(to_hyperscan, sizeof to_hyperscan, "%.2f",
                    row.routed / row.hyperscan);
    std::printf("%-12s %5s %-4s %9.1f %9.1f %9.1f %8.2f %8.2f %8s\n",
                row.keys.c_str(), row.length.c_str(), row.kind.c_str(),
                row.routed, row.walk, row.floor, to_floor, to_walk,
                to_hyperscan);
  }
  std::printf("\n");
  for (const std::string &note : notes)
    std::printf("%s\n", note.c_str());
#if defined(_WIN32)
  const double floor_target = 3.0;
#else
  const double floor_target = 2.5;
#endif
  std::printf("\ntargets: routed <= %.1fx floor on every row (worst %.2f), "
              "<= 1.10x walk (worst %.2f);\n"
              "         80-byte hit at 10020 keys <= 1.3x 16 keys (%.2f); "
              "<= 200 bytes per key on the list (above)\n",
              floor_target, worst_floor, worst_walk, routed_10020 / routed_16);
  return 0;
}
