// Which answers a routed call the quicker, the walk over the keys or the
// index, for an address of a given length. The walk's substring searches
// cost very different amounts in different C libraries (a vectorised strstr
// in glibc, a byte-by-byte one in msvcrt), so the choice is measured on the
// table itself when it is settled, never on a routed call.
#ifndef TAVREL_ROUTE_CHOICE_H
#define TAVREL_ROUTE_CHOICE_H

#include <cstddef>
#include <cstdint>

#include "route_index.h"
#include "route_table.h"

namespace tavrel {

// The index answers addresses whose length is in [index_from, index_below);
// the walk answers the others.
struct RouteChoice {
  std::size_t index_from = 0;
  std::size_t index_below = 0;

  bool always_index() const {
    return index_from == 0 && index_below == SIZE_MAX;
  }
  bool never_index() const { return index_below <= index_from; }
  bool indexes(std::size_t length) const {
    return length >= index_from && length < index_below;
  }
};

constexpr RouteChoice kAlwaysIndex = {0, SIZE_MAX};

// The two address lengths the costs are measured at.
constexpr std::size_t kShortAddress = 64, kLongAddress = 512;

// Nanoseconds per answer of each way, at the two lengths.
struct AnswerCosts {
  double walk_short, walk_long, index_short, index_long;
};

// The choice the costs give, taking each way's cost as a straight line in the
// address length through its two measurements.
RouteChoice choose_route(const AnswerCosts &costs);

// Times both ways over table on addresses of the two lengths in which no key
// occurs, if one can be made (a miss is the walk's longest answer). Takes a
// fraction of a millisecond.
AnswerCosts measure_answer_costs(const RouteTable &table,
                                 const RouteIndex &index);

} // namespace tavrel

#endif
