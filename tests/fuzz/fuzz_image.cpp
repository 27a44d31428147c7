// The upgrade image's header and its slot table: any file is sized, its
// header read, listed and its slots' payloads checked without a fault.
#include "upfw_image.h"

#include <cstdint>
#include <cstdio>
#include <sys/mman.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    int fd = memfd_create("image", 0);
    if (fd < 0)
        return 0;
    if (write(fd, data, size) == static_cast<ssize_t>(size) && lseek(fd, 0, SEEK_SET) == 0) {
        upfw_header header;
        if (upfw_read_header_fd(fd, "fuzz", &header) == 0) {
            upfw_list_header(header);
            for (const upfw_entry &e : header.entry)
                if (upfw_entry_present(e))
                    upfw_entry_name(e);
            upfw_verify_fd(fd, header);
        }
        lseek(fd, 0, SEEK_SET);
        upfw_list_fd(fd, "fuzz");
    }
    close(fd);
    return 0;
}
