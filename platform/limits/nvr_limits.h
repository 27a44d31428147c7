// The recorder's sizes that every layer shares.
#pragma once

// The camera channels a recorder has at most: every per-channel table, mask
// and request is bounded by it. Names of per-channel tables derive from it.
#define NVR_MAX_CHANNELS 64
