#pragma once

#include <QList>

#include "image_editor/ui/sub_editor_screen.h"

namespace image_editor {

class LookTile;

/** @brief The named looks, each a live thumbnail of the photo itself; choosing one is a step. */
class FilterEditor : public SubEditorScreen
{
    Q_OBJECT
public:
    // The thumbnails are rendered at twice their side so they stay sharp on HiDPI screens.
    static constexpr int kThumbPixels = 136;

    explicit FilterEditor(EditorSession& session);

    QString title() const override { return QStringLiteral("Filter"); }
    void sync() override;

    const QList<LookTile*>& tiles() const { return m_tiles; }

private:
    void choose(const QString& filter);
    void renderThumbnails();

    QList<LookTile*> m_tiles;
    // The state the thumbnails show, so a step elsewhere that does not change
    // them (a filter chosen) costs no new thumbnails.
    EditState m_thumbState;
    bool m_haveThumbs = false;
};

} // namespace image_editor
