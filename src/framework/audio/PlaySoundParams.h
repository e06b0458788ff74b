#pragma once

namespace fw {

// How one sound plays. Defaults: from the start, once, at full volume within its group, flat.
struct PlaySoundParams {
    float time = 0.f;                // seconds into the clip to start at
    bool muteInSoundGroup = false;   // silent on its own, whatever the group says
    bool loop = false;               // repeat until stopped
    int priority = 0;                // a full group gives up its lowest-priority voice for higher
    float volumeInSoundGroup = 1.f;  // 0..1, multiplied by the group's volume
    float fadeInSeconds = 0.f;       // seconds (real) from silence to full volume
    float pitch = 1.f;               // playback speed factor (0.1..4), 1 = as recorded
    float panStereo = 0.f;           // -1 left .. 1 right
    float spatialBlend = 0.f;        // 0 flat (panStereo), 1 panned from its x position
};

}  // namespace fw
