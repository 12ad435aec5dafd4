#include "norvo_trash/services/trash.h"

namespace norvo {

namespace {

NorvoTrash::RootsProvider& handedRoots()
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
        if (const auto roots = handedRoots())
            co_return co_await roots();
        co_return QStringList();
    });
    return trash;
}

void RecycleBin::setRoots(NorvoTrash::RootsProvider roots)
{
    handedRoots() = std::move(roots);
}

} // namespace norvo
