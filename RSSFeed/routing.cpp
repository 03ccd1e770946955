#include "routing.h"

#include <cstdint>
#include <cstring>

namespace tavrel {

bool walk_is_quicker(std::size_t keys, const char *url) {
#if defined(__GLIBC__)
  // glibc's strstr reads many bytes per instruction, the index's pass one
  // place at a time. Measured in the index's cost per byte of address, a
  // search costs about 16 plus length / 24 per key, and the index 24 plus
  // length.
  if (keys >= kMostWalkedKeys)
    return false;
  const std::size_t length = std::strlen(url);
  return keys * (16 + length / 24) < 24 + length;
#else
  // Elsewhere strstr reads a byte at a time: the index is never slower.
  (void)keys;
  (void)url;
  return false;
#endif
}

TavrelResult find_plugin_for_url(const Registry &registry, const char *url,
                                 PluginRecord **record) {
  PluginRecord *claimant;
  const RouteIndex *index = registry.index();
  if (index && !walk_is_quicker(registry.routes().size(), url)) {
    std::uint32_t rank = index->find(url);
    if (rank == RouteIndex::kNone)
      return E_PLUGIN_NOTFOUND;
    claimant = registry.routes().record(rank);
  } else {
    claimant = registry.routes().walk(url);
    if (!claimant)
      return E_PLUGIN_NOTFOUND;
  }
  *record = claimant;
  return S_OK;
}

} // namespace tavrel
