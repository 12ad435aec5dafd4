#pragma once

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace norvo::detail {

// Raw folder reading with getdents64: no DIR* buffer copies, no per-entry
// allocation, and the entry kind comes with the name so that folders and
// links need no status call.
struct RawDirent
{
    unsigned long long ino;
    long long off;
    unsigned short reclen;
    unsigned char type;
    char name[1];
};

// Calls fn(name, d_type) for every entry except "." and "..".
// Returns 0, or the errno that stopped the reading (entries before it were given).
template<typename Fn>
int forEachEntry(int fd, std::vector<char>& buffer, Fn&& fn)
{
    if (buffer.size() < 64 * 1024)
        buffer.resize(256 * 1024);
    for (;;) {
        const long n = ::syscall(SYS_getdents64, fd, buffer.data(), buffer.size());
        if (n == 0)
            return 0;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        for (long at = 0; at < n;) {
            const auto* e = reinterpret_cast<const RawDirent*>(buffer.data() + at);
            at += e->reclen;
            const char* name = e->name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                continue;
            fn(name, e->type);
        }
    }
}

} // namespace norvo::detail
