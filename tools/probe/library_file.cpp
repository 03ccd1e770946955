#include <fstream>
#include <iterator>

#include "library_file.h"
#include "probe.h"

namespace probe {

std::string regular_file_bytes(const std::string &path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(file_path(path), error))
    return "";
  std::ifstream in(file_path(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in),
                     std::istreambuf_iterator<char>());
}

namespace {

// 32 or 64 for a PE or ELF file of either word size, else 0.
int word_size_of(const std::string &path) {
  const std::string file = regular_file_bytes(path);
  if (file.compare(0, 4,
                   "\x7f"
                   "ELF") == 0 &&
      file.size() > 4)
    return file[4] == 1 ? 32 : file[4] == 2 ? 64 : 0;
  std::uint32_t pe = 0;
  std::uint16_t machine = 0;
  // The machine field is read first, so that the signature before it lies
  // inside the file.
  if (file.compare(0, 2, "MZ") != 0 || !read_at(file, 0x3C, pe) ||
      !read_at(file, std::uint64_t{pe} + 4, machine) ||
      file.compare(pe, 4, std::string("PE\0\0", 4)) != 0)
    return 0;
  switch (machine) {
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
