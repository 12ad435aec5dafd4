#include <cstdlib>
#include <optional>
#include <string>

#include <QByteArray>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NORVO_TESTS_HAVE_ASAN 1
#endif
#elif defined(__SANITIZE_ADDRESS__)
#define NORVO_TESTS_HAVE_ASAN 1
#endif

#ifdef NORVO_TESTS_HAVE_ASAN
#include <sanitizer/lsan_interface.h>
#endif

// The test main's leak suppressions name the system functions that make
// allocations for the life of the process. A rule naming a whole library
// instead would also match every leak of ours made under the GLib event loop
// (each slot, timer and resumed coroutine has GLib frames below it) once the
// stack is unwound in full. These tests keep such a leak reported.

extern "C" const char* __lsan_default_suppressions();

namespace norvo {
namespace {

// Sets (or, given no value, removes) an environment variable for one scope.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, std::optional<QByteArray> value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

struct OptionsCase
{
    std::optional<QByteArray> asan, lsan, ubsan;
    bool fullUnwinding;
};

// The sanitizer reads ASAN_OPTIONS, then LSAN_OPTIONS, then UBSAN_OPTIONS, the
// last setting of fast_unwind_on_malloc winning; the rules must follow it, as
// the stacks they are matched against do.
TEST(LeakSuppressions, FollowTheUnwinderTheSanitizerIsToldToUse)
{
    const OptionsCase cases[] = {
        {std::nullopt, std::nullopt, std::nullopt, false},
        {"detect_leaks=1", std::nullopt, std::nullopt, false},
        {"detect_leaks=1:fast_unwind_on_malloc=0", std::nullopt, std::nullopt, true},
        {"fast_unwind_on_malloc=false,detect_leaks=1", std::nullopt, std::nullopt, true},
        {"fast_unwind_on_malloc=0:fast_unwind_on_malloc=1", std::nullopt, std::nullopt, false},
        {"fast_unwind_on_malloc=0", "fast_unwind_on_malloc=1", std::nullopt, false},
        {std::nullopt, "print_suppressions=1 fast_unwind_on_malloc=0", std::nullopt, true},
        {"fast_unwind_on_malloc=1", "fast_unwind_on_malloc=1", "fast_unwind_on_malloc=0", true},
        {"fast_unwind_on_malloc=0", std::nullopt, "fast_unwind_on_malloc=1", false},
    };
    for (const OptionsCase& c : cases) {
        ScopedEnv asan("ASAN_OPTIONS", c.asan);
        ScopedEnv lsan("LSAN_OPTIONS", c.lsan);
        ScopedEnv ubsan("UBSAN_OPTIONS", c.ubsan);
        const std::string rules = __lsan_default_suppressions();
        SCOPED_TRACE("ASAN_OPTIONS=" + c.asan.value_or("(unset)").toStdString() +
                     " LSAN_OPTIONS=" + c.lsan.value_or("(unset)").toStdString() +
                     " UBSAN_OPTIONS=" + c.ubsan.value_or("(unset)").toStdString());
        // Full stacks show the function that owns the allocation; fast ones
        // end in the library's allocator.
        EXPECT_EQ(rules.find("leak:pa_context_new_with_proplist\n") != std::string::npos,
                  c.fullUnwinding);
        EXPECT_EQ(rules.find("leak:^pa_xmalloc0$\n") != std::string::npos, !c.fullUnwinding);
        // No rule names a library whose frames lie below our slots.
        for (const char* library : {"libglib", "libgobject", "libgstreamer", "libQt6"})
            EXPECT_EQ(rules.find(library), std::string::npos) << library;
    }
}

#ifdef NORVO_TESTS_HAVE_ASAN

// Named, and kept out of line, so the report's stack shows it by name.
[[gnu::noinline]] void loseTenIntsInASlot()
{
    int* volatile lost = new int[10];
    lost[0] = 1;
    lost = nullptr;
}

// Runs in the death-test child: loses memory in a timer slot dispatched by
// the event loop, then reports leaks the way the process would at exit.
[[noreturn]] void leakUnderTheEventLoopAndCheck()
{
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&loop] {
        loseTenIntsInASlot();
        loop.quit();
    });
    loop.exec();
    const bool leaked = __lsan_do_recoverable_leak_check() != 0;
    std::_Exit(leaked ? 23 : 0);
}

// Runs the leak in a fresh child (its own QApplication, the built-in rules
// only) that unwinds allocation stacks fast or in full.
void expectLeakReported(bool fullUnwinding, const char* reportPattern)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QByteArray unwinding =
        QByteArray(":fast_unwind_on_malloc=") + (fullUnwinding ? "0" : "1");
    ScopedEnv asan("ASAN_OPTIONS",
                   QByteArray(qgetenv("ASAN_OPTIONS") + ":detect_leaks=1:symbolize=1" + unwinding));
    ScopedEnv lsan("LSAN_OPTIONS", QByteArray("exitcode=23" + unwinding));
    ScopedEnv ubsan("UBSAN_OPTIONS", QByteArray(qgetenv("UBSAN_OPTIONS") + unwinding));
    EXPECT_EXIT(leakUnderTheEventLoopAndCheck(), ::testing::ExitedWithCode(23), reportPattern);
}

#endif

TEST(LeakReport, OurLeakInASlotRunByTheEventLoopIsReportedWithFullUnwinding)
{
#ifndef NORVO_TESTS_HAVE_ASAN
    GTEST_SKIP() << "needs a build with AddressSanitizer (NORVO_SANITIZE=address)";
#else
    // Our function on the stack, and GLib's dispatch below it: the frame a
    // rule naming GLib would have matched.
    expectLeakReported(true, "detected memory leaks.*loseTenIntsInASlot.*g_main_context_dispatch");
#endif
}

TEST(LeakReport, OurLeakInASlotRunByTheEventLoopIsReportedWithFastUnwinding)
{
#ifndef NORVO_TESTS_HAVE_ASAN
    GTEST_SKIP() << "needs a build with AddressSanitizer (NORVO_SANITIZE=address)";
#else
    expectLeakReported(false, "detected memory leaks.*loseTenIntsInASlot");
#endif
}

} // namespace
} // namespace norvo
