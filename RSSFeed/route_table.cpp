#include "route_table.h"

#include <cstring>
#include <memory>
#include <utility>

namespace tavrel {

void RouteTable::add(std::string_view key, PluginRecord *record) {
  const auto offset = static_cast<std::uint32_t>(text_.size());
  // Should the entry fail to fit, the bytes appended stay unused until a
  // commit writes the text again: no entry refers to them.
  text_.append(key).push_back('\0');
  pending_.push_back(
      {offset, static_cast<std::uint32_t>(key.size() + 1), record});
  ++pending_count_;
}

void RouteTable::add_list(std::string_view list, PluginRecord *record) {
  // The keys cut_key_list() finds: each ";" becomes the NUL that ends its
  // key, and the piece after the last ";" is a key, given a NUL of its own,
  // only when it is not empty.
  const bool last_piece = !list.empty() && list.back() != ';';
  const auto offset = static_cast<std::uint32_t>(text_.size());
  text_.append(list);
  if (last_piece)
    text_.push_back('\0');
  std::size_t keys = last_piece ? 1 : 0;
  char *const bytes = &text_[offset];
  for (std::size_t i = 0; i < list.size(); ++i) {
    const bool cut = bytes[i] == ';';
    keys += cut;
    bytes[i] = cut ? '\0' : bytes[i];
  }
  if (keys == 0)
    return;
  pending_.push_back(
      {offset, static_cast<std::uint32_t>(text_.size() - offset), record});
  pending_count_ += keys;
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

// Below this many keys a comparison sort takes no longer than the radix sort's
// counting.
constexpr std::size_t kRadixSortFrom = 1024;

// Sorts [begin, end) by head, stably: a counting pass per byte of the heads,
// the least significant first, skipping the bytes every head shares. spare
// has room for as many entries.
template <typename Entry>
void sort_by_heads(Entry *begin, Entry *end, Entry *spare) {
  const auto count = static_cast<std::size_t>(end - begin);
  std::uint32_t at[8][256] = {};
  for (const Entry *entry = begin; entry != end; ++entry)
    for (unsigned byte = 0; byte < 8; ++byte)
      ++at[byte][entry->head >> 8 * byte & 0xFF];
  Entry *from = begin, *to = spare;
  for (unsigned byte = 0; byte < 8; ++byte) {
    std::uint32_t *place = at[byte];
    if (place[from->head >> 8 * byte & 0xFF] == count)
      continue;
    std::uint32_t first = 0;
    for (unsigned value = 0; value < 256; ++value)
      place[value] = std::exchange(first, first + place[value]);
    for (const Entry *entry = from; entry != from + count; ++entry)
      to[place[entry->head >> 8 * byte & 0xFF]++] = *entry;
    std::swap(from, to);
  }
  if (from != begin)
    std::copy(from, from + count, begin);
}

} // namespace

// Equal heads of keys shorter than eight bytes mean equal keys: only longer
// keys with equal heads need their text compared.
bool RouteTable::in_key_order(const Route &a, const Route &b) const {
  if (a.head != b.head)
    return a.head < b.head;
  return a.length >= 8 && text_of(a) < text_of(b);
}

bool RouteTable::same_key(const Route &a, const Route &b) const {
  return a.head == b.head && (a.length < 8 || text_of(a) == text_of(b));
}

void RouteTable::sort_routes(Route *begin, Route *end) const {
  auto by_key = [this](const Route &a, const Route &b) {
    return in_key_order(a, b);
  };
  // Keys often come in key order already (one plug-in's list, say); then
  // the check is all the sorting they need.
  if (std::is_sorted(begin, end, by_key))
    return;
  const auto count = static_cast<std::size_t>(end - begin);
  if (count < kRadixSortFrom) {
    std::stable_sort(begin, end, by_key);
    return;
  }
  std::unique_ptr<Route[]> spare(new Route[count]);
  sort_by_heads(begin, end, spare.get());
  // Then keys of eight bytes and more with the same head, by their text.
  for (Route *run = begin; run != end;) {
    Route *run_end = run + 1;
    while (run_end != end && run_end->head == run->head)
      ++run_end;
    if (run_end - run > 1 && run->length >= 8)
      std::stable_sort(run, run_end, by_key);
    run = run_end;
  }
}

void RouteTable::commit() {
  // Live keys in key order; of equal keys the earliest registration first:
  // committed keys were all registered before the pending ones, and the sort
  // of the pending ones is stable.
  auto by_key = [this](const Route &a, const Route &b) {
    return in_key_order(a, b);
  };
  std::vector<Route> next;
  next.reserve(sorted_.size() + pending_count_);
  for (const Route &route : sorted_)
    if (!route.record->withdrawn)
      next.push_back(route);
  const std::size_t committed = next.size();
  const char *const text_end = text_.data() + text_.size();
  for_each_pending([&](Route route) {
    if (!route.record->withdrawn) {
      route.head = head_of(text_of(route), text_end);
      next.push_back(route);
    }
  });
  sort_routes(next.data() + committed, next.data() + next.size());
  const auto pending_begin =
      next.begin() + static_cast<std::ptrdiff_t>(committed);
  std::inplace_merge(next.begin(), pending_begin, next.end(), by_key);
  next.erase(std::unique(next.begin(), next.end(),
                         [this](const Route &a, const Route &b) {
                           return same_key(a, b);
                         }),
             next.end());

  // The keys that no longer route leave their bytes behind: then the text
  // is written again, in key order, without them.
  if (next.size() < sorted_.size() + pending_count_) {
    std::string text;
    text.reserve(text_.size());
    for (Route &route : next) {
      const std::string_view key = text_of(route);
      route.offset = static_cast<std::uint32_t>(text.size());
      text.append(key).push_back('\0');
    }
    text_.swap(text);
  }
  sorted_.swap(next);
  // A scan's worth of lists waiting: given back, not kept for the next.
  std::vector<PendingKeys>().swap(pending_);
  pending_count_ = 0;
}

void RouteTable::clear() {
  std::string().swap(text_);
  std::vector<Route>().swap(sorted_);
  std::vector<PendingKeys>().swap(pending_);
  pending_count_ = 0;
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
  PluginRecord *record = best ? best->record : nullptr;
  std::string_view best_key = best ? text_of(*best) : std::string_view();
  // Not yet in order: each is weighed against the best so far; a key equal
  // to it was registered later and loses.
  for_each_pending([&](const Route &route) {
    if (occurs(route, url) && (!record || text_of(route) < best_key)) {
      record = route.record;
      best_key = text_of(route);
    }
  });
  return record;
}

} // namespace tavrel
