#pragma once

#include <QList>
#include <QWidget>

#include "norvo_media/services/media_library.h"

class QLabel;

namespace norvo {

class FilerThumbnail;

/** @brief The strip under the filer's card: small thumbnails of the next four items. */
class FilerUpNext : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSlots = 4;
    static constexpr int kRowHeight = 56;
    static constexpr int kGap = 8;
    static constexpr int kThumbnailSize = 256;

    explicit FilerUpNext(MediaLibrary& library, QWidget* parent = nullptr);

    // Shows the items from `start` on that exist, at most four; with none
    // the strip is hidden.
    void showFrom(const QList<LibraryItem>& items, qsizetype start);
    // The items in the slots, in order.
    QList<LibraryItem> shown() const;
    QLabel* label() const { return m_label; }

private:
    class Slot;

    MediaLibrary& m_library;
    QLabel* m_label;
    QList<Slot*> m_slots;
};

} // namespace norvo
