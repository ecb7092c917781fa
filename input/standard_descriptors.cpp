/*
 * Probes descriptors 0 to 2 in ascending order and fills the gaps; with 0 and 2 closed it returns
 * 5.
 */
#include "input/standard_descriptors.hpp"

#include <fcntl.h>
#include <unistd.h>

int fill_closed_standard_descriptors()
{
    int closed = 0;
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) >= 0) {
            continue;
        }
        if (::open("/dev/null", O_RDWR) != fd) {
            return -1;
        }
        closed |= 1 << fd;
    }
    return closed;
}
