/*
 * Builds functions that call on to a superclass by copying a machine-code template into fresh
 * pages and appending a data block. The template's code runs from klipo_trampoline_begin up to
 * klipo_trampoline_data. Its reserved data area, which ends at klipo_trampoline_end, receives a
 * TrampolineData holding the lookup function, the superclass and the selector.
 */
#include "platform/substrate/Trampoline.h"

#include "platform/device/Events.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#if !defined(__x86_64__)
#error "CydiaSubstrate's trampoline is written for x86-64 only"
#endif

extern "C" {
extern const unsigned char klipo_trampoline_begin[];
extern const unsigned char klipo_trampoline_data[];
extern const unsigned char klipo_trampoline_end[];
}

namespace substrate {

namespace {

// The struct is copied byte for byte right after the code, so its size must stay at the three
// words the template reserves, as the static_assert below checks.
struct TrampolineData {
  IMP (*lookup)(const TrampolineData*);
  Class superclass;
  SEL selector;
};

// Called by the trampoline with its data block, on the caller's thread.
IMP lookupSuper(const TrampolineData* data) { return class_getMethodImplementation(data->superclass, data->selector); }

void logFailure(const char* what) {
  device::logLine(std::string("MS:Error: cannot make a trampoline: ") + what + ": " + std::strerror(errno));
}

}  // namespace

IMP makeSuperTrampoline(Class superclass, SEL selector) {
  const auto codeSize = static_cast<std::size_t>(klipo_trampoline_data - klipo_trampoline_begin);
  const auto totalSize = static_cast<std::size_t>(klipo_trampoline_end - klipo_trampoline_begin);
  static_assert(sizeof(TrampolineData) == 24, "the template reserves three words");
  const auto pageSize = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  // The size is rounded up to whole pages: with 4096-byte pages and a 150-byte template, size is
  // 4096.
  const std::size_t size = (totalSize + pageSize - 1) / pageSize * pageSize;

  // The pages are mapped writable only, and mprotect grants execution after the copy, so they are
  // never writable and executable at once.
  void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) {
    logFailure("mmap");
    return nullptr;
  }
  auto* bytes = static_cast<unsigned char*>(memory);
  std::memcpy(bytes, klipo_trampoline_begin, codeSize);
  const TrampolineData data{&lookupSuper, superclass, selector};
  std::memcpy(bytes + codeSize, &data, sizeof data);
  if (mprotect(memory, size, PROT_READ | PROT_EXEC) != 0) {
    logFailure("mprotect");
    // On failure the pages are unmapped, so only trampolines that were made successfully stay
    // mapped.
    munmap(memory, size);
    return nullptr;
  }
  return reinterpret_cast<IMP>(memory);
}

}  // namespace substrate
