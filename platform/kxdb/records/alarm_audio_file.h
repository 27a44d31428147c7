// One of the ten alarm audio files, rows 0-9.
#pragma once

#include <cstddef>
#include <cstdint>

// Sets the number of audio slots and the byte layout of one: two integers, then a 128-byte name, 8
// + 128 = 136 bytes with no padding.
#define ALARM_AUDIO_FILES 10

struct alarm_audio_file {
    int32_t id;
    int32_t enable;
    char name[128];
};

static_assert(sizeof(alarm_audio_file) == 136, "alarm_audio_file layout");
static_assert(offsetof(alarm_audio_file, id) == 0, "alarm_audio_file layout");
static_assert(offsetof(alarm_audio_file, enable) == 4, "alarm_audio_file layout");
static_assert(offsetof(alarm_audio_file, name) == 8, "alarm_audio_file layout");
