// Plug-in files read as bytes, for the checks that look inside one without
// loading it: its word size, and its calls to itself through the dynamic
// linker.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

#if __has_include(<elf.h>)
#include <elf.h>
#endif

#include "plugin_record.h"
#include "probe.h"

namespace probe {
namespace {

// The file's bytes, read whole; empty for anything but a regular file: a FIFO
// or a device could keep the read waiting forever.
std::string regular_file_bytes(const std::string &path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(file_path(path), error))
    return "";
  std::ifstream in(file_path(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in),
                     std::istreambuf_iterator<char>());
}

// Copies the little-endian value at offset of bytes into value (the probe
// runs on little-endian machines only); false when it lies past the end.
template <typename T>
bool read_at(const std::string &bytes, std::uint64_t offset, T &value) {
  if (offset > bytes.size() || bytes.size() - offset < sizeof value)
    return false;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return true;
}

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

// Entry points a plug-in calls through the dynamic linker although it defines
// them itself. In a host that links Tavrel, or loads it with RTLD_GLOBAL,
// such a call binds to Tavrel's export of the same name, which routes it by
// address instead of running the plug-in's own function. ELF only: a PE
// module's calls to its own functions never go through its imports.
std::vector<std::string> self_call_problems(const std::string &path) {
  std::vector<std::string> problems;
#if __has_include(<elf.h>)
  // A 64-bit little-endian ELF file: x86-64 and AArch64 are the systems
  // Tavrel is built for.
  const std::string file = regular_file_bytes(path);
  Elf64_Ehdr header;
  if (!read_at(file, 0, header) ||
      std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
      header.e_ident[EI_CLASS] != ELFCLASS64 ||
      header.e_ident[EI_DATA] != ELFDATA2LSB)
    return problems;
  std::vector<Elf64_Shdr> sections(header.e_shnum);
  for (std::size_t i = 0; i < sections.size(); ++i)
    if (!read_at(file, header.e_shoff + i * sizeof(Elf64_Shdr), sections[i]))
      return problems;

  std::set<std::string> entry_points, found;
#define TAVREL_ENTRY_POINT_NAME(name) entry_points.insert(#name);
  TAVREL_ENTRY_POINTS(TAVREL_ENTRY_POINT_NAME)
#undef TAVREL_ENTRY_POINT_NAME
  for (const Elf64_Shdr &relocations : sections) {
    if (relocations.sh_type != SHT_RELA ||
        relocations.sh_link >= sections.size() ||
        sections[relocations.sh_link].sh_type != SHT_DYNSYM ||
        sections[relocations.sh_link].sh_link >= sections.size())
      continue;
    const Elf64_Shdr &symbols = sections[relocations.sh_link];
    const Elf64_Shdr &names = sections[symbols.sh_link];
    for (std::uint64_t at = 0; at + sizeof(Elf64_Rela) <= relocations.sh_size;
         at += sizeof(Elf64_Rela)) {
      Elf64_Rela relocation;
      Elf64_Sym symbol;
      if (!read_at(file, relocations.sh_offset + at, relocation))
        break;
      // A pointer or a call slot the dynamic linker fills with the address
      // of a symbol the file defines itself, found by name.
      const auto type = ELF64_R_TYPE(relocation.r_info);
      if ((type != R_X86_64_GLOB_DAT && type != R_X86_64_JUMP_SLOT &&
           type != R_AARCH64_GLOB_DAT && type != R_AARCH64_JUMP_SLOT) ||
          !read_at(file,
                   symbols.sh_offset +
                       ELF64_R_SYM(relocation.r_info) * sizeof symbol,
                   symbol) ||
          symbol.st_shndx == SHN_UNDEF || symbol.st_name >= names.sh_size ||
          names.sh_offset + symbol.st_name >= file.size())
        continue;
      const char *name = file.c_str() + names.sh_offset + symbol.st_name;
      if (entry_points.count(name))
        found.insert(name);
    }
  }
  for (const std::string &name : found)
    problems.push_back(
        "calls its own " + name +
        " through the dynamic linker: in a host that links Tavrel (or loads "
        "it with RTLD_GLOBAL) the call reaches Tavrel's " +
        name +
        ", which routes it by address, not the plug-in's own; link with "
        "-Wl,-Bsymbolic, or give the entry points protected visibility");
#else
  (void)path; // no ELF files on this system
#endif
  return problems;
}

} // namespace probe
