/*
 * Tests the photo library's video import against a simulated device filesystem.
 * writeVideoAtPathToSavedPhotosAlbum: copies the clip at a URL into a numbered asset under the
 * DCIM folder. It then answers its completion off the main thread, with either an assets-library
 * URL or an error in the library's error domain. The Answers helper gathers completions from any
 * thread. Tests write the source clip, start imports, wait for the answers, then check the album's
 * files, their hashes and the environment's "asset" events. Other tests swap the album's write
 * function to simulate failing disks, kill an import mid-copy, and point the video probe loader at
 * modules that cannot serve.
 */
#include "platform/assetslibrary/ALAssetsLibrary.h"

#include "platform/assetslibrary/Album.h"
#include "platform/assetslibrary/ImportThreads.h"
#include "platform/assetslibrary/VideoProbeLoader.h"
#include "platform/device/DeviceRoot.h"
#include "platform/device/Events.h"
#include "platform/device/MainThread.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSURL.h"
#include "platform/objc/Send.h"
#include "tests/support/Clips.h"
#include "tests/support/DeviceEnvironment.h"
#include "tests/support/FileSizeKill.h"
#include "tests/support/NamedCase.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace objc::literals;
using test_support::paddedClip;
using test_support::readFile;
using test_support::sampleClip;

// A device path; device::resolve maps device paths into the test environment's root.
constexpr const char* kClipPath = "/var/mobile/Documents/tempVideo.mp4";

// Returns the hash in hex, a slash, then the byte count in decimal (a six-byte input ends in
// "/6"), so sorted lists can compare album contents regardless of file names.
std::string hashOf(const std::string& bytes) {
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (unsigned char byte : bytes) hash = (hash ^ byte) * 1099511628211ull;
  std::ostringstream text;
  text << std::hex << hash << "/" << std::dec << bytes.size();
  return text.str();
}

// Creates any missing parent folders, then overwrites the file in place.
void writeDeviceFile(const std::string& devicePath, const std::string& bytes) {
  fs::path path = device::resolve(devicePath);
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// As NSData's atomic write does it: a new file, renamed over the old name.
void replaceDeviceFile(const std::string& devicePath, const std::string& bytes) {
  fs::path path = device::resolve(devicePath);
  // Renaming a finished sibling over the name gives it a new file, while an import that already
  // opened the old file keeps reading the old bytes.
  fs::path temporary = path.string() + ".new";
  std::ofstream(temporary, std::ios::binary | std::ios::trunc) << bytes;
  fs::rename(temporary, path);
}

// URLWithString on a bare path gives a URL with no scheme, the form the first import passes.
objc::Strong<NSURL> urlOf(const std::string& text) { return NSURL::URLWithString(NSString::from(text).get()); }

// onMainThread records where the completion ran; both successful and rejected imports expect
// false.
struct Answer {
  objc::Strong<NSURL> assetURL;
  objc::Strong<NSError> error;
  bool onMainThread;
};

// Collects what completions are called with, from any thread.
class Answers {
 public:
  // The callback captures this, so the Answers object must outlive every import that still holds
  // it; notify_all wakes waitFor after each answer.
  ALAssetsLibrary::Completion completion() {
    return [this](NSURL* assetURL, NSError* error) {
      std::lock_guard lock(mutex_);
      answers_.push_back({objc::retain(assetURL), objc::retain(error), device::isMainThread()});
      changed_.notify_all();
    };
  }
  // Returns false if fewer than count answers arrive within 20 seconds, and the callers turn that
  // into a failed assertion instead of a hang.
  bool waitFor(std::size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 20s, [&] { return answers_.size() >= count; });
  }
  // Copies under the lock, so the caller can read while later completions are still arriving.
  std::vector<Answer> all() {
    std::lock_guard lock(mutex_);
    return answers_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Answer> answers_;
};

// The library object is released when this function returns, and the import must carry on without
// it.
void startImport(NSURL* url, ALAssetsLibrary::Completion completion) {
  auto library = objc::make<ALAssetsLibrary>();
  objc::send<void(NSURL*, ALAssetsLibrary::Completion)>(library, "writeVideoAtPathToSavedPhotosAlbum:completionBlock:"_sel,
                                                        url, std::move(completion));
}

// Sorted so that the comparison ignores which import received which number.
std::vector<std::string> albumHashes() {
  std::vector<std::string> hashes;
  for (const auto& asset : assetslibrary::albumAssets()) hashes.push_back(hashOf(readFile(device::resolve(asset))));
  std::sort(hashes.begin(), hashes.end());
  return hashes;
}

// Every entry of the album's folder, hidden ones included.
std::vector<std::string> albumFolderEntries() {
  std::vector<std::string> names;
  // With an error_code, a folder that does not exist yields an empty list instead of throwing, and
  // that empty list is what rejected imports must leave.
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(device::resolve(assetslibrary::kAlbumFolder), ec)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

// An answer with no asset and an error of the photo library's domain.
void expectRefusal(const Answer& answer, long code) {
  EXPECT_FALSE(answer.assetURL);
  ASSERT_TRUE(answer.error);
  EXPECT_EQ(answer.error->domain()->utf8(), "ALAssetsLibraryErrorDomain");
  EXPECT_EQ(answer.error->code(), code) << answer.error->localizedDescription()->utf8();
}

class AssetsLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(sampleClip().empty()) << "no sample clip at " << KLIPO_SAMPLE_CLIP; }

  // Imports the clip at kClipPath; its one answer must be a refusal with `code`.
  void expectImportRefused(long code) {
    startImport(urlOf(kClipPath).get(), answers_.completion());
    ASSERT_TRUE(answers_.waitFor(1));
    expectRefusal(answers_.all()[0], code);
  }

  Answers answers_;  // outlives the environment, which waits for the imports that answer to it
  test_support::DeviceEnvironment env_;
};

// The id must be an uppercase version-4 UUID: its third group starts with 4, and its fourth group
// starts with 8, 9, A or B.
const std::regex kAssetURL(
    "assets-library://asset/asset\\.MP4\\?id=[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}&ext=MP4");

TEST_F(AssetsLibraryTest, ImportsClipsIntoNumberedAssets) {
  writeDeviceFile(kClipPath, sampleClip());
  startImport(urlOf(kClipPath).get(), answers_.completion());  // a bare path, as the hook passes it
  ASSERT_TRUE(answers_.waitFor(1));
  // Passes a file URL for the same path; the bare-path form and the file-URL form must both
  // succeed.
  startImport(NSURL::fileURLWithPath(NSString::from(kClipPath).get()).get(), answers_.completion());
  ASSERT_TRUE(answers_.waitFor(2));

  auto answers = answers_.all();
  ASSERT_EQ(answers.size(), 2u);
  std::set<std::string> urls;
  for (const auto& answer : answers) {
    ASSERT_TRUE(answer.assetURL);
    EXPECT_FALSE(answer.error);
    EXPECT_FALSE(answer.onMainThread);
    std::string url = answer.assetURL->absoluteString()->utf8();
    EXPECT_TRUE(std::regex_match(url, kAssetURL)) << url;
    urls.insert(url);
  }
  EXPECT_EQ(urls.size(), 2u) << "each asset has an id of its own";

  // Numbering starts at IMG_0001 in 100APPLE, and the album lists its assets in import order.
  std::vector<std::string> expected{"/var/mobile/Media/DCIM/100APPLE/IMG_0001.MP4",
                                    "/var/mobile/Media/DCIM/100APPLE/IMG_0002.MP4"};
  EXPECT_EQ(assetslibrary::albumAssets(), expected);
  EXPECT_EQ(env_.events().texts("asset"), expected);
  for (const auto& asset : expected) EXPECT_EQ(readFile(device::resolve(asset)), sampleClip()) << asset;
}

struct NumberingCase : test_support::NamedCase {
  std::vector<std::string> existing;  // device paths under the DCIM folder
  std::string added;
};

class AlbumNumbering : public AssetsLibraryTest, public ::testing::WithParamInterface<NumberingCase> {};

// Names of any other form, however large the number they seem to carry, are
// left alone and never shift the numbering.
TEST_P(AlbumNumbering, TheNextAssetFollowsTheHighestOne) {
  // Existing files get placeholder bytes, since only their names take part in numbering.
  for (const auto& path : GetParam().existing) writeDeviceFile("/var/mobile/Media/DCIM/" + path, "existing");
  writeDeviceFile(kClipPath, sampleClip());

  startImport(urlOf(kClipPath).get(), answers_.completion());
  ASSERT_TRUE(answers_.waitFor(1));

  EXPECT_EQ(env_.events().texts("asset"), std::vector<std::string>{"/var/mobile/Media/DCIM/" + GetParam().added});
  EXPECT_EQ(readFile(device::resolve("/var/mobile/Media/DCIM/" + GetParam().added)), sampleClip());
}

// For example, IMG_0002 and IMG_0007 lead to IMG_0008; IMG_9999 fills 100APPLE, so the next asset
// is 101APPLE/IMG_0001; none of the odd names in OtherNamesIgnored moves the result past IMG_0008.
INSTANTIATE_TEST_SUITE_P(
    Album, AlbumNumbering,
    ::testing::Values(
        NumberingCase{"Empty", {}, "100APPLE/IMG_0001.MP4"},
        NumberingCase{"AfterTheHighest",
                      {"100APPLE/IMG_0002.MP4", "100APPLE/IMG_0007.MP4", "100APPLE/notes.txt"},
                      "100APPLE/IMG_0008.MP4"},
        NumberingCase{"OtherNamesIgnored",
                      {"100APPLE/IMG_0007.MP4", "100APPLE/IMG_12.MP4", "100APPLE/IMG_9223372036854775807.MP4",
                       "100APPLE/IMG_-001.MP4", "100APPLE/IMG_0000.MP4", "1000APPLE/IMG_0100.MP4",
                       "099APPLE/IMG_0100.MP4"},
                      "100APPLE/IMG_0008.MP4"},
        NumberingCase{"NextFolderAfter9999", {"100APPLE/IMG_9999.MP4"}, "101APPLE/IMG_0001.MP4"},
        NumberingCase{"InTheHighestFolder", {"100APPLE/IMG_9999.MP4", "101APPLE/IMG_0003.MP4"},
                      "101APPLE/IMG_0004.MP4"}),
    test_support::CaseName());

// 999APPLE/IMG_9999 leaves no next name, so the import is refused with -3300 and the album keeps
// only that file.
TEST_F(AssetsLibraryTest, AFullAlbumFailsTheWrite) {
  writeDeviceFile("/var/mobile/Media/DCIM/999APPLE/IMG_9999.MP4", "the last asset the album can hold");
  writeDeviceFile(kClipPath, sampleClip());

  expectImportRefused(-3300);
  EXPECT_EQ(assetslibrary::albumAssets(), std::vector<std::string>{"/var/mobile/Media/DCIM/999APPLE/IMG_9999.MP4"});
}

// An import killed while it copies (here by the file-size limit's signal)
// leaves the album as it was: the copy had no name yet.
TEST_F(AssetsLibraryTest, AnImportKilledMidCopyLeavesNothingBehind) {
  // An earlier asset must survive; the 1 MiB padded clip is larger than the 256 KiB limit, so the
  // copy dies partway through.
  writeDeviceFile(std::string(assetslibrary::kAlbumFolder) + "/IMG_0001.MP4", sampleClip());
  writeDeviceFile(kClipPath, paddedClip(1 << 20));
  // addToAlbum is called directly on an open descriptor, inside the process that the limit kills.
  ASSERT_TRUE(test_support::killedByFileSizeLimit(256 * 1024, [] {
    int fd = ::open(device::resolve(kClipPath).c_str(), O_RDONLY | O_CLOEXEC);
    (void)assetslibrary::addToAlbum(fd);
  })) << "the import was not killed mid-copy";
  std::set<std::string> left;
  // The recursive listing includes hidden entries, so any leftover temporary file would show up in
  // the set.
  for (const auto& entry : fs::recursive_directory_iterator(device::resolve(assetslibrary::kDcimFolder))) {
    left.insert(entry.path().lexically_relative(device::resolve(assetslibrary::kDcimFolder)).string());
  }
  EXPECT_EQ(left, (std::set<std::string>{"100APPLE", "100APPLE/IMG_0001.MP4"}));
}

// The completion captures token, so token's lifetime shows when the import lets go of the
// completion.
TEST_F(AssetsLibraryTest, ImportOutlivesTheLibraryAndLetsGoOfItsCompletion) {
  writeDeviceFile(kClipPath, sampleClip());
  auto token = NSString::from("held by the completion");
  objc::Weak<NSString> weakToken = token;
  objc::Weak<ALAssetsLibrary> weakLibrary;
  {
    auto library = objc::make<ALAssetsLibrary>();
    weakLibrary = library;
    library->writeVideoAtPathToSavedPhotosAlbum(urlOf(kClipPath).get(),
                                                [token, completion = answers_.completion()](NSURL* url, NSError* error) {
                                                  completion(url, error);
                                                });
  }
  // From here on, only the completion holds token, and only the import holds the completion.
  token = nullptr;
  EXPECT_FALSE(weakLibrary.lock()) << "the import must not keep the library object";

  ASSERT_TRUE(answers_.waitFor(1));
  EXPECT_TRUE(answers_.all()[0].assetURL);
  // The answer can arrive before the import finishes and releases its completion, so the weak
  // check waits for all imports first.
  ASSERT_TRUE(assetslibrary::waitForImports(20s));
  EXPECT_FALSE(weakToken.lock()) << "the completion is let go once it has been called";
}

TEST_F(AssetsLibraryTest, OverlappingImportsOfAReplacedFileKeepTheirOwnClips) {
  // Each save replaces the one shared file right after the previous import
  // call returned; every import must still copy the clip it was handed.
  std::vector<std::string> clips;
  // Each clip gets a different padding label so that every save hashes differently.
  for (int i = 0; i < 8; ++i) clips.push_back(paddedClip("save " + std::to_string(i)));
  clips.push_back(paddedClip(300 * 1024));  // several chunks of copying

  writeDeviceFile(kClipPath, clips[0]);
  for (std::size_t i = 0; i < clips.size(); ++i) {
    if (i > 0) replaceDeviceFile(kClipPath, clips[i]);
    startImport(urlOf(kClipPath).get(), answers_.completion());
  }
  ASSERT_TRUE(answers_.waitFor(clips.size()));
  ASSERT_TRUE(assetslibrary::waitForImports(20s));

  auto answers = answers_.all();
  EXPECT_EQ(answers.size(), clips.size());
  for (const auto& answer : answers) EXPECT_TRUE(answer.assetURL) << describe(answer.error.objcId());
  std::vector<std::string> expected;
  for (const auto& clip : clips) expected.push_back(hashOf(clip));
  std::sort(expected.begin(), expected.end());
  // The sorted hashes must match one for one: each clip appears once, whichever number it was
  // given.
  EXPECT_EQ(albumHashes(), expected);
  EXPECT_EQ(assetslibrary::albumAssets().size(), clips.size());
  EXPECT_EQ(readFile(device::resolve(kClipPath)), clips.back()) << "the shared file keeps the last save";
}

// prepare sets up the device before the import; a null prepare leaves the path absent.
struct RejectedCase : test_support::NamedCase {
  std::string url;
  std::function<void()> prepare;
  long code;
};

// A one-pixel GIF: a picture that libavformat reads as a video stream, but no
// video the album accepts.
constexpr char kTinyGif[] =
    "GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff\x21\xf9\x04\x01\x00\x00\x00\x00\x2c\x00\x00"
    "\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3b";

// Cuts the sample just before the atom's 4-byte size field, so the file ends where that atom would
// begin; for "mdat", the header is kept but no media data.
std::string sampleUpTo(const std::string& atom) { return sampleClip().substr(0, sampleClip().find(atom) - 4); }

class RejectedImportTest : public AssetsLibraryTest, public ::testing::WithParamInterface<RejectedCase> {};

// Every refusal must leave the album folder empty and send no asset event.
TEST_P(RejectedImportTest, AnswersWithAnErrorAndLeavesTheAlbumAlone) {
  const auto& row = GetParam();
  if (row.prepare) row.prepare();
  auto url = urlOf(row.url);
  ASSERT_TRUE(url);

  startImport(url.get(), answers_.completion());
  ASSERT_TRUE(answers_.waitFor(1));

  auto answer = answers_.all()[0];
  EXPECT_FALSE(answer.assetURL);
  EXPECT_FALSE(answer.onMainThread);
  ASSERT_TRUE(answer.error);
  EXPECT_EQ(answer.error->domain()->utf8(), "ALAssetsLibraryErrorDomain");
  EXPECT_EQ(answer.error->code(), row.code) << answer.error->localizedDescription()->utf8();
  EXPECT_TRUE(albumFolderEntries().empty());
  EXPECT_TRUE(env_.events().texts("asset").empty());
}

// Unreadable or incomplete content expects -3303; a missing file, a folder, or a web address
// expects -3302.
INSTANTIATE_TEST_SUITE_P(
    Files, RejectedImportTest,
    ::testing::Values(
        RejectedCase{"Text", kClipPath, [] { writeDeviceFile(kClipPath, "this is not a video\n"); }, -3303},
        RejectedCase{"Empty", kClipPath, [] { writeDeviceFile(kClipPath, ""); }, -3303},
        RejectedCase{"TruncatedHeader", kClipPath, [] { writeDeviceFile(kClipPath, sampleClip().substr(0, 300)); },
                     -3303},
        RejectedCase{"HeaderWithoutFrames", kClipPath, [] { writeDeviceFile(kClipPath, sampleUpTo("mdat")); }, -3303},
        // The index is whole; the media data it names is cut short.
        RejectedCase{"MediaDataCutShort", kClipPath,
                     [] { writeDeviceFile(kClipPath, sampleClip().substr(0, sampleClip().size() - 1)); }, -3303},
        RejectedCase{"MediaDataMostlyMissing", kClipPath,
                     [] { writeDeviceFile(kClipPath, sampleClip().substr(0, sampleClip().find("mdat") + 200)); },
                     -3303},
        RejectedCase{"Gif", kClipPath, [] { writeDeviceFile(kClipPath, std::string(kTinyGif, sizeof kTinyGif - 1)); },
                     -3303},
        RejectedCase{"Missing", kClipPath, nullptr, -3302},
        RejectedCase{"Folder", "/var/mobile/Documents", [] { writeDeviceFile(kClipPath, sampleClip()); }, -3302},
        RejectedCase{"WebAddress", "http://127.0.0.1/tempVideo.mp4", nullptr, -3302}),
    test_support::CaseName());

// The album's disk as a test sets it up: writes succeed until the free space
// is used up, then fail as a full disk does; or fail with another error.
std::atomic<std::size_t> freeBytes{0};
std::atomic<int> failure{0};

// Writes at most the remaining room, so writes come up short as the room runs out; after that,
// every call fails with the configured errno. With 1000 bytes free, a 4096-byte write writes 1000
// bytes, and the next call returns -1.
ssize_t limitedDiskWrite(int fd, const void* bytes, std::size_t count) {
  std::size_t room = freeBytes.load();
  if (room == 0) {
    errno = failure.load();
    return -1;
  }
  ssize_t written = ::write(fd, bytes, std::min(count, room));
  if (written > 0) freeBytes -= static_cast<std::size_t>(written);
  return written;
}

struct DiskCase : test_support::NamedCase {
  std::size_t freeBytes;
  int error;
  long code;
};

class DiskFailureTest : public AssetsLibraryTest, public ::testing::WithParamInterface<DiskCase> {
 protected:
  // Swaps in the limited write only after the base checks have passed; TearDown restores the
  // previous function only once no import can still be using this one.
  void SetUp() override {
    AssetsLibraryTest::SetUp();
    freeBytes = GetParam().freeBytes;
    failure = GetParam().error;
    previous_ = assetslibrary::setAlbumWriteFunction(&limitedDiskWrite);
  }
  void TearDown() override {
    EXPECT_TRUE(assetslibrary::waitForImports(20s));
    assetslibrary::setAlbumWriteFunction(previous_);
  }
  assetslibrary::WriteFunction previous_ = nullptr;
};

// Whether room runs out partway (1000 bytes) or at the first write (0), no partial asset may
// remain; the rows expect ENOSPC to give -3305 and EIO to give -3300.
TEST_P(DiskFailureTest, LeavesNoPartialAsset) {
  writeDeviceFile(kClipPath, sampleClip());
  expectImportRefused(GetParam().code);
  EXPECT_TRUE(albumFolderEntries().empty());
  EXPECT_TRUE(env_.events().texts("asset").empty());
}

INSTANTIATE_TEST_SUITE_P(Writes, DiskFailureTest,
                         ::testing::Values(DiskCase{"FullDisk", 1000, ENOSPC, -3305},
                                           DiskCase{"NoRoomAtAll", 0, ENOSPC, -3305},
                                           DiskCase{"IoError", 1000, EIO, -3300}),
                         test_support::CaseName());

// A regular file at the album folder's path keeps the folder from being created.
TEST_F(AssetsLibraryTest, AlbumFolderThatCannotBeMadeFailsTheWrite) {
  writeDeviceFile(kClipPath, sampleClip());
  writeDeviceFile(std::string(assetslibrary::kAlbumFolder), "a file where the album's folder belongs");

  expectImportRefused(-3300);
  EXPECT_TRUE(assetslibrary::albumAssets().empty());
}

// ── The video probe's module (VideoProbeLoader.h) ──────────────────────────

bool libavformatIsMapped() {
  // Reads this process's memory map, returning true once any mapping's line names the library.
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    if (line.find("libavformat") != std::string::npos) return true;
  }
  return false;
}

// The library must be mapped only once an import needs it, not when the photo library code is
// loaded.
TEST_F(AssetsLibraryTest, LibavformatIsLoadedForTheFirstImportNotWithThePhotoLibrary) {
  EXPECT_FALSE(libavformatIsMapped()) << "loading the photo library loaded libavformat";
  writeDeviceFile(kClipPath, sampleClip());
  startImport(urlOf(kClipPath).get(), answers_.completion());
  ASSERT_TRUE(answers_.waitFor(1));
  EXPECT_TRUE(answers_.all()[0].assetURL);
  EXPECT_TRUE(libavformatIsMapped());
}

// setVideoProbeModulePath returns the previous path so the test can restore it; a failed load is
// not remembered, and each import tries the current path again.
TEST_F(AssetsLibraryTest, AModuleThatCannotBeLoadedFailsTheImportAndTheNextImportTriesAgain) {
  const std::string missing = (env_.root() / "missing" / "libklipo_videoprobe.so").string();
  std::string before = assetslibrary::setVideoProbeModulePath(missing);
  writeDeviceFile(kClipPath, sampleClip());
  startImport(urlOf(kClipPath).get(), answers_.completion());
  ASSERT_TRUE(answers_.waitFor(1));

  auto answer = answers_.all()[0];
  // Stops the test if one of expectRefusal's assertions failed, before answer.error is read below.
  ASSERT_NO_FATAL_FAILURE(expectRefusal(answer, -3300));
  std::string description = answer.error->localizedDescription()->utf8();
  EXPECT_NE(description.find("the video probe cannot be loaded: " + missing + ": cannot open shared object file"),
            std::string::npos)
      << description;
  EXPECT_TRUE(albumFolderEntries().empty());
  EXPECT_TRUE(env_.events().texts("asset").empty());

  // A module without the probe's table is refused the same way.
  assetslibrary::setVideoProbeModulePath(KLIPO_NOT_A_PROBE_MODULE);
  startImport(urlOf(kClipPath).get(), answers_.completion());
  ASSERT_TRUE(answers_.waitFor(2));
  answer = answers_.all()[1];
  ASSERT_TRUE(answer.error);
  EXPECT_EQ(answer.error->code(), -3300);
  EXPECT_NE(answer.error->localizedDescription()->utf8().find("no video probe in the module"), std::string::npos)
      << answer.error->localizedDescription()->utf8();

  // With the path restored, the third import succeeds and becomes the album's first asset, since
  // the two refused imports added nothing.
  assetslibrary::setVideoProbeModulePath(before);
  startImport(urlOf(kClipPath).get(), answers_.completion());
  ASSERT_TRUE(answers_.waitFor(3));
  EXPECT_TRUE(answers_.all()[2].assetURL);
  EXPECT_EQ(assetslibrary::albumAssets(), std::vector<std::string>{"/var/mobile/Media/DCIM/100APPLE/IMG_0001.MP4"});
}

}  // namespace
