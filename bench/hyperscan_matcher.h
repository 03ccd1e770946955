// The routing benchmark's comparison: the route table's keys as Hyperscan
// literals (block mode, id = the key's rank), answering with the smallest id
// that matches, which is the rank Tavrel's routing finds.
#ifndef TAVREL_BENCH_HYPERSCAN_MATCHER_H
#define TAVREL_BENCH_HYPERSCAN_MATCHER_H

#include <cstdint>
#include <string>

#include "route_table.h"

struct hs_database;
struct hs_scratch;

namespace bench {

class HyperscanMatcher {
public:
  // Compiles the table's keys; error() says why when that failed.
  explicit HyperscanMatcher(const tavrel::RouteTable &table);
  ~HyperscanMatcher();
  HyperscanMatcher(const HyperscanMatcher &) = delete;
  HyperscanMatcher &operator=(const HyperscanMatcher &) = delete;

  const std::string &error() const { return error_; }
  // The smallest rank of a key that occurs in url, or UINT32_MAX. The scan
  // stops at rank 0, which no key beats.
  std::uint32_t find(const char *url) const;
  std::size_t bytes() const;

private:
  hs_database *database_ = nullptr;
  hs_scratch *scratch_ = nullptr;
  std::string error_;
};

} // namespace bench

#endif
