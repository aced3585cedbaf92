/*
 * Loads the whole file, checks for a 64-bit ELF header, then scans the section headers for the
 * first dynamic section and collects the DT_NEEDED names from the string table that section links
 * to, stopping at DT_NULL. Reads go through a bounds-checked helper, so a short or missing file
 * gives an error or a shorter list.
 */
#include "tests/support/NeededLibraries.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <sstream>

namespace test_support {

namespace {

// A T at `offset` of `bytes`, or none when the file is too short for it.
template <class T>
std::optional<T> read(const std::string& bytes, std::uint64_t offset) {
  // Compared by subtraction so that offset plus size cannot overflow: a 10-byte buffer, offset 4
  // and an 8-byte T leave 6 < 8, so none.
  if (offset > bytes.size() || bytes.size() - offset < sizeof(T)) return std::nullopt;
  T value;
  std::memcpy(&value, bytes.data() + offset, sizeof(T));
  return value;
}

}  // namespace

std::optional<std::vector<std::string>> neededLibraries(const std::filesystem::path& file, std::string& error) {
  // A file that cannot be opened reads as empty and then fails the header check below.
  std::ifstream in(file, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string bytes = buffer.str();
  auto header = read<Elf64_Ehdr>(bytes, 0);
  if (!header || std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 || header->e_ident[EI_CLASS] != ELFCLASS64) {
    error = file.string() + ": not a 64-bit ELF file";
    return std::nullopt;
  }
  auto section = [&](std::uint64_t index) { return read<Elf64_Shdr>(bytes, header->e_shoff + index * sizeof(Elf64_Shdr)); };
  for (std::uint64_t i = 0; i < header->e_shnum; ++i) {
    auto dynamic = section(i);
    if (!dynamic || dynamic->sh_type != SHT_DYNAMIC) continue;
    auto strings = section(dynamic->sh_link);
    if (!strings) break;
    std::vector<std::string> needed;
    for (std::uint64_t at = dynamic->sh_offset; at < dynamic->sh_offset + dynamic->sh_size; at += sizeof(Elf64_Dyn)) {
      auto entry = read<Elf64_Dyn>(bytes, at);
      if (!entry || entry->d_tag == DT_NULL) break;
      if (entry->d_tag != DT_NEEDED) continue;
      std::uint64_t name = strings->sh_offset + entry->d_un.d_val;
      if (name >= bytes.size()) break;
      needed.emplace_back(bytes.c_str() + name);
    }
    return needed;
  }
  error = file.string() + ": no dynamic section";
  return std::nullopt;
}

}  // namespace test_support
