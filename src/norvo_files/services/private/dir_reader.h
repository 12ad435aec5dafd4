#pragma once

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <type_traits>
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

// Calls fn(name, d_type) for every entry except "." and "..". An fn that
// returns bool ends the reading with false: a search that has found enough,
// or is no longer wanted, reads no further into a big folder.
// Returns 0, or the errno that stopped the reading (entries before it were given).
template<typename Fn>
int forEachEntry(int fd, std::vector<char>& buffer, Fn&& fn)
{
    constexpr bool canStop =
        std::is_same_v<std::invoke_result_t<Fn&, const char*, unsigned char>, bool>;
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
            if constexpr (canStop) {
                if (!fn(name, e->type))
                    return 0;
            } else {
                fn(name, e->type);
            }
        }
    }
}

} // namespace norvo::detail
