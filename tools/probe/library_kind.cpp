/*
 * Tells a plug-in file's word size from its header alone, without loading it, and turns a size
 * that differs from this program's into a sentence. word_size_of reads the first 64 bytes. An ELF
 * file gives its size in its class byte. A PE file is reached through the offset the MZ header
 * keeps at 0x3C, and its machine field decides.
 */
#include <cstdint>
#include <fstream>

#include "probe.h"

namespace probe {
namespace {

// Assembles count bytes, least significant first: bytes 0x4C 0x01 give 0x01, then 0x0100 | 0x4C =
// 0x014C.
std::uint32_t little_endian(const unsigned char *bytes, int count) {
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i)
    value = value << 8 | bytes[i];
  return value;
}

// 32 or 64 for a PE or ELF file of either word size, else 0.
int word_size_of(const std::string &path) {
  // Never open a FIFO or a device: the read could wait forever.
  std::error_code error;
  if (!std::filesystem::is_regular_file(file_path(path), error))
    return 0;
  std::ifstream file(file_path(path), std::ios::binary);
  unsigned char header[64] = {};
  // A file shorter than 64 bytes fails this read and counts as neither kind.
  if (!file.read(reinterpret_cast<char *>(header), sizeof header))
    return 0;
  if (header[0] == 0x7F && header[1] == 'E' && header[2] == 'L' &&
      header[3] == 'F')
    return header[4] == 1 ? 32 : header[4] == 2 ? 64 : 0;
  if (header[0] != 'M' || header[1] != 'Z')
    return 0;
  unsigned char pe[6] = {};
  file.seekg(little_endian(header + 0x3C, 4));
  if (!file.read(reinterpret_cast<char *>(pe), sizeof pe) || pe[0] != 'P' ||
      pe[1] != 'E' || pe[2] != 0 || pe[3] != 0)
    return 0;
  switch (little_endian(pe + 4, 2)) {
  case 0x014C: // i386
    return 32;
  case 0x8664: // x86-64
  case 0xAA64: // ARM64
    return 64;
  }
  return 0;
}

} // namespace

std::string word_size_mismatch(const std::string &path) {
  const int library = word_size_of(path);
  // The pointer width in bits: 8 * 8 = 64 on a 64-bit build.
  const int host = 8 * static_cast<int>(sizeof(void *));
  if (library == 0 || library == host)
    return "";
#if defined(_WIN32)
  const char *kind = "DLL";
#else
  const char *kind = "library";
#endif
  return "a " + std::to_string(library) + "-bit " + kind + "; this host is " +
         std::to_string(host) + "-bit";
}

} // namespace probe
