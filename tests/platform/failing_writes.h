#pragma once

#include <algorithm>
#include <csignal>
#include <mutex>
#include <ostream>

#include <QMessageLogContext>
#include <QStringList>
#include <QtGlobal>

#include <sys/resource.h>

// Readable failures: gtest would print a QString as its UTF-16 bytes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace norvo::test {

// While it lives, no file of this process may grow past `bytes`: a write
// beyond that fails with EFBIG (SIGXFSZ is ignored meanwhile), as it would on
// a full disk, with no privileges and no real disk to fill. Every thread of
// the process is held to it.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        if (::getrlimit(RLIMIT_FSIZE, &m_previous) != 0)
            return;
        rlimit lowered = m_previous;
        lowered.rlim_cur = bytes;
        m_active = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit()
    {
        if (m_active)
            ::setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_handler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool active() const { return m_active; }

private:
    rlimit m_previous{};
    void (*m_handler)(int) = SIG_DFL;
    bool m_active = false;
};

// Collects the app's debug-log lines while it lives, from every thread.
class DebugLogLines
{
public:
    DebugLogLines()
    {
        const std::lock_guard lock(mutex());
        lines().clear();
        s_previous = qInstallMessageHandler(&DebugLogLines::handle);
    }
    ~DebugLogLines() { qInstallMessageHandler(s_previous); }
    DebugLogLines(const DebugLogLines&) = delete;
    DebugLogLines& operator=(const DebugLogLines&) = delete;

    QStringList all() const
    {
        const std::lock_guard lock(mutex());
        return lines();
    }
    // The lines holding every one of the texts.
    QStringList with(const QStringList& texts) const
    {
        QStringList found;
        for (const QString& line : all()) {
            if (std::all_of(texts.begin(), texts.end(),
                            [&](const QString& t) { return line.contains(t); }))
                found.append(line);
        }
        return found;
    }

private:
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static QStringList& lines()
    {
        static QStringList s_lines;
        return s_lines;
    }
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& message)
    {
        if (context.category && qstrcmp(context.category, "norvo") == 0) {
            const std::lock_guard lock(mutex());
            lines().append(message);
        }
    }
    static inline QtMessageHandler s_previous = nullptr;
};

} // namespace norvo::test
