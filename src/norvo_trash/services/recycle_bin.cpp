#include "norvo_files/services/file_browser.h"
#include "norvo_trash/trash.h"

namespace norvo {

namespace {

QCoro::Task<QStringList> browserRoots()
{
    QStringList paths;
    for (const FileRoot& root : co_await FileBrowser::roots())
        paths.append(root.path);
    co_return paths;
}

NorvoTrash::RootsProvider& overridingRoots()
{
    static NorvoTrash::RootsProvider roots;
    return roots;
}

} // namespace

NorvoTrash& RecycleBin::instance()
{
    // Asked afresh on every operation: a stick plugged in since the last
    // one brings its own bin.
    static NorvoTrash trash([]() -> QCoro::Task<QStringList> {
        if (const auto roots = overridingRoots())
            co_return co_await roots();
        co_return co_await browserRoots();
    });
    return trash;
}

void RecycleBin::setRootsForTesting(NorvoTrash::RootsProvider roots)
{
    overridingRoots() = std::move(roots);
}

} // namespace norvo
