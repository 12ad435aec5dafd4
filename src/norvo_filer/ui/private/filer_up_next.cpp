/*
 * Shows a run of a list's items in a fixed row of four slots, under a label. A call to showFrom
 * hands each slot an item or nothing, and the slot makes, refills or hides its thumbnail and the
 * caps drawn over it. Each slot keeps a copy of its item, which is what shown reads back, so the
 * caller's list need not outlive the call.
 */
#include "norvo_filer/ui/private/filer_up_next.h"

#include <optional>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "norvo_filer/ui/filer_thumbnail.h"
#include "norvo_filer/ui/private/corner_caps.h"
#include "norvo_ui/theme/icon_font.h"

namespace norvo {

namespace {

constexpr qreal kRadius = 8;
constexpr int kBadgeSize = 14;
constexpr int kBadgeInset = 4;

/** @brief The rounded corners of a slot, with the video badge when the item is a video. */
class SlotCaps : public CornerCaps
{
public:
    explicit SlotCaps(QWidget* parent) : CornerCaps(kRadius, parent) {}

    void setVideo(bool video)
    {
        if (video == m_video)
            return;
        m_video = video;
        update();
    }

protected:
    void paintInside(QPainter& painter, const QRectF& area) override
    {
        if (!m_video)
            return;
        const qreal ratio = devicePixelRatioF();
        // The badge is placed by its top left corner: in an area ending at (100, 56) it starts at
        // (82, 38), which leaves 4 free to the right and below.
        const QPointF at(area.right() - kBadgeInset - kBadgeSize,
                         area.bottom() - kBadgeInset - kBadgeSize);
        // A dark halo keeps the white badge visible on a white frame.
        QColor halo(Qt::black);
        halo.setAlphaF(0.45f);
        const QPixmap shade = IconFont::pixmap(QStringLiteral("videocam"), halo, kBadgeSize, ratio);
        for (const QPointF offset : {QPointF(-1, 0), QPointF(1, 0), QPointF(0, -1), QPointF(0, 1)})
            painter.drawPixmap(at + offset, shade);
        // Drawn last, so the white covers the middle of the four shades and leaves just their rim.
        painter.drawPixmap(
            at, IconFont::pixmap(QStringLiteral("videocam"), Qt::white, kBadgeSize, ratio));
    }

private:
    bool m_video = false;
};

} // namespace

/** @brief One place of the strip: a thumbnail, or nothing. */
class FilerUpNext::Slot : public QWidget
{
public:
    Slot(MediaLibrary& library, QWidget* parent)
        : QWidget(parent), m_library(library), m_caps(new SlotCaps(this))
    {
        setFixedHeight(kRowHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        m_caps->hide();
    }

    // The thumbnail widget is made for the slot's first item and reused from then on. An empty
    // slot hides its children but stays in the row itself, so the other slots keep their width.
    void setItem(std::optional<LibraryItem> item)
    {
        m_item = std::move(item);
        if (!m_item) {
            if (m_thumbnail)
                m_thumbnail->hide();
            m_caps->hide();
            return;
        }
        if (!m_thumbnail) {
            m_thumbnail = new FilerThumbnail(*m_item, m_library, kThumbnailSize, this);
            // A resize that came before the thumbnail existed passed it by, so it takes the slot's
            // present size here.
            m_thumbnail->setGeometry(rect());
        } else {
            m_thumbnail->setItem(*m_item);
        }
        m_thumbnail->show();
        m_caps->setVideo(m_item->kind == CameraKind::video);
        m_caps->show();
        // The caps are made in the constructor, so a thumbnail created later stacks above them and
        // would cover the corners and the badge.
        m_caps->raise();
    }
    const std::optional<LibraryItem>& item() const { return m_item; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        if (m_thumbnail)
            m_thumbnail->setGeometry(rect());
        m_caps->setGeometry(rect());
    }

private:
    MediaLibrary& m_library;
    std::optional<LibraryItem> m_item;
    FilerThumbnail* m_thumbnail = nullptr;
    SlotCaps* m_caps;
};

FilerUpNext::FilerUpNext(MediaLibrary& library, QWidget* parent)
    : QWidget(parent), m_library(library), m_label(new QLabel(tr("Up next"), this))
{
    setObjectName(QStringLiteral("filerUpNext"));
    m_label->setProperty("norvoText", QStringLiteral("labelSmall"));
    m_label->setProperty("norvoInk", QStringLiteral("onSurfaceVariant"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(m_label);
    auto* row = new QHBoxLayout;
    row->setSpacing(kGap);
    for (int i = 0; i < kSlots; ++i) {
        auto* slot = new Slot(m_library, this);
        m_slots.append(slot);
        row->addWidget(slot, 1);
    }
    column->addLayout(row);
}

// With ten items and a start of 8, the first two slots show items 8 and 9 and the others are
// emptied. A start of 10 empties all four and hides the strip; a negative start counts as 0.
void FilerUpNext::showFrom(const QList<LibraryItem>& items, qsizetype start)
{
    const qsizetype first = std::max<qsizetype>(start, 0);
    for (int i = 0; i < kSlots; ++i) {
        const qsizetype at = first + i;
        m_slots[i]->setItem(at < items.size() ? std::optional<LibraryItem>(items[at])
                                              : std::nullopt);
    }
    setVisible(first < items.size());
}

QList<LibraryItem> FilerUpNext::shown() const
{
    QList<LibraryItem> result;
    // Asks for isHidden rather than isVisible, so a strip set to show inside a page that is not on
    // screen yet still reports its items.
    if (isHidden())
        return result;
    for (const Slot* slot : m_slots)
        if (slot->item())
            result.append(*slot->item());
    return result;
}

} // namespace norvo
