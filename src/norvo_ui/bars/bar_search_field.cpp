/*
 * Draws a rounded search pill around a frameless QLineEdit, an icon and a clear button, and
 * reports only the user's own edits. Typing and the clear button both end in changed(), while
 * setText() goes straight to the edit and stays silent. Whatever alters the text, textChanged
 * leads to refresh(), which shows or hides the clear button and also reapplies the theme's
 * colours; a palette or style change on the widget takes the same path.
 */
#include "norvo_ui/bars/bar_search_field.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include "norvo_ui/controls/neon_icon.h"
#include "norvo_ui/theme/icon_font.h"
#include "norvo_ui/theme/norvo_colors.h"
#include "norvo_ui/theme/theme_controller.h"

namespace norvo {

namespace {
constexpr int kSearchIcon = 22;
constexpr int kClearIcon = 18;
constexpr qreal kFillOpacity = 0.14;
constexpr qreal kOutlineOpacity = 0.55;
} // namespace

BarSearchField::BarSearchField(const QString& hint, QWidget* parent)
    : QWidget(parent), m_icon(new NeonIcon(QStringLiteral("search"), kSearchIcon, this)),
      m_edit(new QLineEdit(this)), m_clear(new QToolButton(this))
{
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 6, 0);
    row->setSpacing(8);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);

    // The pill is the field's look; the edit inside draws no fill or outline of its own.
    m_edit->setFrame(false);
    m_edit->setStyleSheet(
        QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0px; }"));
    m_edit->setPlaceholderText(hint);
    m_edit->setAccessibleName(hint);
    m_edit->setFont(ThemeController::current().text.bodyMedium.font());
    m_edit->installEventFilter(this);
    row->addWidget(m_edit, 1, Qt::AlignVCenter);

    m_clear->setAutoRaise(true);
    m_clear->setFixedSize(28, 28);
    m_clear->setIconSize(QSize(kClearIcon, kClearIcon));
    m_clear->setToolTip(QStringLiteral("Clear search"));
    m_clear->setAccessibleName(QStringLiteral("Clear search"));
    m_clear->setProperty("norvoIconButton", true);
    // Clicking the button leaves keyboard focus where it is, so a user who was typing can go on
    // with a new search at once.
    m_clear->setFocusPolicy(Qt::NoFocus);
    row->addWidget(m_clear, 0, Qt::AlignVCenter);

    // textEdited fires for typing but not for setText() or clear(), whereas textChanged fires for
    // both; the first keeps programmatic changes out of changed(), the second keeps the clear
    // button in step with the text.
    connect(m_edit, &QLineEdit::textEdited, this, &BarSearchField::changed);
    connect(m_edit, &QLineEdit::textChanged, this, &BarSearchField::refresh);
    connect(m_clear, &QToolButton::clicked, this, [this] {
        // clear() counts as a programmatic change, so textEdited stays quiet and the empty text
        // has to be reported by hand.
        m_edit->clear();
        Q_EMIT changed(QString());
    });
    refresh();
}

QString BarSearchField::text() const
{
    return m_edit->text();
}

void BarSearchField::setText(const QString& text)
{
    m_edit->setText(text);
}

QSize BarSearchField::minimumSizeHint() const
{
    // The least room the app bar keeps for a middle control.
    return {72, kHeight};
}

QString BarSearchField::hint() const
{
    return m_edit->placeholderText();
}

void BarSearchField::refresh()
{
    m_clear->setVisible(!m_edit->text().isEmpty());
    const Theme theme = ThemeController::current();
    m_clear->setIcon(
        IconFont::icon(QStringLiteral("close"), theme.scheme.onSurfaceVariant, kClearIcon));
    QPalette palette = m_edit->palette();
    palette.setColor(QPalette::Text, theme.scheme.onSurface);
    QColor hintColour = theme.scheme.onSurfaceVariant;
    hintColour.setAlphaF(0.7f);
    palette.setColor(QPalette::PlaceholderText, hintColour);
    m_edit->setPalette(palette);
}

bool BarSearchField::eventFilter(QObject* watched, QEvent* event)
{
    // The app style gives every line edit the roomy field margins when it polishes
    // it; inside the 40-high pill the text sits 8 above and below instead.
    if (watched == m_edit && event->type() == QEvent::Polish)
        m_edit->setTextMargins(0, 0, 0, 0);
    return QWidget::eventFilter(watched, event);
}

void BarSearchField::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // refresh() sets the palette of the edit, not of this widget, so it does not set off another
    // palette change here.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        refresh();
}

void BarSearchField::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A 1-wide pen is centred on the path, so half a pixel on each side keeps the outline inside
    // the widget; at 40 high the pill is 39 and its radius 19.5.
    const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = pill.height() / 2;
    QPainterPath path;
    path.addRoundedRect(pill, radius, radius);
    painter.fillPath(path, NorvoColors::softOver(pill, kFillOpacity));
    QColor outline = NorvoColors::accent();
    outline.setAlphaF(static_cast<float>(kOutlineOpacity));
    painter.setPen(QPen(outline, 1.0));
    painter.drawPath(path);
}

} // namespace norvo
