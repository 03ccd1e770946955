#include "registry.h"

#include <new>

namespace tavrel {

Registry::~Registry() = default;

// Measured with bench/routing_bench.cpp (glibc's strstr, x86-64, the worst
// of hit and miss): the walk costs each key about 4.7 ns plus 0.015 ns per
// address byte, the index about 53 ns plus 0.94 ns per byte, so the walk wins
// past (4.7 k - 53) / (0.94 - 0.015 k) bytes for k keys, and hardly ever from
// 60 keys on.
std::size_t index_beats_walk_below(std::size_t keys) {
  if (keys >= kIndexedTableSize)
    return SIZE_MAX;
  const double per_key = 4.7, per_key_byte = 0.015;
  const double index_start = 53.0, index_byte = 0.94;
  const double gain = per_key * keys - index_start;
  return gain <= 0 ? 0
                   : static_cast<std::size_t>(
                         gain / (index_byte - per_key_byte * keys));
}

PluginRecord &Registry::begin_load() {
  unlisted_.push_back(std::make_unique<PluginRecord>());
  return *unlisted_.back();
}

void Registry::discard_load() { unlisted_.pop_back(); }

void Registry::accept_load() {
  // Should the list fail to grow, the record stays unlisted, as for any
  // other load cut short.
  records_.push_back(std::move(unlisted_.back()));
  unlisted_.pop_back();
}

void Registry::register_key(std::string_view key, PluginRecord *record) {
  index_.reset();
  routes_.add(key, record);
}

void Registry::settle() {
  try {
    if (!routes_.committed() || withdrawn_ > 0) {
      index_.reset();
      routes_.commit();
      records_.erase(records_.begin(), records_.begin() + withdrawn_);
      withdrawn_ = 0;
    }
    index_below_ = index_beats_walk_below(routes_.size());
    if (!index_ && index_below_ > 0)
      index_ = std::make_unique<RouteIndex>(routes_);
  } catch (const std::bad_alloc &) {
    // The walk answers over whatever the table holds.
  }
}

void Registry::withdraw_front() {
  index_.reset();
  records_[withdrawn_]->withdrawn = true;
  ++withdrawn_;
}

void Registry::clear() {
  index_.reset();
  routes_.clear();
  decltype(records_)().swap(records_);
  decltype(unlisted_)().swap(unlisted_);
  withdrawn_ = 0;
}

namespace {
// A namespace-scope object, so that the C++ run-time's start-up code builds
// it as the library loads; nothing in the library runs before it.
Registry the_registry;
} // namespace

Registry &global_registry() { return the_registry; }

} // namespace tavrel
