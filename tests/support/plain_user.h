#pragma once

#include <QByteArray>
#include <QString>

#include <fcntl.h>
#include <ftw.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace norvo::test {

// File permissions mean nothing to root, and tests may run as root (in a
// container, on CI). While one of these lives, a root process acts as the
// unprivileged user "nobody" for every thread (glibc applies seteuid to all
// of them), so a folder the user may not change really refuses changes.
// `home` (a test's temporary folder) and all it holds are handed to that
// user first, so what the test made or makes in it is the user's own. For anyone else it does nothing.
class PlainUser
{
public:
    explicit PlainUser(const QString& home)
    {
        if (::geteuid() != 0)
            return;
        const QByteArray path = home.toLocal8Bit();
        const auto handOver = [](const char* item, const struct stat*, int, FTW*) {
            return ::lchown(item, kNobody, kNobody);
        };
        if (::nftw(path.constData(), handOver, 16, FTW_PHYS) != 0)
            return;
        // The folders above a temporary folder may be closed to others.
        m_active = ::setegid(kNobody) == 0 && ::seteuid(kNobody) == 0;
    }
    ~PlainUser()
    {
        if (::geteuid() != 0 && m_wasRoot) {
            [[maybe_unused]] const int u = ::seteuid(0);
            [[maybe_unused]] const int g = ::setegid(0);
        }
    }
    PlainUser(const PlainUser&) = delete;
    PlainUser& operator=(const PlainUser&) = delete;

    // True when permissions are checked for this process from now on.
    bool permissionsApply() const { return m_active || !m_wasRoot; }

private:
    static constexpr uid_t kNobody = 65534;
    bool m_wasRoot = ::geteuid() == 0;
    bool m_active = false;
};

} // namespace norvo::test
