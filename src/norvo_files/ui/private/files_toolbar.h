#pragma once

#include <QScrollArea>

namespace norvo {

class FilesView;
class NorvoToolButton;

/**
 * @brief The Files tab's row of tools, scrolled sideways when narrow; each
 * tool is enabled only while it can act on what is ticked.
 */
class FilesToolbar : public QScrollArea
{
    Q_OBJECT
public:
    FilesToolbar(FilesView& view, QWidget* parent);

    // Enables the tools for the view's ticks, folder and running action.
    void refresh();

private:
    FilesView& m_view;
    NorvoToolButton* m_info;
    NorvoToolButton* m_undo;
    NorvoToolButton* m_tickAll;
    NorvoToolButton* m_untickAll;
    NorvoToolButton* m_newFolder;
    NorvoToolButton* m_newFile;
    NorvoToolButton* m_copyTo;
    NorvoToolButton* m_moveTo;
    NorvoToolButton* m_share;
    // "Edit video" or "Edit photo", shown while one such file is ticked.
    NorvoToolButton* m_edit;
    NorvoToolButton* m_rename;
    NorvoToolButton* m_delete;
    NorvoToolButton* m_refresh;
};

} // namespace norvo
