#include "route_index.h"

#include <algorithm>

namespace tavrel {
namespace {

constexpr unsigned kWordBits = sizeof(std::uintptr_t) * 8;

// The trie of the keys that can win, as it is first built: in the order
// nodes are created, children linked as lists.
struct Trie {
  std::vector<std::uint32_t> first_child, last_child, next_sibling, rank;
  std::vector<std::uint8_t> label;

  std::uint32_t add_node(std::uint32_t parent, std::uint8_t byte_class) {
    auto node = static_cast<std::uint32_t>(label.size());
    first_child.push_back(0);
    last_child.push_back(0);
    next_sibling.push_back(0);
    rank.push_back(RouteIndex::kNone);
    label.push_back(byte_class);
    if (first_child[parent] == 0)
      first_child[parent] = node;
    else
      next_sibling[last_child[parent]] = node;
    last_child[parent] = node;
    return node;
  }
};

std::size_t common_prefix(std::string_view a, std::string_view b) {
  auto mismatch = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  return static_cast<std::size_t>(mismatch.first - a.begin());
}

} // namespace

RouteIndex::RouteIndex(const RouteTable &table) {
  if (table.size() == 0)
    return;
  if (table.key(0).empty()) {
    empty_key_ = true;
    return;
  }

  bool used[256] = {};
  for (std::size_t rank = 0; rank < table.size(); ++rank)
    for (unsigned char byte : table.key(rank))
      used[byte] = true;
  for (unsigned byte = 1; byte < 256; ++byte)
    if (used[byte])
      class_of_[byte] = static_cast<std::uint8_t>(classes_++);

  // Keys come in key order, so each one shares with the trie exactly what it
  // shares with the last key inserted, and children join their parent in
  // class order. A key that extends the last key inserted never wins.
  Trie trie;
  trie.add_node(0, 0);
  std::vector<std::uint32_t> path{0}; // the last key's nodes, by depth
  std::string_view last;
  for (std::size_t rank = 0; rank < table.size(); ++rank) {
    std::string_view key = table.key(rank);
    std::size_t shared = common_prefix(last, key);
    if (rank > 0 && shared == last.size())
      continue;
    path.resize(key.size() + 1);
    for (std::size_t depth = shared; depth < key.size(); ++depth)
      path[depth + 1] = trie.add_node(
          path[depth], class_of_[static_cast<unsigned char>(key[depth])]);
    trie.rank[path[key.size()]] = static_cast<std::uint32_t>(rank);
    last = key;
  }

  // Renumber breadth-first.
  const auto nodes = static_cast<std::uint32_t>(trie.label.size());
  std::vector<std::uint32_t> order{0}, parent{0};
  std::vector<std::uint8_t> depth{0};
  order.reserve(nodes);
  parent.reserve(nodes);
  depth.reserve(nodes);
  first_child_.assign(nodes + 1, 0);
  for (std::uint32_t next = 0; next < order.size(); ++next) {
    first_child_[next] = static_cast<std::uint32_t>(order.size());
    for (std::uint32_t node = trie.first_child[order[next]]; node != 0;
         node = trie.next_sibling[node]) {
      order.push_back(node);
      parent.push_back(next);
      depth.push_back(
          static_cast<std::uint8_t>(std::min(depth[next] + 1, 255)));
    }
  }
  first_child_[nodes] = nodes;
  label_.resize(nodes);
  best_.resize(nodes);
  for (std::uint32_t state = 0; state < nodes; ++state) {
    label_[state] = trie.label[order[state]];
    best_[state] = trie.rank[order[state]];
  }
  first_depth_two_state_ = static_cast<std::uint32_t>(
      std::upper_bound(depth.begin(), depth.end(), 1) - depth.begin());
  first_deep_state_ = static_cast<std::uint32_t>(
      std::upper_bound(depth.begin(), depth.end(), 2) - depth.begin());
  trie = Trie();

  // Failure links, parents before children.
  fail_.assign(nodes, 0);
  for (std::uint32_t state = 1; state < nodes; ++state) {
    std::uint32_t from = parent[state];
    if (from != 0) {
      for (std::uint32_t suffix = fail_[from];; suffix = fail_[suffix]) {
        if (std::uint32_t next = child(suffix, label_[state])) {
          fail_[state] = next;
          break;
        }
        if (suffix == 0)
          break;
      }
    }
    best_[state] = std::min(best_[state], best_[fail_[state]]);
  }

  for (unsigned byte = 0; byte < 256; ++byte)
    row_of_[byte] = class_of_[byte] * classes_;
  pairs_.resize(std::size_t{classes_} * classes_);
  for (unsigned before = 0; before < classes_; ++before) {
    std::uint32_t first = before ? child(0, before) : 0;
    for (unsigned now = 0; now < classes_; ++now) {
      std::uint32_t state = first ? child(first, now) : 0;
      if (state == 0)
        state = child(0, now);
      PairState &pair = pairs_[before * classes_ + now];
      pair = {state, best_[state], 0};
      if (state >= first_depth_two_state_)
        for (std::uint32_t next = first_child_[state];
             next < first_child_[state + 1]; ++next)
          pair.deeper |= std::uint64_t{1} << (label_[next] % 64);
    }
  }
  // A pair whose second byte is in no key leaves the automaton at its start,
  // which tells nothing.
  telling_.assign(65536 / kWordBits, 0);
  for (unsigned now = 1; now < 256; ++now) {
    if (class_of_[now] == 0)
      continue;
    for (unsigned before = 0; before < 256; ++before) {
      const PairState &pair = pairs_[row_of_[before] + class_of_[now]];
      if (pair.best != kNone || pair.deeper != 0)
        telling_[(before << 8 | now) / kWordBits] |= std::uintptr_t{1}
                                                     << (now % kWordBits);
    }
  }
}

std::uint32_t RouteIndex::child(std::uint32_t state,
                                unsigned byte_class) const {
  for (std::uint32_t next = first_child_[state]; next < first_child_[state + 1];
       ++next) {
    if (label_[next] == byte_class)
      return next;
    if (label_[next] > byte_class)
      break;
  }
  return 0;
}

// One step of the automaton proper from a state deeper than 2.
std::uint32_t RouteIndex::deep_step(std::uint32_t state,
                                    unsigned byte_class) const {
  for (;;) {
    if (std::uint32_t next = child(state, byte_class))
      return next;
    state = fail_[state];
    // The first shallow state on the failure chain is the one the last two
    // bytes alone give. Only a state of depth 2 may lead on to depth 3 from
    // there; anywhere shallower, find() reads the pair table instead.
    if (state < first_deep_state_) {
      if (state >= first_depth_two_state_)
        if (std::uint32_t next = child(state, byte_class))
          return next;
      return 0;
    }
  }
}

namespace {

// Keeps the smaller rank in best; true once that is 0, which no key beats.
inline bool keep_smaller(std::uint32_t &best, std::uint32_t rank) {
  if (rank >= best)
    return false;
  best = rank;
  return best == 0;
}

// Reads on from byte, before being the byte ahead of it, to the first pair
// whose bit in telling is set, and returns the address past it; null at the
// address's end. Most pairs tell nothing: this loop is most of find()'s time,
// kept apart so that it has the registers to itself. Each pair is read from
// memory afresh rather than shifted along in a register, which would chain
// every byte's work to the one before.
__attribute__((noinline)) const unsigned char *
next_telling_pair(const unsigned char *byte, unsigned before,
                  const std::uintptr_t *telling) {
  auto tells = [telling](unsigned pair) {
    return (telling[pair / kWordBits] >> (pair % kWordBits)) & 1;
  };
  if (!*byte)
    return nullptr;
  if (tells(before << 8 | *byte))
    return byte + 1;
  for (++byte; *byte; ++byte)
    if (tells(unsigned{byte[-1]} << 8 | *byte))
      return byte + 1;
  return nullptr;
}

} // namespace

std::uint32_t RouteIndex::find(const char *url) const {
  if (empty_key_)
    return 0;
  if (best_.empty())
    return kNone;
  const auto *const start = reinterpret_cast<const unsigned char *>(url);
  // The byte before position at (the start reads as NUL, a byte in no key).
  auto byte_before = [start](const unsigned char *at) -> unsigned {
    return at > start ? at[-1] : 0;
  };
  std::uint32_t best = kNone;
  const unsigned char *byte = start;
  while ((byte = next_telling_pair(byte, byte_before(byte), telling_.data()))) {
    const PairState &pair =
        pairs_[row_of_[byte_before(byte - 1)] + class_of_[byte[-1]]];
    if (keep_smaller(best, pair.best))
      return 0;
    const unsigned next = class_of_[*byte];
    if (!((pair.deeper >> (next % 64)) & 1))
      continue;
    std::uint32_t deep = child(pair.state, next);
    if (!deep)
      continue;
    // A match of three bytes or more is under way: the automaton proper,
    // until it falls back to a shallow state, whose pair the search for
    // telling pairs then reads as any other.
    for (;;) {
      if (keep_smaller(best, best_[deep]))
        return 0;
      if (!byte[1])
        return best;
      deep = deep_step(deep, class_of_[*++byte]);
      if (deep < first_deep_state_)
        break;
    }
  }
  return best;
}

} // namespace tavrel
