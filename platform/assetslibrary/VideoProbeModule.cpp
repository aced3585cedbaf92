// The table the photo library looks up in the video probe's module.
#include "platform/assetslibrary/VideoProbeModule.h"

#include "platform/assetslibrary/VideoProbe.h"

extern "C" {
extern const assetslibrary::VideoProbeModule klipo_video_probe_module;
const assetslibrary::VideoProbeModule klipo_video_probe_module{&assetslibrary::probeVideo};
}
