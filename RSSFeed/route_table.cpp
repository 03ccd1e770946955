#include "route_table.h"

#include <cstring>

#include "key_list.h"

namespace tavrel {

void RouteTable::add(std::string_view key, PluginRecord *record) {
  Route route{static_cast<std::uint32_t>(text_.size()),
              static_cast<std::uint32_t>(key.size()), record};
  // Should the entry fail to fit, the bytes appended stay unused until a
  // commit writes the text again: no entry refers to them.
  text_.append(key).push_back('\0');
  pending_.push_back(route);
}

void RouteTable::add_list(std::string_view list, PluginRecord *record) {
  const std::size_t base = text_.size();
  text_.append(list).push_back('\0');
  // Each key's end, its ";" or the NUL after the list, becomes its NUL.
  cut_key_list(list, [&](std::string_view key) {
    const std::size_t offset =
        base + static_cast<std::size_t>(key.data() - list.data());
    text_[offset + key.size()] = '\0';
    pending_.push_back({static_cast<std::uint32_t>(offset),
                        static_cast<std::uint32_t>(key.size()), record});
  });
}

namespace {

// The first eight bytes of a key as a big-endian number, NUL padded (keys hold
// no NUL): keys with different heads compare as their heads do. Where eight
// bytes of the text can be read from the key on, one load, the bytes past
// the key masked off.
std::uint64_t head_of(std::string_view key, const char *text_end) {
  if (!key.empty() && text_end - key.data() >= 8) {
    std::uint64_t head;
    std::memcpy(&head, key.data(), sizeof head);
#if !(defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__)
    head = __builtin_bswap64(head);
#endif
    return key.size() >= 8 ? head : head & ~(UINT64_MAX >> 8 * key.size());
  }
  std::uint64_t head = 0;
  for (std::size_t i = 0; i < 8; ++i)
    head =
        head << 8 | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
  return head;
}

} // namespace

std::uint64_t RouteTable::head(std::size_t rank) const {
  return head_of(text_of(sorted_[rank]), text_.data() + text_.size());
}

void RouteTable::commit() {
  // Live keys in key order; of equal keys the earliest registration first:
  // committed keys were all registered before the pending ones, and the sort
  // of the pending ones is stable. Each entry carries its key's head, so
  // that most comparisons are one integer comparison.
  struct SortEntry {
    std::uint64_t head;
    const Route *route;
  };
  auto by_key = [&](const SortEntry &a, const SortEntry &b) {
    if (a.head != b.head)
      return a.head < b.head;
    // Equal heads of keys shorter than eight bytes mean equal keys.
    return a.route->length >= 8 && text_of(*a.route) < text_of(*b.route);
  };
  const char *const text_end = text_.data() + text_.size();
  std::vector<SortEntry> order(sorted_.size() + pending_.size());
  std::size_t live = 0;
  for (const Route &route : sorted_)
    if (!route.record->withdrawn)
      order[live++] = {head_of(text_of(route), text_end), &route};
  const auto committed_end = order.begin() + static_cast<std::ptrdiff_t>(live);
  for (const Route &route : pending_)
    if (!route.record->withdrawn)
      order[live++] = {head_of(text_of(route), text_end), &route};
  order.resize(live);
  std::stable_sort(committed_end, order.end(), by_key);
  std::inplace_merge(order.begin(), committed_end, order.end(), by_key);

  std::vector<Route> sorted;
  sorted.reserve(order.size());
  const SortEntry *previous = nullptr;
  for (const SortEntry &entry : order) {
    if (previous && entry.head == previous->head &&
        (entry.route->length < 8 ||
         text_of(*entry.route) == text_of(*previous->route)))
      continue;
    previous = &entry;
    sorted.push_back(*entry.route);
  }
  // The keys that no longer route leave their bytes behind: then the text
  // is written again, in key order, without them.
  if (sorted.size() < sorted_.size() + pending_.size()) {
    std::string text;
    text.reserve(text_.size());
    for (Route &route : sorted) {
      const std::string_view key = text_of(route);
      route.offset = static_cast<std::uint32_t>(text.size());
      text.append(key).push_back('\0');
    }
    text_.swap(text);
  }
  sorted_.swap(sorted);
  // A scan's worth of routes waiting: given back, not kept for the next.
  std::vector<Route>().swap(pending_);
}

void RouteTable::clear() {
  std::string().swap(text_);
  std::vector<Route>().swap(sorted_);
  std::vector<Route>().swap(pending_);
}

bool RouteTable::occurs(const Route &route, const char *url) const {
  return !route.record->withdrawn &&
         std::strstr(url, text_.data() + route.offset) != nullptr;
}

std::size_t RouteTable::first_committed(const char *url) const {
  std::size_t rank = 0;
  while (rank < sorted_.size() && !occurs(sorted_[rank], url))
    ++rank;
  return rank;
}

PluginRecord *RouteTable::walk(const char *url) const {
  const std::size_t first = first_committed(url);
  const Route *best = first < sorted_.size() ? &sorted_[first] : nullptr;
  // Not yet in order: each is weighed against the best so far; a key equal
  // to it was registered later and loses.
  for (const Route &route : pending_) {
    if (occurs(route, url) && (!best || text_of(route) < text_of(*best)))
      best = &route;
  }
  return best ? best->record : nullptr;
}

} // namespace tavrel
