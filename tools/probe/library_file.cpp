// Plug-in files read as bytes, for the checks that look inside one without
// loading it: its word size, the libraries it imports, and its calls to
// itself through the dynamic linker.
//
// The files may be anything a folder holds, hostile ones included, so the
// reading is bounded by the file: the headers first, and nothing more of a
// file that is not a library of this system (ELF on Linux, PE on Windows);
// no file is read whole, and in all no check reads more of a file than its
// size, however its tables point into it.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <set>

#if !defined(_WIN32)
#include <elf.h>
#endif

#include "plugin_record.h"
#include "probe.h"

namespace probe {
namespace {

// One file, read in pieces. Only a regular file opens: a FIFO or a device
// could keep a read waiting forever. All reads together never exceed the
// file's size and a little for the headers: a read past that fails.
class LibraryFile {
public:
  explicit LibraryFile(const std::string &path) {
    std::error_code error;
    const auto status = std::filesystem::status(file_path(path), error);
    if (error || !std::filesystem::is_regular_file(status))
      return;
    size_ = std::filesystem::file_size(file_path(path), error);
    left_ = size_ + kHeaderAllowance;
    if (!error)
      in_.open(file_path(path), std::ios::binary);
  }

  bool is_open() const { return in_.is_open(); }
  std::uint64_t size() const { return size_; }

  // Reads count bytes at offset; false when they do not lie in the file or
  // the reading would go past the bound.
  bool read(std::uint64_t offset, void *out, std::uint64_t count) {
    if (!in_ || offset > size_ || size_ - offset < count || count > left_)
      return false;
    left_ -= count;
    in_.seekg(static_cast<std::streamoff>(offset));
    in_.read(static_cast<char *>(out), static_cast<std::streamsize>(count));
    return static_cast<std::uint64_t>(in_.gcount()) == count;
  }

  // Reads the little-endian value at offset (the probe runs on little-endian
  // machines only).
  template <typename T> bool read(std::uint64_t offset, T &value) {
    return read(offset, &value, sizeof value);
  }

  // The count bytes at offset; empty when they do not lie in the file.
  std::string bytes(std::uint64_t offset, std::uint64_t count) {
    std::string text;
    if (offset > size_ || size_ - offset < count || count > left_)
      return text;
    text.resize(count);
    if (!read(offset, text.data(), count))
      text.clear();
    return text;
  }

  // The NUL-terminated text at offset, of at most 4,096 bytes; empty when
  // there is none.
  std::string text(std::uint64_t offset) {
    std::string text = bytes(
        offset, std::min<std::uint64_t>(4096, size_ - std::min(size_, offset)));
    const std::size_t end = text.find('\0');
    return end == std::string::npos ? std::string() : text.substr(0, end);
  }

private:
  static constexpr std::uint64_t kHeaderAllowance = 64 * 1024;
  std::ifstream in_;
  std::uint64_t size_ = 0;
  std::uint64_t left_ = 0;
};

#if defined(_WIN32)

// What a PE file's headers give.
struct PeFile {
  std::uint32_t headers = 0; // the offset of "PE\0\0"
  std::uint16_t machine = 0;
  std::uint16_t section_count = 0;
  std::uint64_t sections = 0; // the offset of the section table
  std::uint32_t import_rva = 0;
};

// Reads the headers of a PE file; false for anything else.
bool read_pe(LibraryFile &file, PeFile &pe) {
  char magic[2], signature[4];
  std::uint16_t optional_size = 0, optional_magic = 0;
  if (!file.read(0, magic) || std::memcmp(magic, "MZ", 2) != 0 ||
      !file.read(0x3C, pe.headers) || !file.read(pe.headers, signature) ||
      std::memcmp(signature, "PE\0\0", 4) != 0 ||
      !file.read(pe.headers + 4, pe.machine) ||
      !file.read(pe.headers + 6, pe.section_count) ||
      !file.read(pe.headers + 20, optional_size) ||
      !file.read(pe.headers + 24, optional_magic))
    return false;
  pe.sections = std::uint64_t{pe.headers} + 24 + optional_size;
  // The import table's entry in the data directory, by the optional
  // header's kind (PE32 or PE32+).
  const std::uint64_t directory =
      pe.headers + 24 + (optional_magic == 0x20B ? 112 : 96);
  if (directory + 16 <= pe.sections)
    file.read(directory + 8, pe.import_rva);
  return true;
}

// The file offset at which a virtual address lies; 0 when in no section.
std::uint64_t pe_offset(LibraryFile &file, const PeFile &pe,
                        std::uint32_t rva) {
  for (std::uint16_t i = 0; i < pe.section_count; ++i) {
    std::uint32_t size = 0, address = 0, raw = 0;
    const std::uint64_t header = pe.sections + i * 40ull;
    if (!file.read(header + 8, size) || !file.read(header + 12, address) ||
        !file.read(header + 20, raw))
      return 0;
    if (rva >= address && rva - address < size)
      return std::uint64_t{raw} + (rva - address);
  }
  return 0;
}

int word_size_of(LibraryFile &file) {
  PeFile pe;
  if (!read_pe(file, pe))
    return 0;
  switch (pe.machine) {
  case 0x014C: // i386
    return 32;
  case 0x8664: // x86-64
  case 0xAA64: // ARM64
    return 64;
  }
  return 0;
}

std::vector<std::string> imports_of(LibraryFile &file) {
  std::vector<std::string> names;
  PeFile pe;
  if (!read_pe(file, pe) || pe.import_rva == 0)
    return names;
  // Descriptors of 20 bytes each, ended by an empty one; never more than
  // the file could hold.
  const std::uint64_t table = pe_offset(file, pe, pe.import_rva);
  for (std::uint64_t at = table; table != 0 && at + 20 <= file.size();
       at += 20) {
    std::uint32_t name_rva = 0;
    if (!file.read(at + 12, name_rva) || name_rva == 0)
      break;
    if (std::uint64_t name = pe_offset(file, pe, name_rva))
      names.push_back(file.text(name));
  }
  return names;
}

#else

// What a 64-bit little-endian ELF file's headers give (x86-64 and AArch64
// are the systems Tavrel is built for); the word size alone for others.
struct ElfFile {
  int word_size = 0;
  std::vector<Elf64_Shdr> sections;
};

bool read_elf(LibraryFile &file, ElfFile &elf) {
  unsigned char ident[EI_NIDENT];
  Elf64_Ehdr header;
  if (!file.read(0, ident) || std::memcmp(ident, ELFMAG, SELFMAG) != 0)
    return false;
  elf.word_size = ident[EI_CLASS] == ELFCLASS32   ? 32
                  : ident[EI_CLASS] == ELFCLASS64 ? 64
                                                  : 0;
  if (elf.word_size != 64 || ident[EI_DATA] != ELFDATA2LSB ||
      !file.read(0, header) || header.e_shentsize != sizeof(Elf64_Shdr) ||
      header.e_shoff > file.size() ||
      (file.size() - header.e_shoff) / sizeof(Elf64_Shdr) < header.e_shnum)
    return true;
  elf.sections.resize(header.e_shnum);
  if (!file.read(header.e_shoff, elf.sections.data(),
                 header.e_shnum * sizeof(Elf64_Shdr)))
    elf.sections.clear();
  return true;
}

int word_size_of(LibraryFile &file) {
  ElfFile elf;
  return read_elf(file, elf) ? elf.word_size : 0;
}

// A section's contents, within the file; empty otherwise.
std::string section_bytes(LibraryFile &file, const Elf64_Shdr &section) {
  return section.sh_type == SHT_NOBITS
             ? std::string()
             : file.bytes(section.sh_offset, section.sh_size);
}

// The NUL-terminated name at offset in a string table's contents.
const char *name_at(const std::string &names, std::uint64_t offset) {
  if (offset >= names.size() ||
      names.find('\0', static_cast<std::size_t>(offset)) == std::string::npos)
    return nullptr;
  return names.c_str() + offset;
}

std::vector<std::string> imports_of(LibraryFile &file) {
  std::vector<std::string> names;
  ElfFile elf;
  if (!read_elf(file, elf))
    return names;
  for (const Elf64_Shdr &dynamic : elf.sections) {
    if (dynamic.sh_type != SHT_DYNAMIC ||
        dynamic.sh_link >= elf.sections.size())
      continue;
    const std::string entries = section_bytes(file, dynamic);
    const std::string strings =
        section_bytes(file, elf.sections[dynamic.sh_link]);
    for (std::size_t at = 0; at + sizeof(Elf64_Dyn) <= entries.size();
         at += sizeof(Elf64_Dyn)) {
      Elf64_Dyn entry;
      std::memcpy(&entry, entries.data() + at, sizeof entry);
      if (entry.d_tag == DT_NULL)
        break;
      if (entry.d_tag == DT_NEEDED)
        if (const char *name = name_at(strings, entry.d_un.d_val))
          names.push_back(name);
    }
    break;
  }
  return names;
}

#endif

} // namespace

std::string word_size_mismatch(const std::string &path) {
  LibraryFile file(path);
  const int library = word_size_of(file);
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

std::vector<std::string> imported_libraries(const std::string &path) {
  LibraryFile file(path);
  return imports_of(file);
}

// Entry points a plug-in calls through the dynamic linker although it defines
// them itself. In a host that links Tavrel, or loads it with RTLD_GLOBAL,
// such a call binds to Tavrel's export of the same name, which routes it by
// address instead of running the plug-in's own function. ELF only: a PE
// module's calls to its own functions never go through its imports.
std::vector<std::string> self_call_problems(const std::string &path) {
  std::vector<std::string> problems;
#if !defined(_WIN32)
  LibraryFile file(path);
  ElfFile elf;
  if (!read_elf(file, elf))
    return problems;
  std::set<std::string> entry_points, found;
#define TAVREL_ENTRY_POINT_NAME(name) entry_points.insert(#name);
  TAVREL_ENTRY_POINTS(TAVREL_ENTRY_POINT_NAME)
#undef TAVREL_ENTRY_POINT_NAME
  // However many sections claim the same entries, the file's bound keeps
  // the reading within its size: the rest read as empty.
  std::uint64_t symbols_section = elf.sections.size();
  std::string symbols, names;
  for (const Elf64_Shdr &relocations : elf.sections) {
    if (relocations.sh_type != SHT_RELA ||
        relocations.sh_link >= elf.sections.size() ||
        elf.sections[relocations.sh_link].sh_type != SHT_DYNSYM ||
        elf.sections[relocations.sh_link].sh_link >= elf.sections.size())
      continue;
    if (relocations.sh_link != symbols_section) {
      symbols_section = relocations.sh_link;
      const Elf64_Shdr &table = elf.sections[symbols_section];
      symbols = section_bytes(file, table);
      names = section_bytes(file, elf.sections[table.sh_link]);
    }
    const std::string entries = section_bytes(file, relocations);
    for (std::size_t at = 0; at + sizeof(Elf64_Rela) <= entries.size();
         at += sizeof(Elf64_Rela)) {
      Elf64_Rela relocation;
      std::memcpy(&relocation, entries.data() + at, sizeof relocation);
      // A pointer or a call slot the dynamic linker fills with the address
      // of a symbol the file defines itself, found by name.
      const auto type = ELF64_R_TYPE(relocation.r_info);
      const std::uint64_t symbol_at =
          ELF64_R_SYM(relocation.r_info) * sizeof(Elf64_Sym);
      if ((type != R_X86_64_GLOB_DAT && type != R_X86_64_JUMP_SLOT &&
           type != R_AARCH64_GLOB_DAT && type != R_AARCH64_JUMP_SLOT) ||
          symbol_at + sizeof(Elf64_Sym) > symbols.size())
        continue;
      Elf64_Sym symbol;
      std::memcpy(&symbol, symbols.data() + symbol_at, sizeof symbol);
      const char *name = name_at(names, symbol.st_name);
      if (symbol.st_shndx != SHN_UNDEF && name && entry_points.count(name))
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
  (void)path; // no ELF plug-ins on this system
#endif
  return problems;
}

} // namespace probe
