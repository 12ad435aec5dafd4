/*
 * Offers the filters as a row of thumbnails of the photo being edited. A click pushes a step to
 * the document's history and changes no tile itself; sync then reads the filter back from the
 * document, so undo and redo move the mark in the same way. Thumbnails are rendered again just
 * when something they show has changed.
 */
#include "image_editor/ui/filter_editor.h"

#include <QHBoxLayout>
#include <QScrollArea>

#include "image_editor/core/edit_document.h"
#include "image_editor/core/filters.h"
#include "image_editor/core/operations.h"
#include "image_editor/ui/look_tile.h"

namespace image_editor {

FilterEditor::FilterEditor(EditorSession& session) : SubEditorScreen(session)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 6, 16, 6);
    layout->setSpacing(4);
    // The extra first entry is the empty name, shown as None, which gives a way back to the photo
    // without a filter.
    QStringList names{QString()};
    names += filterNames();
    for (const QString& name : names) {
        auto* tile = new LookTile(name, name.isEmpty() ? QStringLiteral("None") : name);
        layout->addWidget(tile);
        // The name is captured by value because the loop variable is gone by the time of the
        // click.
        connect(tile, &QAbstractButton::clicked, this, [this, name] { choose(name); });
        m_tiles.append(tile);
    }
    layout->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("filterList"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(row);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Measured after the tiles are in the row. The 14 pixels on top of its height leave room for
    // the horizontal scroll bar, as nothing can be scrolled vertically.
    scroll->setFixedHeight(row->sizeHint().height() + 14);
    scroll->viewport()->setAutoFillBackground(false);
    // This has to follow setWidget, which turns the background filling of its widget on.
    row->setAutoFillBackground(false);
    setControls(scroll);
    sync();
}

void FilterEditor::choose(const QString& filter)
{
    const QString before = m_session.document.state().filter;
    // Choosing the current filter again would otherwise add a step that undoes nothing visible.
    if (before == filter)
        return;
    m_session.document.history().push(std::make_unique<SetFilter>(before, filter));
}

void FilterEditor::sync()
{
    const QString current = m_session.document.state().filter;
    for (LookTile* tile : m_tiles)
        tile->setChecked(tile->filter() == current);
    renderThumbnails();
}

void FilterEditor::renderThumbnails()
{
    // Thumbnails show the edit as it is (turns, crop, tune) in each look; the
    // look itself and the strokes over the photo do not change them.
    EditState state = m_session.document.state();
    state.filter.clear();
    state.strokes.clear();
    state.texts.clear();
    // The flag is needed for the first run: an untouched photo's state may equal the default one
    // in m_thumbState, and without the flag no thumbnail would be made.
    if (m_haveThumbs && state == m_thumbState)
        return;
    m_thumbState = state;
    m_haveThumbs = true;
    PictureRenderer& renderer = m_session.document.renderer();
    for (LookTile* tile : m_tiles) {
        QImage thumb =
            renderer.filterThumbnail(state, tile->filter(), QSize(kThumbPixels, kThumbPixels));
        // At a ratio of 2 the 136 pixels take up 68 logical ones.
        thumb.setDevicePixelRatio(2.0);
        tile->setThumbnail(thumb);
    }
}

} // namespace image_editor
