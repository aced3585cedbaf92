#pragma once
// A device root in a fresh temporary folder for the whole fuzzing process,
// removed when the process exits normally.
//
//   static fuzz::ScratchRoot root;   // device::setRoot(<new folder>)

#include "platform/device/DeviceRoot.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzz {

class ScratchRoot {
 public:
  ScratchRoot() {
    std::string pattern = (std::filesystem::temp_directory_path() / "klipo-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
      std::perror("klipo fuzz: mkdtemp");
      std::abort();
    }
    folder_ = pattern;
    device::setRoot(folder_);
  }
  ~ScratchRoot() {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  ScratchRoot(const ScratchRoot&) = delete;
  ScratchRoot& operator=(const ScratchRoot&) = delete;

 private:
  std::filesystem::path folder_;
};

}  // namespace fuzz
