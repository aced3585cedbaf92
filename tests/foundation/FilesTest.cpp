/*
 * Tests foundation's file helpers on a DeviceEnvironment, which maps device paths onto a host
 * folder. writeFileAtomically is expected to write a staged file and rename it over the
 * destination, so it keeps the destination's mode, leaves the old file whole when it fails or is
 * killed, and removes the staged files of dead processes. writeFile writes in place, and readFile
 * accepts regular files only. The fixture creates /var/mobile/Documents empty, so a count of its
 * entries shows any file left behind.
 */
#include "platform/foundation/Files.h"

#include "tests/support/DeviceEnvironment.h"
#include "tests/support/FileSizeKill.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Views the text's bytes without copying, so the text must outlive the span; every caller here
// passes a literal.
std::span<const std::uint8_t> bytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

class FilesTest : public testing::Test {
 protected:
  FilesTest() { env_.makeFolder("/var/mobile/Documents"); }

  // Reads the whole host file in binary mode; a missing file reads as an empty string.
  std::string contents(std::string_view devicePath) {
    std::ifstream in(env_.host(devicePath), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  void put(std::string_view devicePath, const std::string& text) {
    std::ofstream(env_.host(devicePath), std::ios::binary | std::ios::trunc) << text;
  }
  mode_t modeOf(std::string_view devicePath) {
    struct stat info {};
    EXPECT_EQ(::stat(env_.host(devicePath).c_str(), &info), 0);
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
    // file-type bits, so a mode compares directly with a value such as 0604.
    return info.st_mode & 07777;
  }
  std::size_t entriesIn(std::string_view devicePath) {
    // Counts the folder's entries; the tests use it to prove that no staged file stays.
    auto it = std::filesystem::directory_iterator(env_.host(devicePath));
    return static_cast<std::size_t>(std::distance(it, std::filesystem::directory_iterator()));
  }

  test_support::DeviceEnvironment env_;
  const std::string path_ = "/var/mobile/Documents/tempVideo.mp4";
};

TEST_F(FilesTest, AtomicWriteReplacesTheFileRatherThanRewritingIt) {
  put(path_, "old clip");
  // The hard link shares the file's inode, so it keeps "old clip" only if the new content went
  // into a new file that was renamed into place rather than written over the old one.
  std::filesystem::create_hard_link(env_.host(path_), env_.host("/var/mobile/Documents/link"));
  std::string error;
  ASSERT_TRUE(foundation::writeFileAtomically(path_, bytesOf("new clip"), &error)) << error;
  EXPECT_EQ(contents(path_), "new clip");
  EXPECT_EQ(contents("/var/mobile/Documents/link"), "old clip") << "a new file was renamed into place";

  ASSERT_TRUE(foundation::writeFile(path_, bytesOf("in place"), &error)) << error;
  EXPECT_EQ(contents(path_), "in place");
  // The two entries are tempVideo.mp4 and the link.
  EXPECT_EQ(entriesIn("/var/mobile/Documents"), 2u) << "no temporary file is left behind";
}

TEST_F(FilesTest, ExistingPermissionsCarryOverAndNewFilesFollowTheUmask) {
  put(path_, "old");
  ::chmod(env_.host(path_).c_str(), 0604);
  // The replacement file gets the 0604 of the file it replaces, not a mode built from the umask.
  ASSERT_TRUE(foundation::writeFileAtomically(path_, bytesOf("new"), nullptr));
  EXPECT_EQ(modeOf(path_), 0604u);

  // The umask is restored before any assertion, so a failure cannot leave it changed for later
  // tests; 0666 masked by 027 gives the expected 0640.
  mode_t previous = ::umask(027);
  bool written = foundation::writeFileAtomically("/var/mobile/Documents/fresh", bytesOf("x"), nullptr);
  ::umask(previous);
  ASSERT_TRUE(written);
  EXPECT_EQ(modeOf("/var/mobile/Documents/fresh"), 0640u);
}

TEST_F(FilesTest, FailedAtomicWriteLeavesTheDestinationAndNoTemporaryFile) {
  // A folder at the path: the temporary file is written, the rename fails.
  env_.makeFolder(path_);
  put(path_ + "/inside", "kept");
  std::string error;
  EXPECT_FALSE(foundation::writeFileAtomically(path_, bytesOf("clip"), &error));
  EXPECT_NE(error.find(path_), std::string::npos) << error;
  EXPECT_EQ(contents(path_ + "/inside"), "kept");
  // The one entry is the folder standing at path_.
  EXPECT_EQ(entriesIn("/var/mobile/Documents"), 1u);
}

TEST_F(FilesTest, WritesIntoAMissingFolderFail) {
  std::string error;
  // Neither call creates the missing parent folder; the error names the full path.
  EXPECT_FALSE(foundation::writeFileAtomically("/var/mobile/Nowhere/x", bytesOf("x"), &error));
  EXPECT_NE(error.find("/var/mobile/Nowhere/x"), std::string::npos) << error;
  EXPECT_FALSE(foundation::writeFile("/var/mobile/Nowhere/x", bytesOf("x"), &error));
  EXPECT_FALSE(std::filesystem::exists(env_.host("/var/mobile/Nowhere")));
}

TEST_F(FilesTest, ReadsRegularFilesOnlyAndAnswersAtOnceForAnythingElse) {
  // The explicit length of 3 keeps the NUL in the middle, so readFile must return bytes and not
  // stop at a terminator.
  put(path_, std::string("a\0b", 3));
  auto bytes = foundation::readFile(path_);
  ASSERT_TRUE(bytes);
  EXPECT_TRUE(std::ranges::equal(bytes->span(), std::vector<std::uint8_t>{'a', 0, 'b'}));
  EXPECT_FALSE(foundation::readFile("/var/mobile/Documents/missing"));
  EXPECT_FALSE(foundation::readFile("/var/mobile/Documents"));
  // Opening a FIFO for reading would wait for a writer forever.
  ASSERT_EQ(::mkfifo(env_.host("/var/mobile/Documents/fifo").c_str(), 0644), 0);
  EXPECT_FALSE(foundation::readFile("/var/mobile/Documents/fifo"));
  EXPECT_FALSE(foundation::writeFile("/var/mobile/Documents/fifo", bytesOf("x"), nullptr));
}

// A writer killed at any moment of an atomic write (here by the file-size
// limit's signal, part-way through its content) leaves the old file whole
// and nothing else.
TEST_F(FilesTest, AWriterKilledMidWriteLeavesOnlyTheWholeOldFile) {
  put(path_, "old clip");
  // The 1 MiB clip is sixteen times the 64 KiB passed, so the write cannot finish under that
  // limit; the helper must report that the writer was killed.
  ASSERT_TRUE(test_support::killedByFileSizeLimit(64 * 1024, [&] {
    std::vector<std::uint8_t> clip(1 << 20, 0x42);
    foundation::writeFileAtomically(path_, clip, nullptr);
  })) << "the writer was not killed mid-write";
  EXPECT_EQ(contents(path_), "old clip");
  // The one entry is tempVideo.mp4 with its old content, and no partial staged file remains.
  EXPECT_EQ(entriesIn("/var/mobile/Documents"), 1u);
}

// What a writer killed between naming its finished file and renaming it
// leaves behind goes at the next write into that folder.
TEST_F(FilesTest, LeftoversOfDeadWritersGoAtTheNextWrite) {
  // The child exits and is reaped at once, so its pid belongs to a process that has ended, and a
  // staged file carrying that pid counts as a dead writer's.
  pid_t dead = ::fork();
  ASSERT_GE(dead, 0);
  if (dead == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(dead, nullptr, 0), dead);
  std::string leftover = "/var/mobile/Documents/.staged." + std::to_string(dead) + ".0";
  // Staged names take the form .staged.<pid>.<n>; this one carries the test's own pid, so it must
  // be treated as a write that is still going on.
  std::string ours = "/var/mobile/Documents/.staged." + std::to_string(::getpid()) + ".999";
  put(leftover, "whole but forgotten");
  put(ours, "a write of this process under way");

  ASSERT_TRUE(foundation::writeFileAtomically(path_, bytesOf("clip"), nullptr));
  EXPECT_FALSE(std::filesystem::exists(env_.host(leftover)));
  EXPECT_TRUE(std::filesystem::exists(env_.host(ours))) << "a live writer's file stays";
}

}  // namespace
