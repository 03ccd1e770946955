// Where the thread mark lives on Windows: a TLS slot, allocated once, which
// never allocates on use. Without a slot (TlsAlloc failed) every mark reads
// 0: calls back into the library are then taken as the host's.
#ifndef TAVREL_WIN_MARK_SLOT_H
#define TAVREL_WIN_MARK_SLOT_H

#include <windows.h>

#include <cstdint>

namespace tavrel::platform::mark_slot {

inline DWORD index() {
  static const DWORD slot = TlsAlloc();
  return slot;
}

inline void store(unsigned value) {
  TlsSetValue(index(),
              reinterpret_cast<void *>(static_cast<std::uintptr_t>(value)));
}

inline unsigned load() {
  return static_cast<unsigned>(
      reinterpret_cast<std::uintptr_t>(TlsGetValue(index())));
}

} // namespace tavrel::platform::mark_slot

#endif
