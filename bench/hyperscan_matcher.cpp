/*
 * Builds a Hyperscan literal database from a route table, each key's id being its rank, and
 * answers a lookup with the smallest id any match reports. The constructor compiles in block mode
 * and then allocates one scratch space, which every find uses, so finds on one matcher must not
 * run at once.
 */
#include "hyperscan_matcher.h"

#include <cstring>
#include <vector>

#include <hs.h>

namespace bench {

HyperscanMatcher::HyperscanMatcher(const tavrel::RouteTable &table) {
  std::vector<const char *> keys;
  std::vector<std::size_t> lengths;
  std::vector<unsigned> ids, flags;
  for (std::size_t rank = 0; rank < table.size(); ++rank) {
    // Lengths go along with the pointers, so keys need no terminating NUL.
    keys.push_back(table.key(rank).data());
    lengths.push_back(table.key(rank).size());
    ids.push_back(static_cast<unsigned>(rank));
    // Every match is reported: single-match mode costs more per scan, as
    // it keeps a bit per key.
    flags.push_back(0);
  }
  hs_compile_error_t *failure = nullptr;
  if (hs_compile_lit_multi(keys.data(), flags.data(), ids.data(),
                           lengths.data(), static_cast<unsigned>(keys.size()),
                           HS_MODE_BLOCK, nullptr, &database_,
                           &failure) != HS_SUCCESS) {
    // The message is copied before the compile error is freed.
    error_ = failure ? failure->message : "hs_compile_lit_multi failed";
    hs_free_compile_error(failure);
    return;
  }
  if (hs_alloc_scratch(database_, &scratch_) != HS_SUCCESS)
    error_ = "hs_alloc_scratch failed";
}

HyperscanMatcher::~HyperscanMatcher() {
  hs_free_scratch(scratch_);
  hs_free_database(database_);
}

std::uint32_t HyperscanMatcher::find(const char *url) const {
  std::uint32_t best = UINT32_MAX;
  auto keep_smallest = [](unsigned id, unsigned long long, unsigned long long,
                          unsigned, void *context) {
    auto *smallest = static_cast<std::uint32_t *>(context);
    if (id < *smallest)
      *smallest = id;
    return *smallest == 0 ? 1 : 0; // non-zero stops the scan
  };
  // When the callback stops the scan early hs_scan reports that; its result is not read, as best
  // already holds the answer.
  hs_scan(database_, url, static_cast<unsigned>(std::strlen(url)), 0, scratch_,
          keep_smallest, &best);
  return best;
}

std::size_t HyperscanMatcher::bytes() const {
  std::size_t database = 0, scratch = 0;
  hs_database_size(database_, &database);
  hs_scratch_size(scratch_, &scratch);
  return database + scratch;
}

} // namespace bench
