#pragma once

#include <functional>

#include <QList>
#include <QWidget>

#include "norvo_media/services/media_library.h"

class QLabel;
class QListView;
class QStackedWidget;
class QStringListModel;

namespace norvo {

class NorvoAppBar;
class PhotoFiler;

/**
 * @brief A page of photo-library items under a title: a grid of the items
 * the provider gives, or "Nothing here." when it gives none. The provider is
 * asked again whenever the filer changes, so the grid follows the filer.
 */
class FilerGridPage : public QWidget
{
    Q_OBJECT
public:
    using Provider = std::function<QList<LibraryItem>()>;

    /** `filedView`: the items shown are the kept ones (their actions differ from the unfiled ones'). */
    FilerGridPage(QString title, Provider items, PhotoFiler& filer, bool filedView = false,
                  QWidget* parent = nullptr);

    QString title() const { return m_title; }
    bool isFiledView() const { return m_filedView; }
    NorvoAppBar* appBar() const { return m_bar; }
    /** The grid; hidden while the list is empty. */
    QListView* grid() const { return m_grid; }
    QLabel* emptyLabel() const { return m_empty; }

private:
    void reload();

    QString m_title;
    Provider m_items;
    bool m_filedView;
    NorvoAppBar* m_bar;
    QStackedWidget* m_body;
    QLabel* m_empty;
    QListView* m_grid;
    QStringListModel* m_model;
};

} // namespace norvo
