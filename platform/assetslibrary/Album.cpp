/*
 * Stores imported videos as numbered files in numbered folders under the DCIM folder. Each import
 * copies the source into an unnamed staged file through a write function that a test can replace,
 * sets its mode, flushes it, and then links it at the first free place after the highest-numbered
 * asset of the highest-numbered folder. Names are parsed strictly, so only exact IMG_NNNN.MP4
 * files inside NNNAPPLE folders count. albumAssets lists the album with that same parsing.
 */
#include "platform/assetslibrary/Album.h"

#include "platform/device/DeviceRoot.h"
#include "platform/device/Files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <utility>

namespace assetslibrary {

namespace {

namespace fs = std::filesystem;

constexpr int kFirstFolder = 100;
constexpr int kLastFolder = 999;
constexpr int kLastNumber = 9999;

// The pointer is atomic so that copies on several import threads can read it while a test swaps
// it.
std::atomic<WriteFunction> albumWrite{&::write};

ImportError writeFailure(int error, const std::string& doing) {
  // ENOSPC and EDQUOT both count as a full disk, and every other errno becomes a plain write
  // failure.
  bool full = error == ENOSPC || error == EDQUOT;
  return {full ? ALAssetsLibraryWriteDiskSpaceError : ALAssetsLibraryWriteFailedError,
          doing + ": " + std::strerror(error)};
}

// The number that a name of exactly `prefix`, `digits` decimal digits and
// `suffix` carries; none for any other name. At most four digits are read,
// so no name can make a number out of range.
std::optional<int> numberIn(std::string_view name, std::string_view prefix, std::size_t digits,
                            std::string_view suffix) {
  // The exact-length check turns down names such as "IMG_42.MP4" or "IMG_00042.MP4" before any
  // digit is read.
  if (name.size() != prefix.size() + digits + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix)) {
    return std::nullopt;
  }
  int number = 0;
  for (char c : name.substr(prefix.size(), digits)) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
  }
  return number;
}

// "IMG_0042.MP4" -> 42.
std::optional<int> assetNumber(std::string_view name) {
  auto number = numberIn(name, "IMG_", 4, ".MP4");
  // IMG_0000.MP4 parses as 0 and is ignored, because numbering starts at 1.
  return number && *number >= 1 ? number : std::nullopt;
}

// "101APPLE" -> 101.
std::optional<int> folderNumber(std::string_view name) {
  auto number = numberIn(name, "", 3, "APPLE");
  // Folders 000APPLE to 099APPLE parse but are ignored, because they fall below kFirstFolder.
  return number && *number >= kFirstFolder ? number : std::nullopt;
}

std::string folderName(int folder) { return std::to_string(folder) + "APPLE"; }

std::string assetName(int number) {
  char name[16];
  // %04d pads the number to four digits, so 42 becomes IMG_0042.MP4.
  std::snprintf(name, sizeof name, "IMG_%04d.MP4", number);
  return name;
}

// The numbers that names of one form in `folder` carry, in order.
template <typename NumberOf>
std::vector<std::pair<int, std::string>> numbered(const fs::path& folder, NumberOf numberOf) {
  std::vector<std::pair<int, std::string>> found;
  std::error_code ec;
  // A missing or unreadable folder sets ec and gives an empty list instead of throwing.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (auto number = numberOf(name)) found.emplace_back(*number, std::move(name));
  }
  // Pairs sort by number first, so back() holds the highest number.
  std::sort(found.begin(), found.end());
  return found;
}

// Where an asset may go: a folder and a number in it.
struct Place {
  int folder;
  int number;

  [[nodiscard]] std::string devicePath() const {
    return std::string(kDcimFolder) + "/" + folderName(folder) + "/" + assetName(number);
  }
  void advance() {
    // Past 9999 the place moves to number 1 of the next folder, so (101, 9999) advances to (102,
    // 1).
    if (++number > kLastNumber) {
      ++folder;
      number = 1;
    }
  }
};

// After the last asset of the last folder.
Place nextPlace(const fs::path& dcim) {
  auto folders = numbered(dcim, folderNumber);
  // An empty DCIM folder starts the album at 100APPLE/IMG_0001.MP4.
  if (folders.empty()) return {kFirstFolder, 1};
  int folder = folders.back().first;
  auto assets = numbered(dcim / folderName(folder), assetNumber);
  // An empty last folder gives number 0, which advances to 1, and a last asset IMG_0042.MP4 in
  // 101APPLE gives (101, 43).
  Place place{folder, assets.empty() ? 0 : assets.back().first};
  place.advance();
  return place;
}

// In pieces through the album's write function. copy_file_range was
// measured barely faster on ext4, and would bypass that function.
std::optional<ImportError> copy(int from, int to) {
  std::vector<std::uint8_t> chunk(device::kWritePiece);
  off_t offset = 0;
  for (;;) {
    // pread reads at an explicit offset and leaves the descriptor's shared file position alone.
    ssize_t n = ::pread(from, chunk.data(), chunk.size(), offset);
    // Reaching end of file ends the copy successfully.
    if (n == 0) return std::nullopt;
    if (n < 0) {
      if (errno == EINTR) continue;
      return ImportError{ALAssetsLibraryWriteInvalidDataError, std::string("the clip cannot be read: ") + std::strerror(errno)};
    }
    if (int error = device::writeAll(to, {chunk.data(), static_cast<std::size_t>(n)}, albumWrite.load())) {
      return writeFailure(error, "copying the clip into the album");
    }
    offset += n;
  }
}

}  // namespace

WriteFunction setAlbumWriteFunction(WriteFunction write) { return albumWrite.exchange(write ? write : &::write); }

std::variant<device::StagedFile, ImportError> stageAsset(int sourceFd) {
  fs::path dcim = device::resolve(kDcimFolder);
  std::error_code ec;
  fs::create_directories(dcim, ec);
  if (ec) return writeFailure(ec.value(), "making the album folder");

  int error = 0;
  device::StagedFile copyFile = device::StagedFile::create(dcim, error);
  if (!copyFile) return writeFailure(error, "making a file in the album");
  if (auto failure = copy(sourceFd, copyFile.fd())) return *failure;
  // The mode, 0644, which lets everyone read the file, is set while the file still has no name.
  if (::fchmod(copyFile.fd(), 0644) != 0) return writeFailure(errno, "setting the asset's mode");
  return copyFile;
}

std::variant<std::string, ImportError> addToAlbum(device::StagedFile staged) {
  // Flushing before the link means a name can appear only on a complete copy.
  if (::fsync(staged.fd()) != 0) return writeFailure(errno, "flushing the asset");
  fs::path dcim = device::resolve(kDcimFolder);
  // The loop scans upward from the next place, and every EEXIST, from an import that named its
  // file first, moves on one number; going past 999APPLE ends in "the album is full".
  for (Place place = nextPlace(dcim); place.folder <= kLastFolder; place.advance()) {
    fs::path folder = dcim / folderName(place.folder);
    // EEXIST is accepted here because the folder may already exist or may just have been made by a
    // concurrent import.
    if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) return writeFailure(errno, "making the album folder");
    int error = staged.link(folder / assetName(place.number));
    if (error == 0) {
      // The folder is synced so that the new name lasts as well as the data.
      device::syncFolder(folder);
      return place.devicePath();
    }
    if (error != EEXIST) return writeFailure(error, "naming the asset");
  }
  return ImportError{ALAssetsLibraryWriteFailedError, "the album is full"};
}

std::variant<std::string, ImportError> addToAlbum(int sourceFd) {
  auto staged = stageAsset(sourceFd);
  if (auto* failure = std::get_if<ImportError>(&staged)) return *failure;
  return addToAlbum(std::move(std::get<device::StagedFile>(staged)));
}

std::vector<std::string> albumAssets() {
  std::vector<std::string> paths;
  fs::path dcim = device::resolve(kDcimFolder);
  // Folders and then assets come out in sorted number order, so the paths are listed in album
  // order.
  for (auto& [folder, folderText] : numbered(dcim, folderNumber)) {
    for (auto& [number, name] : numbered(dcim / folderText, assetNumber)) {
      paths.push_back(Place{folder, number}.devicePath());
    }
  }
  return paths;
}

}  // namespace assetslibrary
