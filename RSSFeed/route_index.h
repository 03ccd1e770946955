// An index over the committed keys of a route table that finds the walk's
// winner (the first key in key order that occurs in the address) in one pass
// over the address, whatever the number of keys.
//
// Two structures share the work:
//  - Two filters: one of the first four bytes of every key of four bytes
//    and more that can win, hashed, and one of the first two bytes of the
//    shorter ones, exact. A place in the address whose bytes neither filter
//    holds begins no key. Testing a place takes a few instructions that do
//    not depend on the place before, so the pass runs near the speed of
//    reading the address, and its cost hardly depends on what the keys look
//    like. The short keys have a filter of their own so that a few of them
//    (a list of country codes) do not shorten the grams of all the others,
//    which would then let through most places of an address.
//  - A trie of the keys, which finds every key that begins at a place the
//    filter lets through. It holds each key's bytes only as far as another
//    key shares them; the rest are compared with the key's text. A table
//    indexed by the classes of the first two bytes takes it to depth two at
//    once, and where a node there has many children (keys of a dense alphabet),
//    a row indexed by the third byte's class to depth three.
// A key that has another key as a proper prefix never wins (the prefix occurs
// wherever it does, and sorts first), so it is left out of both.
#ifndef TAVREL_ROUTE_INDEX_H
#define TAVREL_ROUTE_INDEX_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "route_table.h"

namespace tavrel {

class RouteIndex {
public:
  static constexpr std::uint32_t kNone = UINT32_MAX;

  // Indexes the table's committed keys. The table must outlive the index and
  // not change under it. Throws std::bad_alloc.
  explicit RouteIndex(const RouteTable &table);

  // The rank of the first key in key order that occurs in url, or kNone.
  // Reads only: any number of threads may call it at once.
  std::uint32_t find(const char *url) const;

  // Bytes held, for the benchmark's figures. Inline, so that the library,
  // which never asks, carries no code for it.
  std::size_t bytes() const {
    return sizeof *this + held(first_child_) + held(label_) + held(rank_) +
           held(starts_) + held(rows_) + held(grams_) + held(pairs_);
  }

private:
  struct Start {
    std::uint32_t node; // the trie's node after the two bytes, or 0 where
                        // none is or a key ends there
    std::uint32_t best; // the smallest rank of a key of these bytes alone
    // Where node has many children, the first of its row in rows_, one
    // child per class (0: none); else kNone.
    std::uint32_t row;
  };

  template <typename T> static std::size_t held(const std::vector<T> &v) {
    return v.capacity() * sizeof(T);
  }

  // Fills the filters with the keys that can win, ranks in key order, of
  // which those of four bytes and more begin in grams different ways, and
  // some are shorter where short_keys.
  void build_filters(const std::vector<std::uint32_t> &winners,
                     std::size_t grams, bool short_keys);
  // find() with a filter of grams of 2^kSlotsLog2 slots (none where 0) and
  // one of pairs where kPairs.
  template <unsigned kSlotsLog2, bool kPairs>
  std::uint32_t find_with(const char *url) const;
  using Find = std::uint32_t (RouteIndex::*)(const char *) const;
  // find_with() for a filter of grams of 2^slots_log2 slots, from kSlotsLog2.
  template <bool kPairs, unsigned kSlotsLog2>
  static Find find_for(unsigned slots_log2);
  // Whether a filter slot lets through a key that ends with its gram, or
  // goes on with the byte next.
  bool slot_allows(std::uint8_t slot, unsigned next) const;
  // Whether a key may begin at at, as those filters and the byte after each
  // gram tell; five bytes must be readable from at.
  template <unsigned kSlotsLog2, bool kPairs>
  bool may_begin_key(const unsigned char *at) const;
  std::uint32_t child(std::uint32_t node, unsigned byte_class) const;
  // The smaller of best and the smallest rank of a key that begins at at;
  // steps counts the trie's nodes visited beyond depth two and the key bytes
  // compared.
  std::uint32_t keys_at(const unsigned char *at, const unsigned char *end,
                        std::uint32_t best, std::size_t &steps) const;

  const RouteTable *table_;
  bool empty_key_ = false; // the empty key occurs in every address
  unsigned classes_ = 1;   // class 0: bytes neither the trie nor the filters
                           // tell apart, NUL among them
  std::uint8_t class_of_[256] = {};
  std::uint32_t row_of_[256] = {}; // class * classes_: a row of starts_
  std::vector<Start> starts_;      // [first byte's class * classes_ + second's]
  std::vector<std::uint32_t> rows_;

  // The filters. A slot is not 0 where a key may begin with the slot's
  // bytes, and its bits tell which bytes may follow them in those keys,
  // next_byte_bits_ giving each byte's. Keys of four bytes and more:
  // grams_[hash(first four bytes) >> (32 - gram_slots_log2_)], the bytes read
  // as a little-endian word. Shorter keys, exactly: pairs_[first byte | second
  // byte << 8], every second byte after a key of one. Empty where no key is
  // of their lengths.
  unsigned gram_slots_log2_ = 0;
  Find find_ = nullptr; // find_with() for these filters
  std::vector<std::uint8_t> grams_;
  std::vector<std::uint8_t> pairs_;
  std::uint8_t next_byte_bits_[256] = {};

  // The trie, breadth-first, so that the children of each node are
  // consecutive and in class order: [first_child_[n], first_child_[n + 1]).
  std::vector<std::uint32_t> first_child_;
  std::vector<std::uint8_t> label_; // class of the byte leading in
  // At the node where a key's bytes part from every other key's (one byte
  // further, or two from the root), or at its end: its rank; else kNone. The
  // key's remaining bytes are compared from its text.
  std::vector<std::uint32_t> rank_;
};

} // namespace tavrel

#endif
