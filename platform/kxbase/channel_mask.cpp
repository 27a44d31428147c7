// Channel masks: one bit per channel.
#include "kxbase.h"

// Masks keep character or bit 0 in the lowest bit, so "101" gives 1 + 4 = 5; characters past the
// 64th are ignored.
uint64_t get_channel_mask(const char *text)
{
    uint64_t mask = 0;
    if (!text)
        return 0;
    for (int i = 0; i < 64 && text[i]; ++i)
        if (text[i] == '1')
            mask |= uint64_t(1) << i;
    return mask;
}

void kx_set_bit(uint64_t *mask, int bit)
{
    if (mask && bit >= 0 && bit < 64)
        *mask |= uint64_t(1) << bit;
}
