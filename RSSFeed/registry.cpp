#include "registry.h"

#include <new>

namespace tavrel {

Registry::~Registry() = default;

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

void Registry::register_key_list(std::string_view list, PluginRecord *record) {
  index_.reset();
  routes_.add_list(list, record);
}

void Registry::settle() {
  try {
    if (!routes_.committed() || withdrawn_ > 0) {
      index_.reset();
      routes_.commit();
      records_.erase(records_.begin(), records_.begin() + withdrawn_);
      withdrawn_ = 0;
    }
    if (!index_)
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
