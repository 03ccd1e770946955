#include "route_choice.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

namespace tavrel {

RouteChoice choose_route(const AnswerCosts &costs) {
  // How much the index saves at each length; it wins where that is positive.
  const double gain_short = costs.walk_short - costs.index_short;
  const double gain_long = costs.walk_long - costs.index_long;
  if (gain_short > 0 && gain_long > 0)
    return kAlwaysIndex;
  if (gain_short <= 0 && gain_long <= 0)
    return {};
  // The length where the gain crosses zero, between the two measured.
  const double span = static_cast<double>(kLongAddress - kShortAddress);
  const auto length =
      static_cast<std::size_t>(static_cast<double>(kShortAddress) +
                               span * gain_short / (gain_short - gain_long));
  if (gain_short > 0)
    return {0, length};
  return {length, SIZE_MAX};
}

namespace {

using Clock = std::chrono::steady_clock;

// Enough calls per round that the clock's grain (100 ns on Windows) does not
// matter, and enough rounds that the fastest escapes interruptions.
constexpr double kShortestRoundNs = 4000;
constexpr std::size_t kMostCallsPerRound = 1024;
constexpr int kRounds = 5;

template <typename Answer> double nanoseconds_per_answer(Answer answer) {
  volatile std::uintptr_t sink = 0;
  auto round = [&](std::size_t calls) {
    const auto start = Clock::now();
    std::uintptr_t sum = 0;
    for (std::size_t call = 0; call < calls; ++call)
      sum += answer();
    sink = sink + sum;
    return std::chrono::duration<double, std::nano>(Clock::now() - start)
        .count();
  };
  std::size_t calls = 1;
  while (calls < kMostCallsPerRound && round(calls) < kShortestRoundNs)
    calls *= 4;
  double best = HUGE_VAL;
  for (int i = 0; i < kRounds; ++i)
    best = std::min(best, round(calls) / static_cast<double>(calls));
  return best;
}

// An address of length bytes, written like a feed's, in which no key of table
// occurs if it can be: else one of a byte that no key holds, else the
// feed-like one all the same.
std::string miss_address(const RouteTable &table, const RouteIndex &index,
                         std::size_t length) {
  static const char kFeedLike[] = "https://feeds.invalid/news/world/rss?p=7&";
  std::string address;
  while (address.size() < length)
    address += kFeedLike;
  address.resize(length);
  if (!table.walk(address.c_str()))
    return address;
  for (unsigned byte = 1; byte < 256; ++byte)
    if (!index.in_keys(static_cast<unsigned char>(byte)))
      return std::string(length, static_cast<char>(byte));
  return address;
}

} // namespace

AnswerCosts measure_answer_costs(const RouteTable &table,
                                 const RouteIndex &index) {
  const std::string short_address = miss_address(table, index, kShortAddress);
  const std::string long_address = miss_address(table, index, kLongAddress);
  auto walk = [&](const std::string &address) {
    return nanoseconds_per_answer([&] {
      return reinterpret_cast<std::uintptr_t>(table.walk(address.c_str()));
    });
  };
  auto find = [&](const std::string &address) {
    return nanoseconds_per_answer(
        [&] { return std::uintptr_t{index.find(address.c_str())}; });
  };
  return {walk(short_address), walk(long_address), find(short_address),
          find(long_address)};
}

} // namespace tavrel
