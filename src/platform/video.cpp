/*
 * Looks up a backend's operation table by calling the getter stored at the kind's index.
 */
#include "platform/video.h"

namespace {

using BackendGetter = const VideoBackend& (*)();

// The order must match VideoBackendKind, whose values are the indexes.
constexpr BackendGetter videoBackends[] = {
    SdlVideoBackend,       // VIDEO_BACKEND_SDL
    HeadlessVideoBackend,  // VIDEO_BACKEND_HEADLESS
    OfflineVideoBackend,   // VIDEO_BACKEND_OFFLINE
};
static_assert(sizeof videoBackends / sizeof videoBackends[0] == VIDEO_BACKEND_OFFLINE + 1);

}  // namespace

const VideoBackend& VideoBackendFor(VideoBackendKind kind) { return videoBackends[kind](); }
