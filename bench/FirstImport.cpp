// The first import's extra cost: a process imports the sample clip into the
// album of a fresh device root twice, timing each from making the photo
// library object to the import's completion. The first also loads the video
// probe's module (libavformat and its libraries); the second finds it loaded.
//
//   klipo_bench_first_import DIR     prints "first: MS second: MS"
#include "platform/assetslibrary/ALAssetsLibrary.h"
#include "platform/device/DeviceRoot.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSURL.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>

namespace {

double timedImport(const char* devicePath) {
  auto start = std::chrono::steady_clock::now();
  auto library = objc::make<ALAssetsLibrary>();
  std::promise<bool> imported;
  library->writeVideoAtPathToSavedPhotosAlbum(NSURL::fileURLWithPath(NSString::from(devicePath).get()).get(),
                                              [&imported](NSURL* asset, NSError*) { imported.set_value(asset); });
  if (!imported.get_future().get()) {
    std::fprintf(stderr, "klipo_bench_first_import: the import failed\n");
    std::exit(1);
  }
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: klipo_bench_first_import DIR\n");
    return 2;
  }
  device::setRoot(argv[1]);
  const char* clip = "/var/mobile/Documents/bench-clip.mp4";
  std::filesystem::create_directories(device::resolve("/var/mobile/Documents"));
  std::filesystem::copy_file(KLIPO_SAMPLE_CLIP, device::resolve(clip), std::filesystem::copy_options::overwrite_existing);
  double first = timedImport(clip);
  double second = timedImport(clip);
  std::printf("first: %.2f second: %.2f\n", first, second);
  return 0;
}
