// The daemon link's frame reader: any byte stream from the socket gives
// whole frames, or ends at a broken or refused one, without a fault.
#include "kxsocket.h"

#include <cstdint>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0)
        return 0;
    // Inputs stay below the socket's buffer (-max_len), so one write takes all.
    if (write(fds[1], data, size) == static_cast<ssize_t>(size)) {
        shutdown(fds[1], SHUT_WR);
        uint32_t header[KX_HDR_WORDS];
        std::vector<unsigned char> payload;
        while (kx_frame_read(fds[0], header, payload) == 1) {
        }
    }
    close(fds[0]);
    close(fds[1]);
    return 0;
}
