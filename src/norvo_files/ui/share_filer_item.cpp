#include "norvo_files/ui/share_filer_item.h"

#include <QWidget>

#include "norvo_files/services/photo_filer.h"

namespace norvo {

QCoro::Task<void> shareFilerItem(QWidget* context, LibraryItem item, PhotoFiler& filer)
{
    co_await shareFilerItem(context, std::move(item), filer, std::nullopt);
}

QCoro::Task<void> shareFilerItem(QWidget*, LibraryItem, PhotoFiler&, std::optional<QString>)
{
    // Not shared yet: the share step is being built.
    co_return;
}

} // namespace norvo
