#include "platform/assetslibrary/Album.h"

#include "platform/assetslibrary/UniqueFd.h"
#include "platform/device/DeviceRoot.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <utility>

namespace assetslibrary {

namespace {

namespace fs = std::filesystem;

// Pieces of 256 KiB copy a clip of tens of megabytes about a quarter faster
// than 64 KiB ones. copy_file_range was measured barely faster on ext4, and
// would bypass the album's write function.
constexpr std::size_t kChunkSize = 256 * 1024;
constexpr std::string_view kPrefix = "IMG_";
constexpr std::string_view kSuffix = ".MP4";

std::atomic<WriteFunction> albumWrite{&::write};

ImportError writeFailure(int error, const std::string& doing) {
  bool full = error == ENOSPC || error == EDQUOT;
  return {full ? ALAssetsLibraryWriteDiskSpaceError : ALAssetsLibraryWriteFailedError,
          doing + ": " + std::strerror(error)};
}

// The number of an asset's file name, "IMG_0042.MP4" -> 42.
std::optional<long> assetNumber(std::string_view name) {
  if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) return std::nullopt;
  std::string_view digits = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
  long number = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (digits.size() < 4 || ec != std::errc() || end != digits.data() + digits.size() || number <= 0) {
    return std::nullopt;
  }
  return number;
}

std::string assetName(long number) {
  char name[32];
  std::snprintf(name, sizeof name, "IMG_%04ld.MP4", number);
  return name;
}

std::vector<std::pair<long, std::string>> numberedAssets(const fs::path& folder) {
  std::vector<std::pair<long, std::string>> assets;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    std::string name = entry.path().filename().string();
    if (auto number = assetNumber(name)) assets.emplace_back(*number, std::move(name));
  }
  std::sort(assets.begin(), assets.end());
  return assets;
}

// The hidden file a copy is made in; removed unless it was linked into the album.
class TemporaryFile {
 public:
  explicit TemporaryFile(const fs::path& folder) : path_((folder / ".import-XXXXXX").string()) {
    fd_ = UniqueFd(::mkostemp(path_.data(), O_CLOEXEC));
    if (!fd_) {
      error_ = errno;
      path_.clear();
    }
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }

  [[nodiscard]] const std::string& path() const { return path_; }
  [[nodiscard]] int error() const { return error_; }  // why it could not be made
  UniqueFd& fd() { return fd_; }

 private:
  std::string path_;
  UniqueFd fd_;
  int error_ = 0;
};

std::optional<ImportError> writeAll(int fd, const char* bytes, std::size_t count) {
  WriteFunction write = albumWrite.load();
  while (count > 0) {
    ssize_t n = write(fd, bytes, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      return writeFailure(errno, "copying the clip into the album");
    }
    bytes += n;
    count -= static_cast<std::size_t>(n);
  }
  return std::nullopt;
}

std::optional<ImportError> copy(int from, int to) {
  std::vector<char> chunk(kChunkSize);
  off_t offset = 0;
  for (;;) {
    ssize_t n = ::pread(from, chunk.data(), chunk.size(), offset);
    if (n == 0) return std::nullopt;
    if (n < 0) {
      if (errno == EINTR) continue;
      return ImportError{ALAssetsLibraryWriteInvalidDataError, std::string("the clip cannot be read: ") + std::strerror(errno)};
    }
    if (auto failure = writeAll(to, chunk.data(), static_cast<std::size_t>(n))) return failure;
    offset += n;
  }
}

}  // namespace

WriteFunction setAlbumWriteFunction(WriteFunction write) { return albumWrite.exchange(write ? write : &::write); }

std::variant<std::string, ImportError> addToAlbum(int sourceFd) {
  fs::path folder = device::resolve(kAlbumFolder);
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return writeFailure(ec.value(), "making the album folder");

  TemporaryFile copyFile(folder);
  if (copyFile.path().empty()) return writeFailure(copyFile.error(), "making a file in the album");
  if (auto failure = copy(sourceFd, copyFile.fd().get())) return *failure;
  if (::fchmod(copyFile.fd().get(), 0644) != 0) return writeFailure(errno, "setting the asset's mode");
  if (::fsync(copyFile.fd().get()) != 0) return writeFailure(errno, "flushing the asset");
  if (int error = copyFile.fd().close()) return writeFailure(error, "closing the asset");

  auto taken = numberedAssets(folder);
  for (long number = taken.empty() ? 1 : taken.back().first + 1;; ++number) {
    std::string name = assetName(number);
    if (::link(copyFile.path().c_str(), (folder / name).c_str()) == 0) {
      return std::string(kAlbumFolder) + "/" + name;
    }
    if (errno != EEXIST) return writeFailure(errno, "naming the asset");
  }
}

std::vector<std::string> albumAssets() {
  std::vector<std::string> paths;
  for (auto& [number, name] : numberedAssets(device::resolve(kAlbumFolder))) {
    paths.push_back(std::string(kAlbumFolder) + "/" + name);
  }
  return paths;
}

}  // namespace assetslibrary
