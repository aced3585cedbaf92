/*
 * Checks with libavformat that an open file is a complete, playable QuickTime or MPEG-4 video,
 * reading the file through custom positioned-read callbacks. probeVideo wraps the descriptor in a
 * Reader and opens it, rejects every demuxer but the mov family, and finds the stream info. It
 * then requires a playable video stream whose indexed samples all lie inside the file. Last, it
 * reads packets until one from a video stream arrives. Each failure is sorted as an unreadable
 * file (invalid data), the wrong kind of file (incompatible) or lack of memory (write failed).
 */
#include "platform/assetslibrary/VideoProbe.h"

extern "C" {
#include <libavcodec/packet.h>
#include <libavformat/avformat.h>
#include <libavformat/avio.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>

namespace assetslibrary {

namespace {

constexpr int kBufferSize = 32 * 1024;
// libavformat's one demuxer for QuickTime and MPEG-4 files.
constexpr std::string_view kAcceptedDemuxer = "mov,mp4,m4a,3gp,3g2,mj2";

// The file as libavformat reads it: its own offset, positioned reads.
struct Reader {
  int fd;
  std::int64_t size;
  std::int64_t offset = 0;
  // readPacket sets this field when pread fails, so callers can tell an I/O error from bad
  // content.
  int readErrno = 0;
};

int readPacket(void* opaque, std::uint8_t* buffer, int size) {
  auto* reader = static_cast<Reader*>(opaque);
  for (;;) {
    // pread at the reader's own offset leaves the descriptor's shared file position untouched.
    ssize_t n = ::pread(reader->fd, buffer, static_cast<std::size_t>(size), reader->offset);
    if (n > 0) {
      reader->offset += n;
      return static_cast<int>(n);
    }
    // Zero bytes read is reported to libavformat as end of file.
    if (n == 0) return AVERROR_EOF;
    if (errno == EINTR) continue;
    reader->readErrno = errno;
    // AVERROR turns the errno into libavformat's negative error code.
    return AVERROR(errno);
  }
}

std::int64_t seekTo(void* opaque, std::int64_t offset, int whence) {
  auto* reader = static_cast<Reader*>(opaque);
  // AVSEEK_FORCE is masked off, so the origin alone picks the case.
  switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
      // AVSEEK_SIZE asks for the file's size and leaves the offset where it is.
      return reader->size;
    case SEEK_SET:
      break;
    case SEEK_CUR:
      offset += reader->offset;
      break;
    case SEEK_END:
      offset += reader->size;
      break;
    default:
      return AVERROR(EINVAL);
  }
  // A negative target is refused: SEEK_CUR with -10 at offset 4 gives -6. A target past the end is
  // accepted, and reads there return end of file.
  if (offset < 0) return AVERROR(EINVAL);
  reader->offset = offset;
  return offset;
}

struct IoContextFree {
  void operator()(AVIOContext* io) const {
    av_freep(&io->buffer);  // libavformat may have replaced the buffer it was given
    avio_context_free(&io);
  }
};
struct FormatClose {
  void operator()(AVFormatContext* format) const { avformat_close_input(&format); }
};
struct PacketFree {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

std::string describeAvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

ImportError incompatible(std::string reason) {
  return {ALAssetsLibraryWriteIncompatibleDataError, "not a video the album accepts: " + std::move(reason)};
}

// A failure caused by the file not being readable, rather than by what it holds.
std::optional<ImportError> readFailure(const Reader& reader) {
  if (reader.readErrno == 0) return std::nullopt;
  return ImportError{ALAssetsLibraryWriteInvalidDataError,
                     std::string("the clip cannot be read: ") + std::strerror(reader.readErrno)};
}

// The index names every sample of every stream by its place in the file: a
// file cut short, even one whose index is whole, lacks some of them.
bool samplesLieInside(AVFormatContext& format, std::int64_t fileSize) {
  for (unsigned i = 0; i < format.nb_streams; ++i) {
    AVStream* stream = format.streams[i];
    int entries = avformat_index_get_entries_count(stream);
    for (int e = 0; e < entries; ++e) {
      const AVIndexEntry* entry = avformat_index_get_entry(stream, e);
      // Comparing against fileSize - size avoids the overflow that pos + size could cause: in a
      // 1000-byte file, an entry at pos 900 with size 200 fails, because 900 > 800.
      if (!entry || entry->pos < 0 || entry->size < 0 || entry->pos > fileSize - entry->size) return false;
    }
  }
  return true;
}

bool isPlayableVideo(const AVStream& stream) {
  const AVCodecParameters& codec = *stream.codecpar;
  // Attached pictures are video streams too, but they do not count as playable video.
  return codec.codec_type == AVMEDIA_TYPE_VIDEO && codec.codec_id != AV_CODEC_ID_NONE && codec.width > 0 &&
         codec.height > 0 && (stream.disposition & AV_DISPOSITION_ATTACHED_PIC) == 0;
}

}  // namespace

std::optional<ImportError> probeVideo(int fd) {
  // The album reports through its errors; libavformat's own log would only
  // repeat them on standard error.
  static std::once_flag quiet;
  // The quiet log level is set only once per process, even when several imports probe at the same
  // time.
  std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });

  struct stat info{};
  if (::fstat(fd, &info) != 0) {
    return ImportError{ALAssetsLibraryWriteInvalidDataError, std::string("the clip cannot be read: ") + std::strerror(errno)};
  }
  // An empty file is refused before libavformat reads any of it.
  if (info.st_size == 0) return incompatible("the file is empty");

  Reader reader{fd, static_cast<std::int64_t>(info.st_size)};
  auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
  if (!buffer) return ImportError{ALAssetsLibraryWriteFailedError, "out of memory"};
  // With the write flag 0 and no write callback, the context can only read.
  AVIOContext* rawIo = avio_alloc_context(buffer, kBufferSize, 0, &reader, &readPacket, nullptr, &seekTo);
  if (!rawIo) {
    av_free(buffer);
    return ImportError{ALAssetsLibraryWriteFailedError, "out of memory"};
  }
  std::unique_ptr<AVIOContext, IoContextFree> io(rawIo);

  AVFormatContext* rawFormat = avformat_alloc_context();
  if (!rawFormat) return ImportError{ALAssetsLibraryWriteFailedError, "out of memory"};
  // The custom IO context stands in for a file name, which is why the URL passed below is empty.
  rawFormat->pb = io.get();
  // On failure avformat_open_input frees the context itself.
  int rc = avformat_open_input(&rawFormat, "", nullptr, nullptr);
  if (rc < 0) {
    // A read error recorded by the callbacks takes precedence over libavformat's own error code.
    if (auto failure = readFailure(reader)) return failure;
    return incompatible(describeAvError(rc));
  }
  std::unique_ptr<AVFormatContext, FormatClose> format(rawFormat);

  // The demuxer's name is compared, so only the mov-family demuxer is accepted, whatever the file
  // claims to be.
  if (format->iformat->name != kAcceptedDemuxer) {
    return incompatible(std::string("a ") + format->iformat->name + " file");
  }
  rc = avformat_find_stream_info(format.get(), nullptr);
  if (rc < 0) {
    if (auto failure = readFailure(reader)) return failure;
    return incompatible(describeAvError(rc));
  }
  bool hasVideo = false;
  for (unsigned i = 0; i < format->nb_streams; ++i) hasVideo = hasVideo || isPlayableVideo(*format->streams[i]);
  if (!hasVideo) return incompatible("no video stream");
  // The test uses the size from fstat, so a file cut short after its index was written fails here.
  if (!samplesLieInside(*format, reader.size)) return incompatible("the file ends before its samples do");

  // The header can promise frames that the file does not hold.
  std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
  if (!packet) return ImportError{ALAssetsLibraryWriteFailedError, "out of memory"};
  for (;;) {
    // Packets from other streams are skipped, the first video packet proves that a frame exists,
    // and end of file before one fails the probe.
    rc = av_read_frame(format.get(), packet.get());
    if (rc < 0) {
      if (auto failure = readFailure(reader)) return failure;
      return incompatible("no video frame: " + describeAvError(rc));
    }
    bool video = isPlayableVideo(*format->streams[packet->stream_index]);
    // Each packet is released before the next read, so the single packet can be reused.
    av_packet_unref(packet.get());
    if (video) return std::nullopt;
  }
}

}  // namespace assetslibrary
