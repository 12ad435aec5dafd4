#include <cstddef>
#include <cstdlib>
#include <string_view>

#include <QApplication>
#include <QStandardPaths>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Whether the sanitizer records allocation stacks with its full unwinder
// (fast_unwind_on_malloc=0). It reads ASAN_OPTIONS, then LSAN_OPTIONS, then
// UBSAN_OPTIONS, a later setting overriding an earlier one.
bool unwindsAllocationsInFull()
{
    constexpr std::string_view key = "fast_unwind_on_malloc=";
    constexpr std::string_view separators = " ,:\t\n\r";
    bool full = false;
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
        const char* options = std::getenv(name);
        for (std::string_view rest = options ? options : ""; !rest.empty();) {
            const std::size_t end = rest.find_first_of(separators);
            const std::string_view option = rest.substr(0, end);
            rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
            if (!option.starts_with(key))
                continue;
            const std::string_view value = option.substr(key.size());
            if (value == "0" || value == "false" || value == "no")
                full = true;
            else if (value == "1" || value == "true" || value == "yes")
                full = false;
        }
    }
    return full;
}

} // namespace

// What system libraries allocate once and keep, or drop, for the life of the
// process is theirs, not ours. The rules name the functions that make such
// allocations, never a library whose frames can lie below ours: LeakSanitizer
// matches a rule against every frame of a stack, and with full unwinding every
// slot, timer and coroutine run by the event loop has GLib frames below it, so
// a rule naming GLib would hide our own leaks there too. A suppressed block
// also hides the blocks only it reaches. GLib is stripped, so its constructor
// is known by the loader's frame (which would also cover a static initialiser
// of our shared plug-ins, nothing else of ours). The fast unwinder, the
// default, loses the stack at the first frame without a frame pointer, inside
// the library that allocates; there the only name left is that library's
// allocator, never on the stack of a block our code allocates.
extern "C" const char* __lsan_default_suppressions()
{
    if (unwindsAllocationsInFull()) {
        // Constructors the loader runs: GLib's (quark table, orphaned on growth), libsrt's.
        return "leak:_dl_init\n"
               // GStreamer's pulse device provider drops this context when no sound server answers.
               "leak:pa_context_new_with_proplist\n";
    }
    // GLib's quark table as far as the fast unwinder sees it: GLib's allocator.
    return "leak:^g_malloc$\n"
           // The pulse device provider's context, likewise: PulseAudio's allocator.
           "leak:^pa_xmalloc0$\n"
           // libsrt's constructor has no name at all, and libsrt never calls into our code.
           "leak:libsrt-gnutls.so\n";
}

namespace {

void setDefault(const char* name, const QByteArray& value)
{
    if (qEnvironmentVariableIsEmpty(name))
        qputenv(name, value);
}

} // namespace

// Every test binary runs with a real QApplication. The offscreen platform is
// the default because gtest_discover_tests runs the binary at build time,
// where no display may exist.
int main(int argc, char** argv)
{
    setDefault("QT_QPA_PLATFORM", "offscreen");
    setDefault("NORVO_THEME", "light");
    setDefault("NORVO_SOURCE_DIR", NORVO_TESTS_SOURCE_DIR);
    setDefault("NORVO_BUILD_DIR", NORVO_TESTS_BUILD_DIR);
    // Each test process gets a home of its own: the test-mode folders live
    // under it, and tests running side by side must not share one
    // preferences file.
    QTemporaryDir home;
    if (home.isValid())
        qputenv("HOME", QFile::encodeName(home.path()));
    // Tests never touch the user's real application folders.
    QStandardPaths::setTestModeEnabled(true);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("norvo_palen_files_tests"));
    QApplication::setEffectEnabled(Qt::UI_AnimateCombo, false);
    const int code = RUN_ALL_TESTS();
    // The process ends the way the app does, through a quit: folder walks a
    // test left running are stopped and waited for, and pending saves are
    // written, while the toolkit still lives, not among the exit-time
    // destructors of the statics those threads use.
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    QApplication::exec();
    return code;
}
