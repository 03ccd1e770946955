// The address keys and the plug-ins they route to, in routing order: bytes
// compared as unsigned values, a prefix before its extensions, so that the
// empty key comes first.
#ifndef TAVREL_ROUTE_TABLE_H
#define TAVREL_ROUTE_TABLE_H

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "plugin_record.h"

namespace tavrel {

class RouteTable {
public:
  // Registers key, which holds no NUL, for record. The key joins the table in
  // key order at the next commit(); until then the walk below takes it into
  // account as well. The first registration of a key keeps it.
  void add(std::string_view key, PluginRecord *record);
  // Registers each key of a ";"-separated list for record, as
  // cut_key_list() cuts it, with one copy of the list's bytes.
  void add_list(std::string_view list, PluginRecord *record);

  // Sorts the keys added since the last commit into the table and drops the
  // keys of withdrawn plug-ins. On allocation failure it throws and leaves
  // the table as it was.
  void commit();

  void clear();

  bool committed() const { return pending_.empty(); }

  // The committed keys, by rank (their place in key order).
  std::size_t size() const { return sorted_.size(); }
  std::string_view key(std::size_t rank) const {
    return text_of(sorted_[rank]);
  }
  PluginRecord *record(std::size_t rank) const { return sorted_[rank].record; }
  // The first eight bytes of the key of this rank as a big-endian number, NUL
  // padded (keys hold no NUL): keys with different heads compare as their
  // heads do, and share the leading bytes their heads share.
  std::uint64_t head(std::size_t rank) const { return sorted_[rank].head; }

  // The walk, the reference answer: the record of the first key in key order
  // that occurs in url, or null. Keys of withdrawn plug-ins are passed over,
  // and keys not yet committed are weighed too, so that the answer is right
  // in every state the table can be in.
  PluginRecord *walk(const char *url) const;

  // The walk over the committed keys alone: the rank of the first that occurs
  // in url and routes to a loaded plug-in, or size().
  std::size_t first_committed(const char *url) const;

  // Calls visit(key, record) for every key that occurs in url and routes to
  // a loaded plug-in, in key order.
  template <typename Visit>
  void for_each_occurring(const char *url, Visit visit) const;

  // Bytes held, for the benchmark's figures. Inline, so that the library,
  // which never asks, carries no code for it.
  std::size_t bytes() const {
    return text_.capacity() + sorted_.capacity() * sizeof(Route) +
           pending_.capacity() * sizeof(PendingKeys);
  }

private:
  struct Route {
    std::uint64_t head;   // as head() gives it; set by commit() only
    std::uint32_t offset; // into text_, where the key is followed by a NUL
    std::uint32_t length;
    PluginRecord *record;
  };
  // Keys registered together and not yet committed: text_[offset, offset +
  // size) holds them, each followed by a NUL. One entry per list, not per
  // key, keeps registration to little more than copying the list.
  struct PendingKeys {
    std::uint32_t offset;
    std::uint32_t size;
    PluginRecord *record;
  };

  std::string_view text_of(const Route &route) const {
    return std::string_view(text_.data() + route.offset, route.length);
  }
  bool occurs(const Route &route, const char *url) const;
  // Whether a sorts before b, and whether they are the same key: their heads
  // tell, unless they are equal.
  bool in_key_order(const Route &a, const Route &b) const;
  bool same_key(const Route &a, const Route &b) const;
  // Sorts [begin, end) into key order, stably.
  void sort_routes(Route *begin, Route *end) const;
  // Calls visit(route) for each key not yet committed, in registration order.
  template <typename Visit> void for_each_pending(Visit visit) const;

  // Every key's bytes, each followed by a NUL, and the bytes of keys no
  // longer routed until a commit that drops keys writes it again.
  std::string text_;
  std::vector<Route> sorted_; // key order, one entry per key
  std::vector<PendingKeys> pending_;
  std::size_t pending_count_ = 0; // keys in pending_
};

template <typename Visit> void RouteTable::for_each_pending(Visit visit) const {
  for (const PendingKeys &keys : pending_) {
    const std::uint32_t end = keys.offset + keys.size;
    for (std::uint32_t offset = keys.offset; offset < end;) {
      const auto length =
          static_cast<std::uint32_t>(std::strlen(text_.data() + offset));
      visit(Route{0, offset, length, keys.record});
      offset += length + 1;
    }
  }
}

template <typename Visit>
void RouteTable::for_each_occurring(const char *url, Visit visit) const {
  std::vector<Route> found;
  for (const Route &route : sorted_)
    if (occurs(route, url))
      found.push_back(route);
  for_each_pending([&](const Route &route) {
    if (occurs(route, url))
      found.push_back(route);
  });
  std::stable_sort(
      found.begin(), found.end(),
      [&](const Route &a, const Route &b) { return text_of(a) < text_of(b); });
  for (std::size_t i = 0; i < found.size(); ++i)
    if (i == 0 || text_of(found[i]) != text_of(found[i - 1]))
      visit(text_of(found[i]), found[i].record);
}

} // namespace tavrel

#endif
