// The local display and audio outputs: one record.
#pragma once

#include <cstddef>
#include <cstdint>

struct display {
    int32_t mainResolution;
    uint8_t reserved0[8];
    int32_t hdmiAudioOn;
    int32_t audioOutputOn;
    int32_t audioVolume;
    int32_t audioStereo;
    int32_t subEnable;        // the sub output is on
    int32_t subResolution;
    uint8_t reserved1[32];
    int32_t curControl;       // not 0 while the sub output has control
    uint8_t reserved2[28];
};

static_assert(sizeof(display) == 100, "display layout");
static_assert(offsetof(display, mainResolution) == 0, "display layout");
static_assert(offsetof(display, hdmiAudioOn) == 12, "display layout");
static_assert(offsetof(display, audioOutputOn) == 16, "display layout");
static_assert(offsetof(display, audioVolume) == 20, "display layout");
static_assert(offsetof(display, audioStereo) == 24, "display layout");
static_assert(offsetof(display, subEnable) == 28, "display layout");
static_assert(offsetof(display, subResolution) == 32, "display layout");
static_assert(offsetof(display, curControl) == 68, "display layout");
