// Entry points a plug-in calls through the dynamic linker although it defines
// them itself. In a host that links Tavrel, or loads it with RTLD_GLOBAL,
// such a call binds to Tavrel's export of the same name, which routes it by
// address instead of running the plug-in's own function. ELF only: a PE
// module's calls to its own functions never go through its imports.
#include <cstdint>
#include <set>

#include "library_file.h"
#include "plugin_record.h"
#include "probe.h"

namespace probe {
namespace {

// The ELF64 structures, as the format defines them (little-endian x86-64 and
// AArch64 are the systems Tavrel is built for).
struct SectionHeader {
  std::uint32_t name, type;
  std::uint64_t flags, address, offset, size;
  std::uint32_t link, info;
  std::uint64_t alignment, entry_size;
};
struct Symbol {
  std::uint32_t name;
  unsigned char info, other;
  std::uint16_t section;
  std::uint64_t value, size;
};
struct Relocation {
  std::uint64_t offset, info;
  std::int64_t addend;
};
constexpr std::uint32_t kRelocationsWithAddends = 4; // SHT_RELA
constexpr std::uint32_t kDynamicSymbols = 11;        // SHT_DYNSYM

// GLOB_DAT and JUMP_SLOT: a pointer or a call slot the dynamic linker fills
// with a symbol's address, found by name.
bool binds_by_name(std::uint32_t type) {
  return type == 6 || type == 7           // x86-64
         || type == 1025 || type == 1026; // AArch64
}

} // namespace

std::vector<std::string> self_calls_through_linker(const std::string &path) {
  const std::string file = regular_file_bytes(path);
  // A 64-bit little-endian ELF file.
  if (file.size() < 64 ||
      file.compare(0, 4,
                   "\x7f"
                   "ELF") != 0 ||
      file[4] != 2 || file[5] != 1)
    return {};
  std::uint64_t table = 0;
  std::uint16_t count = 0;
  read_at(file, 0x28, table);
  read_at(file, 0x3C, count);
  std::vector<SectionHeader> sections(count);
  for (std::uint16_t i = 0; i < count; ++i)
    if (!read_at(file, table + i * sizeof(SectionHeader), sections[i]))
      return {};

  std::set<std::string> entry_points;
#define TAVREL_ENTRY_POINT_NAME(name) entry_points.insert(#name);
  TAVREL_ENTRY_POINTS(TAVREL_ENTRY_POINT_NAME)
#undef TAVREL_ENTRY_POINT_NAME

  std::set<std::string> found;
  for (const SectionHeader &relocations : sections) {
    if (relocations.type != kRelocationsWithAddends ||
        relocations.link >= count ||
        sections[relocations.link].type != kDynamicSymbols)
      continue;
    const SectionHeader &symbols = sections[relocations.link];
    if (symbols.link >= count)
      continue;
    const SectionHeader &names = sections[symbols.link];
    for (std::uint64_t at = 0; at + sizeof(Relocation) <= relocations.size;
         at += sizeof(Relocation)) {
      Relocation relocation;
      Symbol symbol;
      if (!read_at(file, relocations.offset + at, relocation) ||
          !binds_by_name(relocation.info & 0xFFFFFFFF) ||
          !read_at(file,
                   symbols.offset + (relocation.info >> 32) * sizeof symbol,
                   symbol) ||
          symbol.section == 0 || symbol.name >= names.size)
        continue; // defined elsewhere: an import, as it should be
      const char *name = file.c_str() + names.offset + symbol.name;
      if (names.offset + symbol.name < file.size() && entry_points.count(name))
        found.insert(name);
    }
  }
  return {found.begin(), found.end()};
}

std::string self_call_problem(const std::string &entry_point) {
  return "calls its own " + entry_point +
         " through the dynamic linker: in a host that links Tavrel (or loads "
         "it with RTLD_GLOBAL) the call reaches Tavrel's " +
         entry_point +
         ", which routes it by address, not the plug-in's own; link with "
         "-Wl,-Bsymbolic, or give the entry points protected visibility";
}

} // namespace probe
