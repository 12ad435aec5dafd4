#include "norvo_ui/controls/norvo_panel.h"

#include <QEvent>
#include <QVBoxLayout>

#include "norvo_ui/controls/norvo_bevel.h"
#include "norvo_ui/controls/norvo_motion.h"
#include "norvo_ui/controls/norvo_panel_header.h"

namespace norvo {

namespace {
constexpr int kBodySide = 12;
constexpr int kBodyBelow = 16;
constexpr qreal kRadius = 16;
} // namespace

NorvoPanel::NorvoPanel(const QString& icon, const QString& title, QWidget* child, QWidget* parent)
    : QWidget(parent)
    , m_header(new NorvoPanelHeader(icon, title))
    , m_body(new QWidget)
    , m_child(child)
{
    auto* inside = new QWidget;
    auto* column = new QVBoxLayout(inside);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_header);
    column->addWidget(m_body);
    m_bevel = new NorvoBevel(inside, kRadius);
    // As tall as its header and open body, never stretched by a neighbour in the same row.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_bevel);

    // The child is placed by hand at the top of a clipping body, so that while the
    // body's height animates the child keeps its size and is revealed from the top.
    if (m_child) {
        m_child->setParent(m_body);
        m_child->installEventFilter(this);
    }
    m_body->installEventFilter(this);
    m_body->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setBodyHeight(0);
    m_body->hide();

    m_fold.setDuration(kFoldMs);
    m_fold.setEasingCurve(QEasingCurve::InOutCubic);
    connect(&m_fold, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { setBodyHeight(v.toInt()); });
    connect(&m_fold, &QVariantAnimation::finished, this, [this] {
        if (!m_open)
            m_body->hide();
    });
    connect(m_header, &NorvoPanelHeader::clicked, this, &NorvoPanel::tapped);
}

QString NorvoPanel::summary() const
{
    return m_header->summary();
}

void NorvoPanel::setSummary(const QString& summary)
{
    m_header->setSummary(summary);
}

bool NorvoPanel::isAlert() const
{
    return m_header->isAlert();
}

void NorvoPanel::setAlert(bool alert)
{
    m_header->setAlert(alert);
}

QString NorvoPanel::title() const
{
    return m_header->title();
}

int NorvoPanel::bodyTarget() const
{
    if (!m_open || !m_child)
        return 0;
    const int width = std::max(0, m_body->width() - 2 * kBodySide);
    const int childHeight = m_child->hasHeightForWidth() ? m_child->heightForWidth(width) : m_child->sizeHint().height();
    return childHeight + kBodyBelow;
}

void NorvoPanel::setBodyHeight(int height)
{
    m_body->setFixedHeight(height);
}

void NorvoPanel::setOpen(bool open)
{
    if (open == m_open)
        return;
    m_open = open;
    m_header->setOpen(open);
    if (open) {
        m_body->show();
        if (m_child)
            m_child->show();
    }
    if (!isVisible()) {
        // Nothing to watch yet: a panel built open shows open from its first frame.
        m_fold.stop();
        setBodyHeight(bodyTarget());
        m_body->setVisible(open);
        return;
    }
    NorvoMotion::run(m_fold, m_body->height(), bodyTarget());
}

bool NorvoPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_body && event->type() == QEvent::Resize && m_child) {
        const int width = std::max(0, m_body->width() - 2 * kBodySide);
        const int childHeight =
            m_child->hasHeightForWidth() ? m_child->heightForWidth(width) : m_child->sizeHint().height();
        m_child->setGeometry(kBodySide, 0, width, childHeight);
        // A new width can change the child's height; an open, settled body follows it.
        if (m_open && m_fold.state() != QAbstractAnimation::Running && m_body->height() != bodyTarget())
            setBodyHeight(bodyTarget());
    }
    if (watched == m_child && event->type() == QEvent::LayoutRequest && m_open &&
        m_fold.state() != QAbstractAnimation::Running) {
        setBodyHeight(bodyTarget());
        const int width = std::max(0, m_body->width() - 2 * kBodySide);
        m_child->setGeometry(kBodySide, 0, width, bodyTarget() - kBodyBelow);
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace norvo
