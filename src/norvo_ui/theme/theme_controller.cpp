/*
 * Holds the current theme and pushes it into the whole application: style, fonts, palettes and
 * style sheet. The starting brightness comes from an environment override, else from the desktop,
 * whose later changes arrive through a signal. Once applied to an application, a change of
 * brightness first lays snapshots of the old look over the visible windows, then installs the new
 * look beneath them and finally tells listeners. An application-wide event filter also repositions
 * tooltips.
 */
#include "norvo_ui/theme/theme_controller.h"

#include <algorithm>

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHelpEvent>
#include <QLabel>
#include <QPropertyAnimation>
#include <QScreen>
#include <QToolTip>
#include <QWidget>

#include "norvo_ui/theme/desktop_appearance.h"
#include "norvo_ui/theme/theme_style.h"

namespace norvo {

namespace {

// The QPointer turns null when the controller is destroyed, so later lookups get null instead of a
// dangling pointer.
QPointer<ThemeController>& activeController()
{
    static QPointer<ThemeController> controller;
    return controller;
}

// Tooltips float 56 above the centre of what they explain, so the pointer
// never covers them; below is used only when there is no room above.
constexpr int kTooltipLift = 56;
constexpr int kTooltipScreenMargin = 16;

/** @brief Moves every tooltip above its anchor instead of below the pointer. */
class TooltipPlacer : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ToolTip)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        // Widgets without tooltip text of their own keep their normal handling, so those that
        // answer the event themselves still work.
        if (!widget || widget->toolTip().isEmpty())
            return false;
        auto* help = static_cast<QHelpEvent*>(event);
        // The tip must be shown before it can be found and moved. Returning true afterwards keeps
        // the widget's default handler from showing it again at the pointer.
        QToolTip::showText(help->globalPos(), widget->toolTip(), widget, widget->rect());
        place(widget);
        return true;
    }

private:
    static void place(QWidget* anchor)
    {
        // Qt offers no public access to its tooltip window, so it is recognised by object name
        // among the visible top-level widgets.
        QWidget* tip = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->objectName() == QLatin1String("qtooltip_label") && top->isVisible())
                tip = top;
        }
        if (!tip)
            return;
        const QPoint centre = anchor->mapToGlobal(anchor->rect().center());
        const QSize size = tip->sizeHint();
        QPoint at(centre.x() - size.width() / 2, centre.y() - kTooltipLift - size.height());
        if (const QScreen* screen = anchor->screen()) {
            const QRect area = screen->availableGeometry().adjusted(kTooltipScreenMargin, 0,
                                                                    -kTooltipScreenMargin, 0);
            // On a screen spanning x 0 to 1919 the area runs from 16 to 1903, so a tip 200 wide
            // starts at 1703 at most. The inner max keeps the upper bound from falling below the
            // lower one when the tip is wider than the area, as std::clamp requires.
            at.setX(std::clamp(at.x(), area.left(),
                               std::max(area.left(), area.right() - size.width())));
            if (at.y() < area.top())
                at.setY(centre.y() + kTooltipLift);
        }
        tip->move(at);
    }
};

} // namespace

ThemeController::ThemeController(QObject* parent) : ThemeController(nullptr, parent)
{
    // The delegated constructor has already read the override but had no desktop to ask, so the
    // theme is set again here. When pinned, no desktop watcher is created at all.
    if (!m_pinned) {
        m_desktop = new DesktopAppearance(this);
        m_theme = AppTheme::of(m_desktop->brightness());
        connect(m_desktop, &DesktopAppearance::brightnessChanged, this,
                &ThemeController::setBrightness);
    }
}

ThemeController::ThemeController(DesktopAppearance* desktop, QObject* parent)
    : QObject(parent), m_pinned(pinnedByEnvironment()), m_desktop(desktop)
{
    Brightness start = Brightness::light;
    if (m_pinned)
        start = *m_pinned;
    else if (m_desktop)
        start = m_desktop->brightness();
    m_theme = AppTheme::of(start);
    // A pinned brightness leaves the signal unconnected, so desktop changes cannot override it.
    if (m_desktop && !m_pinned) {
        connect(m_desktop, &DesktopAppearance::brightnessChanged, this,
                &ThemeController::setBrightness);
    }
}

ThemeController::~ThemeController() = default;

std::optional<Brightness> ThemeController::pinnedByEnvironment()
{
    // Spaces and case are ignored, so " Dark " pins dark; an unset variable or any other word pins
    // nothing.
    const QString value = qEnvironmentVariable("NORVO_THEME").trimmed().toLower();
    if (value == QLatin1String("dark"))
        return Brightness::dark;
    if (value == QLatin1String("light"))
        return Brightness::light;
    return std::nullopt;
}

ThemeController* ThemeController::active()
{
    return activeController();
}

Theme ThemeController::current()
{
    if (const ThemeController* controller = activeController())
        return controller->theme();
    return AppTheme::light();
}

void ThemeController::apply(QApplication& app)
{
    m_app = &app;
    activeController() = this;
    // A repeated call reuses the style and the tooltip filter, and only installs the look again.
    if (!m_style) {
        // The application owns its style and deletes it when replaced.
        m_style = new ThemeStyle(m_theme);
        QApplication::setStyle(m_style);
        app.installEventFilter(new TooltipPlacer(this));
    }
    installLook();
}

void ThemeController::setBrightness(Brightness brightness)
{
    if (brightness == m_theme.brightness)
        return;
    // The snapshots must be taken while the old theme is still installed; after the next steps
    // they would already show the new one.
    if (m_app)
        fadeVisibleWindows();
    m_theme = AppTheme::of(brightness);
    if (m_app)
        installLook();
    // Sent last, so listeners that read the theme or the application palette find the new values.
    Q_EMIT changed();
}

void ThemeController::installLook()
{
    // The style gets the theme first, so repaints set off by the calls below draw with it. m_app
    // must be set before this runs.
    if (m_style)
        m_style->setTheme(m_theme);
    QFont font = m_theme.text.bodyMedium.font();
    QApplication::setFont(font);
    // QToolTip keeps its own font and palette, so both are set apart from the application's.
    QToolTip::setFont(m_theme.text.titleMedium.withWeight(QFont::Bold).font());
    const QPalette palette = ThemeStyle::paletteOf(m_theme);
    QApplication::setPalette(palette);
    QToolTip::setPalette(palette);
    m_app->setStyleSheet(ThemeStyle::styleSheetOf(m_theme));
}

void ThemeController::fadeVisibleWindows()
{
    // The old look is photographed and laid over each window; the new look is
    // installed underneath and the photograph fades out, so the change reads
    // as one cross-fade however many widgets repaint.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || window->windowType() == Qt::ToolTip ||
            window->windowType() == Qt::Popup || window->width() <= 0 || window->height() <= 0)
            continue;
        const QPixmap before = window->grab();
        auto* overlay = new QLabel(window);
        overlay->setObjectName(QStringLiteral("norvoThemeFade"));
        // Clicks pass through to the live widgets while the snapshot fades.
        overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
        overlay->setPixmap(before);
        overlay->setGeometry(window->rect());
        auto* effect = new QGraphicsOpacityEffect(overlay);
        effect->setOpacity(1.0);
        overlay->setGraphicsEffect(effect);
        overlay->show();
        overlay->raise();
        // The animation and the effect belong to the overlay, so deleting the overlay when the
        // fade ends frees all three; if the window is destroyed earlier, they go with it.
        auto* fade = new QPropertyAnimation(effect, "opacity", overlay);
        fade->setDuration(kTransitionMs);
        fade->setStartValue(1.0);
        fade->setEndValue(0.0);
        fade->setEasingCurve(QEasingCurve::InOutCubic);
        connect(fade, &QPropertyAnimation::finished, overlay, &QObject::deleteLater);
        fade->start();
    }
}

} // namespace norvo
