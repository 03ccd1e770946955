// The library's whole state: the accepted plug-ins in load order, the address
// keys that route to them with the index over those keys, and the merged
// identifier bits.
#ifndef TAVREL_REGISTRY_H
#define TAVREL_REGISTRY_H

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "plugin_record.h"
#include "route_index.h"
#include "route_table.h"

namespace tavrel {

class Registry {
public:
  Registry() = default;
  Registry(const Registry &) = delete;
  Registry &operator=(const Registry &) = delete;
  ~Registry();

  // The listed plug-ins, in load order. Walks go by position: a scan that a
  // plug-in starts from inside a walk only appends.
  std::size_t plugin_count() const { return records_.size() - withdrawn_; }
  PluginRecord &plugin(std::size_t position) const {
    return *records_[withdrawn_ + position];
  }

  const RouteTable &routes() const { return routes_; }
  // The index over the routes, or null where none is current: then the walk
  // is the answer.
  const RouteIndex *index() const { return index_.get(); }
  std::uint32_t identifier_word() const { return identifier_word_; }

  // A load takes three steps. begin_load allocates the record up front, so
  // that no library is loaded that could not be recorded. A load cut short by
  // an exception leaves its record unlisted: its keys keep working and its
  // library stays loaded, until clear() drops them.
  PluginRecord &begin_load();
  void discard_load();
  void accept_load();

  void merge_identifier(std::uint32_t bits) { identifier_word_ |= bits; }

  // Queues key for record: it routes at once through the walk, and joins the
  // table in key order at the next settle(), where a key already present
  // keeps its first record. Drops the index, which no longer covers every
  // key.
  void register_key(std::string_view key, PluginRecord *record);
  // register_key() for each key of a plug-in's ";"-separated list.
  void register_key_list(std::string_view list, PluginRecord *record);

  // Ends a change to the keys: sorts the new keys in, drops those of
  // withdrawn plug-ins with their records and builds the index. A failure to
  // allocate leaves the walk to answer, and is not reported.
  void settle();

  // Takes the front plug-in off the list, for teardown to stop and unload:
  // its keys stop routing, and nothing reaches it through the registry any
  // more, whatever becomes of its StopPlugin.
  void withdraw_front();

  // Empties the list, the route table and the index and releases every
  // record. The identifier word keeps its bits.
  void clear();

private:
  // records_[0, withdrawn_) are plug-ins teardown has withdrawn, kept only
  // while their keys are in the table.
  std::vector<std::unique_ptr<PluginRecord>> records_;
  std::size_t withdrawn_ = 0;
  std::vector<std::unique_ptr<PluginRecord>> unlisted_;
  RouteTable routes_;
  std::unique_ptr<RouteIndex> index_;
  std::uint32_t identifier_word_ = 0;
};

// The registry the exports work on: created empty when the library is loaded,
// released when it is unloaded.
Registry &global_registry();

} // namespace tavrel

#endif
