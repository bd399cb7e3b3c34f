#include "processsetup.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The tables are read into many small values (texts, pictures), tens of megabytes of fresh
// memory at start-up. Touching fresh memory page by page costs a fault per 4 KB page;
// where the system allows it (transparent huge pages on request), the heap is marked for
// 2 MB pages, one fault each. The heap is grown once, far ahead (address space only: what
// is never touched costs no memory), so that what the tables take lies in the marked part.
void askLargePagesForTheHeap()
{
    constexpr std::size_t Reserve = std::size_t(256) << 20;
    constexpr std::uintptr_t Large = std::uintptr_t(2) << 20;
    // Only with room to spare under the data-size limit: every later growth of the heap
    // asks for the reserve again.
    struct rlimit data = {};
    if (getrlimit(RLIMIT_DATA, &data) != 0 || (data.rlim_cur != RLIM_INFINITY && data.rlim_cur < 16 * Reserve))
        return;
    if (mallopt(M_TOP_PAD, int(Reserve)) != 1)
        return;
    const auto before = reinterpret_cast<std::uintptr_t>(sbrk(0));
    // Blocks just below the size that malloc maps on its own, until the heap has grown.
    void *held[64];
    int count = 0;
    while (reinterpret_cast<std::uintptr_t>(sbrk(0)) == before && count < 64)
        held[count++] = std::malloc(120 * 1024);
    while (count > 0)
        std::free(held[--count]);
    const auto after = reinterpret_cast<std::uintptr_t>(sbrk(0));
    if (after == before) { // the heap could not grow: back to malloc's own padding
        mallopt(M_TOP_PAD, 128 * 1024);
        return;
    }
    const std::uintptr_t from = (before + Large - 1) & ~(Large - 1);
    if (after > from + Large)
        madvise(reinterpret_cast<void *>(from), after - from, MADV_HUGEPAGE);
}

} // namespace

namespace programblock {

void prepareProcess()
{
    askLargePagesForTheHeap();
    // With TZ unset the C library checks /etc/localtime again on every local-time
    // conversion: one file look-up per appointment time read at start-up. Naming the same
    // file once gives the same zone without the look-ups (Qt reads ":/etc/localtime" as
    // "the system zone" too).
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
}

} // namespace programblock
