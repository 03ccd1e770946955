#include "route_index.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#if !defined(__GLIBC__) && (defined(__i386__) || defined(__x86_64__))
#include <emmintrin.h>
#endif

namespace tavrel {
namespace {

// Filter slots per key: enough that few places pass the filter for nothing.
// A slot is a byte, not a bit: testing one then takes a single instruction.
constexpr std::size_t kFilterSlotsPerKey = 32;
constexpr unsigned kFewestSlotsLog2 = 12, kMostSlotsLog2 = 24;

// A filter slot's bits: kGramEndsAKey where a key of the gram's length may
// hash there, bit (class % 7) where a longer key, with that class of byte
// after the gram.
constexpr std::uint8_t kGramEndsAKey = 0x80;

// Odd, with its bits well mixed (2^32 over the golden ratio): the product's
// top bits depend on every byte of the gram.
constexpr std::uint32_t kGramMultiplier = 0x9E3779B1u;

// A node of depth two with this many children gets a row: a search through
// them would take longer than the load from a row.
constexpr std::size_t kChildrenForARow = 8;

// The trie, beyond its first two levels, may visit this many nodes and key
// bytes per byte of the address (and a few more) before find() leaves the
// address to a search key by key; only keys that repeat themselves, in an
// address that repeats them, come near it.
constexpr std::size_t kTrieStepsPerByte = 8, kTrieStepsAllowance = 256;

// How many leading bytes keys a and b share: their heads (see
// RouteTable::head()) tell where they differ, else the bytes after the
// eighth are compared.
std::size_t common_prefix(std::string_view a, std::uint64_t a_head,
                          std::string_view b, std::uint64_t b_head) {
  const std::size_t shorter = std::min(a.size(), b.size());
  if (a_head != b_head)
    return std::min<std::size_t>(
        static_cast<std::size_t>(__builtin_clzll(a_head ^ b_head)) / 8,
        shorter);
  std::size_t shared = std::min<std::size_t>(8, shorter);
  while (shared < shorter && a[shared] == b[shared])
    ++shared;
  return shared;
}

// How many of a key's first bytes the filters hold: four (the gram) for a key
// of four bytes and more, two (the pair) for a shorter one. The byte after
// them, where the key goes on, is the one a slot's bits tell.
inline std::size_t filtered_bytes(std::size_t key_length) {
  return key_length >= 4 ? 4 : 2;
}

// Four bytes as a little-endian word, whatever the processor's byte order.
// One load: built from bytes, the word of the next place would be built from
// this one's, which takes longer than loading it.
inline std::uint32_t word_at(const unsigned char *at) {
  std::uint32_t word;
  std::memcpy(&word, at, sizeof word);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  word = __builtin_bswap32(word);
#endif
  return word;
}

// The address's length. glibc's strlen reads many bytes an instruction, the
// Windows C runtime's (Wine's at least) one, which costs as much as the pass
// itself. Where it may be the latter, SSE2 reads sixteen bytes at a time, from
// aligned blocks: these never reach into a page the string does not touch.
#if defined(__GLIBC__) || !(defined(__i386__) || defined(__x86_64__))
inline std::size_t length_of(const char *text) { return std::strlen(text); }
#else
__attribute__((target("sse2"))) std::size_t length_of(const char *text) {
  const auto address = reinterpret_cast<std::uintptr_t>(text);
  const auto *block =
      reinterpret_cast<const __m128i *>(address & ~std::uintptr_t{15});
  const __m128i nul = _mm_setzero_si128();
  // The first block's bytes before the text are not the string's.
  unsigned nuls = static_cast<unsigned>(_mm_movemask_epi8(
                      _mm_cmpeq_epi8(_mm_load_si128(block), nul))) >>
                  (address & 15);
  if (nuls != 0)
    return static_cast<std::size_t>(__builtin_ctz(nuls));
  do
    nuls = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_load_si128(++block), nul)));
  while (nuls == 0);
  return static_cast<std::size_t>(reinterpret_cast<const char *>(block) -
                                  text) +
         static_cast<std::size_t>(__builtin_ctz(nuls));
}
#endif

// The slot of a gram in a filter of 2^slots_log2 slots.
inline std::uint32_t gram_slot(std::uint32_t word, unsigned slots_log2) {
  return (word * kGramMultiplier) >> (32 - slots_log2);
}

// The place whose bytes word holds may begin a key, as the filters say: a
// filter of grams of 2^kSlotsLog2 slots (none where 0), and of pairs where
// kPairs.
template <unsigned kSlotsLog2, bool kPairs>
inline bool passes(std::uint32_t word, const std::uint8_t *grams,
                   const std::uint8_t *pairs) {
  std::uint8_t slots = 0;
  if constexpr (kSlotsLog2 > 0)
    slots |= grams[gram_slot(word, kSlotsLog2)];
  if constexpr (kPairs)
    slots |= pairs[word & 0xFFFF];
  return slots != 0;
}

// A place's first two bytes as a big-endian number: places and keys compare
// as these do, or are equal.
inline std::uint32_t head_of(const unsigned char *at) {
  return std::uint32_t{at[0]} << 8 | at[1];
}

// The first place in [at, end) that passes the filters and whose head is at
// most most_head, or end; four bytes must be readable from each place. Most
// places pass nothing: this loop is most of find()'s time, kept apart so that
// it has the registers to itself, and made for each size of filter, as a
// shift by a constant costs less than one by a variable. Aligned, so that its
// speed does not change with the code around it.
template <unsigned kSlotsLog2, bool kPairs>
__attribute__((noinline, aligned(64))) const unsigned char *
next_candidate(const unsigned char *at, const unsigned char *end,
               const std::uint8_t *grams, const std::uint8_t *pairs,
               std::uint32_t most_head) {
  auto candidate = [&](const unsigned char *place) {
    // Unlikely: the test of the head is then kept out of the loop's way.
    return __builtin_expect(
               passes<kSlotsLog2, kPairs>(word_at(place), grams, pairs), 0) &&
           head_of(place) <= most_head;
  };
  // Two places a round: one test of the end for both.
  for (; at + 1 < end; at += 2) {
    if (candidate(at))
      return at;
    if (candidate(at + 1))
      return at + 1;
  }
  if (at < end && !candidate(at))
    ++at;
  return at;
}

inline std::uint8_t next_bits(unsigned byte_class) {
  return static_cast<std::uint8_t>(1u << byte_class % 7);
}

} // namespace

RouteIndex::RouteIndex(const RouteTable &table) : table_(&table) {
  if (table.size() == 0)
    return;
  if (table.key(0).empty()) {
    empty_key_ = true;
    return;
  }

  // The keys that can win, in key order. A key that extends the last key
  // kept never wins. Each one's nodes go as deep as it shares bytes with
  // another, and one byte further (two at least): the node there holds its
  // rank, and the rest of the key is compared with the address from its text.
  // Its neighbours in key order are the keys it shares most with.
  //
  // Keys in key order with the same first four bytes are neighbours too: the
  // filter of grams gets slots for each such group.
  std::vector<std::uint32_t> winners;
  std::vector<std::uint32_t> shared_before; // bytes shared with the one before
  winners.reserve(table.size());
  shared_before.reserve(table.size());
  std::size_t grams = 0;
  bool short_keys = false;
  std::string_view last;
  std::uint64_t last_head = 0;
  std::uint32_t last_gram = 0;
  for (std::size_t rank = 0; rank < table.size(); ++rank) {
    const std::string_view key = table.key(rank);
    const std::uint64_t head = table.head(rank);
    const std::size_t shared =
        rank > 0 ? common_prefix(last, last_head, key, head) : 0;
    if (rank > 0 && shared == last.size())
      continue;
    winners.push_back(static_cast<std::uint32_t>(rank));
    shared_before.push_back(static_cast<std::uint32_t>(shared));
    last = key;
    last_head = head;
    if (key.size() < 4) {
      short_keys = true;
    } else {
      const auto gram = static_cast<std::uint32_t>(head >> 32);
      grams += grams == 0 || gram != last_gram;
      last_gram = gram;
    }
  }

  // The trie, breadth-first. A key's nodes below the bytes it shares with
  // the one before are its own; above, they are that key's. As the keys
  // come in key order, the nodes of each depth come in key order too, each
  // node's children together and in class order: counting the nodes of each
  // depth first places every node at once. Only the bytes that lead to a
  // node, and those the filters look at after a gram, get a class of their
  // own: the trie and the filters need no others told apart.
  const std::size_t count = winners.size();
  std::vector<std::uint32_t> rank_depth(count);
  std::vector<std::uint32_t> next_at_depth; // nodes made at each depth
  bool used[256] = {};
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view key = table.key(winners[i]);
    const std::size_t shared_after = i + 1 < count ? shared_before[i + 1] : 0;
    rank_depth[i] = static_cast<std::uint32_t>(std::min(
        key.size(),
        std::max<std::size_t>({shared_before[i] + 1, shared_after + 1, 2})));
    if (next_at_depth.size() < rank_depth[i])
      next_at_depth.resize(rank_depth[i], 0);
    for (std::size_t depth = shared_before[i]; depth < rank_depth[i]; ++depth) {
      ++next_at_depth[depth];
      used[static_cast<unsigned char>(key[depth])] = true;
    }
    const std::size_t filtered = filtered_bytes(key.size());
    if (key.size() > filtered)
      used[static_cast<unsigned char>(key[filtered])] = true;
  }
  for (unsigned byte = 1; byte < 256; ++byte) {
    if (!used[byte])
      continue;
    class_of_[byte] = static_cast<std::uint8_t>(classes_++);
    next_byte_bits_[byte] = next_bits(class_of_[byte]);
  }
  build_filters(winners, grams, short_keys);

  std::uint32_t nodes = 1; // then the first node of each depth below
  for (std::uint32_t &made : next_at_depth)
    nodes += std::exchange(made, nodes);
  label_.assign(nodes, 0);
  rank_.assign(nodes, kNone);
  first_child_.assign(nodes + 1, 0); // children counts first
  std::vector<std::uint32_t> path(next_at_depth.size() + 1, 0); // by depth
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view key = table.key(winners[i]);
    for (std::size_t depth = shared_before[i]; depth < rank_depth[i]; ++depth) {
      const std::uint32_t node = next_at_depth[depth]++;
      label_[node] = class_of_[static_cast<unsigned char>(key[depth])];
      ++first_child_[path[depth]];
      path[depth + 1] = node;
    }
    rank_[path[rank_depth[i]]] = winners[i];
  }
  std::uint32_t first = 1;
  for (std::uint32_t node = 0; node <= nodes; ++node)
    first_child_[node] = std::exchange(first, first + first_child_[node]);

  for (unsigned byte = 0; byte < 256; ++byte)
    row_of_[byte] = class_of_[byte] * classes_;
  starts_.assign(std::size_t{classes_} * classes_, Start{0, kNone, kNone});
  for (unsigned first = 1; first < classes_; ++first) {
    const std::uint32_t one = child(0, first);
    if (one == 0)
      continue;
    for (unsigned second = 0; second < classes_; ++second) {
      const std::uint32_t two = second ? child(one, second) : 0;
      // A node of depth one holding a rank ends a key of one byte; a key of
      // two bytes is answered here too, without its text.
      Start &start = starts_[first * classes_ + second];
      start = {two, rank_[one], kNone};
      if (two && rank_[two] != kNone && table.key(rank_[two]).size() == 2)
        start = {0, std::min(rank_[one], rank_[two]), kNone};
      if (two &&
          first_child_[two + 1] - first_child_[two] >= kChildrenForARow) {
        start.row = static_cast<std::uint32_t>(rows_.size());
        rows_.resize(rows_.size() + classes_, 0);
        for (std::uint32_t three = first_child_[two];
             three < first_child_[two + 1]; ++three)
          rows_[start.row + label_[three]] = three;
      }
    }
  }
}

template <bool kPairs, unsigned kSlotsLog2>
RouteIndex::Find RouteIndex::find_for(unsigned slots_log2) {
  if constexpr (kSlotsLog2 < kMostSlotsLog2)
    if (slots_log2 > kSlotsLog2)
      return find_for<kPairs, kSlotsLog2 + 1>(slots_log2);
  return &RouteIndex::find_with<kSlotsLog2, kPairs>;
}

inline bool RouteIndex::slot_allows(std::uint8_t slot, unsigned next) const {
  return (slot & (kGramEndsAKey | next_byte_bits_[next])) != 0;
}

template <unsigned kSlotsLog2, bool kPairs>
inline bool RouteIndex::may_begin_key(const unsigned char *at) const {
  const std::uint32_t word = word_at(at);
  if constexpr (kSlotsLog2 > 0)
    if (slot_allows(grams_[gram_slot(word, kSlotsLog2)], at[4]))
      return true;
  if constexpr (kPairs)
    return slot_allows(pairs_[word & 0xFFFF], at[2]);
  return false;
}

void RouteIndex::build_filters(const std::vector<std::uint32_t> &winners,
                               std::size_t grams, bool short_keys) {
  if (grams > 0) {
    unsigned slots_log2 = kFewestSlotsLog2;
    while (slots_log2 < kMostSlotsLog2 &&
           (std::size_t{1} << slots_log2) < kFilterSlotsPerKey * grams)
      ++slots_log2;
    gram_slots_log2_ = slots_log2;
    grams_.assign(std::size_t{1} << slots_log2, 0);
  }
  if (short_keys)
    pairs_.assign(std::size_t{1} << 16, 0);
  find_ = grams == 0   ? &RouteIndex::find_with<0, true>
          : short_keys ? find_for<true, kFewestSlotsLog2>(gram_slots_log2_)
                       : find_for<false, kFewestSlotsLog2>(gram_slots_log2_);

  for (std::uint32_t rank : winners) {
    const std::string_view key = table_->key(rank);
    const auto *bytes = reinterpret_cast<const unsigned char *>(key.data());
    if (key.size() == 1) {
      for (unsigned second = 0; second < 256; ++second)
        pairs_[bytes[0] | second << 8] |= kGramEndsAKey;
      continue;
    }
    const std::size_t filtered = filtered_bytes(key.size());
    const std::uint8_t follows = key.size() == filtered
                                     ? kGramEndsAKey
                                     : next_byte_bits_[bytes[filtered]];
    if (filtered == 4)
      grams_[gram_slot(word_at(bytes), gram_slots_log2_)] |= follows;
    else
      pairs_[bytes[0] | bytes[1] << 8] |= follows;
  }
}

std::uint32_t RouteIndex::child(std::uint32_t node, unsigned byte_class) const {
  for (std::uint32_t next = first_child_[node]; next < first_child_[node + 1];
       ++next) {
    if (label_[next] == byte_class)
      return next;
    if (label_[next] > byte_class)
      break;
  }
  return 0;
}

std::uint32_t RouteIndex::keys_at(const unsigned char *at,
                                  const unsigned char *end, std::uint32_t best,
                                  std::size_t &steps) const {
  // at[1] may be the address's NUL, whose class leads nowhere.
  const Start &start = starts_[row_of_[at[0]] + class_of_[at[1]]];
  best = std::min(best, start.best);
  // A node past depth one means at[1] was no NUL: at[2] can be read, and the
  // NUL's class ends the descent.
  std::uint32_t node = start.node;
  const unsigned char *byte = at + 2;
  if (node && start.row != kNone)
    node = rows_[start.row + class_of_[*byte++]];
  for (; node; node = child(node, class_of_[*byte++])) {
    ++steps;
    const std::uint32_t rank = rank_[node];
    if (rank == kNone)
      continue;
    // The node ends the trie's part of the key; the rest must follow.
    if (rank < best) {
      const std::string_view key = table_->key(rank);
      const auto depth = static_cast<std::size_t>(byte - at);
      const std::size_t rest = key.size() - depth;
      steps += rest;
      if (rest <= static_cast<std::size_t>(end - byte) &&
          std::memcmp(byte, key.data() + depth, rest) == 0)
        best = rank;
    }
    break;
  }
  return best;
}

std::uint32_t RouteIndex::find(const char *url) const {
  if (empty_key_)
    return 0;
  if (rank_.empty())
    return kNone;
  return (this->*find_)(url);
}

template <unsigned kSlotsLog2, bool kPairs>
std::uint32_t RouteIndex::find_with(const char *url) const {
  const auto *at = reinterpret_cast<const unsigned char *>(url);
  const std::size_t length = length_of(url);
  const unsigned char *const end = at + length;
  const std::size_t step_limit =
      kTrieStepsPerByte * length + kTrieStepsAllowance;
  std::size_t steps = 0;
  std::uint32_t best = kNone;
  // A whole word can be read from every place but the last three.
  const unsigned char *const words_end = length > 3 ? end - 3 : at;
  // A place whose head is greater than the best key's begins only keys that
  // sort after it, and is passed by: where many places begin a short key (the
  // country codes in a host name), most are.
  std::uint32_t best_head = UINT32_MAX;
  while ((at = next_candidate<kSlotsLog2, kPairs>(at, words_end, grams_.data(),
                                                  pairs_.data(), best_head)) <
         words_end) {
    // The byte after each gram can be read: at most the NUL.
    if (may_begin_key<kSlotsLog2, kPairs>(at)) {
      const std::uint32_t found = keys_at(at, end, best, steps);
      if (found != best) {
        if (found == 0)
          return 0;
        best = found;
        // The table's keys are followed by a NUL: a key of one byte too has
        // a head.
        best_head = head_of(
            reinterpret_cast<const unsigned char *>(table_->key(best).data()));
      }
      if (steps > step_limit) {
        const std::size_t rank = table_->first_committed(url);
        return rank < table_->size() ? static_cast<std::uint32_t>(rank) : kNone;
      }
    }
    ++at;
  }
  // Only keys shorter than a word can begin at the last places, and only the
  // filter of pairs holds those. Bytes are read up to the NUL, no further.
  if constexpr (kPairs) {
    for (; at < end; ++at) {
      const unsigned second = at[1];
      const unsigned third = second ? at[2] : 0;
      if (slot_allows(pairs_[at[0] | second << 8], third))
        best = keys_at(at, end, best, steps);
    }
  }
  return best;
}

} // namespace tavrel
