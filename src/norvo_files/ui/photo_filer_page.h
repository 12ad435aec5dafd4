#pragma once

#include <QString>
#include <QWidget>

#include "norvo_files/ui/filer_grid_page.h"

namespace norvo {

class PhotoFiler;

/** @brief Goes through a list of photos and videos one card at a time: swiped left deletes, up leaves unfiled, right files, down undoes. */
class PhotoFilerPage : public QWidget
{
    Q_OBJECT
public:
    /**
     * `items`: the list to go through, asked once; without a provider (or
     * when it gives nothing) the filer's daily queue. `marksReviewed`: opened
     * as the daily filer, so showing it counts as the day's review.
     * `filedView` is handed on to the grid.
     */
    PhotoFilerPage(QString title, FilerGridPage::Provider items, PhotoFiler& filer,
                   bool marksReviewed = false, bool filedView = false, QWidget* parent = nullptr);
    ~PhotoFilerPage() override;

private:
    QString m_title;
    FilerGridPage::Provider m_items;
    PhotoFiler& m_filer;
    bool m_marksReviewed;
    bool m_filedView;
};

} // namespace norvo
