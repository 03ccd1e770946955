// Reading a plug-in file as bytes, for the checks that look inside one
// without loading it (word size, ELF relocations).
#ifndef TAVREL_PROBE_LIBRARY_FILE_H
#define TAVREL_PROBE_LIBRARY_FILE_H

#include <cstdint>
#include <cstring>
#include <string>

namespace probe {

// The file's bytes, read whole; empty for anything but a regular file: a FIFO
// or a device could keep the read waiting forever.
std::string regular_file_bytes(const std::string &path);

// Copies the little-endian value at offset of bytes into value (the probe
// runs on little-endian machines only); false when it lies past the end.
template <typename T>
bool read_at(const std::string &bytes, std::uint64_t offset, T &value) {
  if (offset > bytes.size() || bytes.size() - offset < sizeof value)
    return false;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return true;
}

} // namespace probe

#endif
