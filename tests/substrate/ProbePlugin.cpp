// A hook library that only says it was loaded, naming the file it was loaded
// from, so that copies installed under several names tell themselves apart.

#include "platform/device/Events.h"

#include <dlfcn.h>

#include <filesystem>

namespace {

__attribute__((constructor)) void announce() {
  Dl_info info{};
  dladdr(reinterpret_cast<void*>(&announce), &info);
  device::emit("plugin", std::filesystem::path(info.dli_fname).filename().string());
}

}  // namespace
