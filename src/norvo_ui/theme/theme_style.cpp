/*
 * Turns a Theme into what Qt widgets are painted from: a palette, a style sheet, and a proxy over
 * Fusion that draws fields and check boxes by hand. The palette and the sheet are computed from
 * the theme passed in, while the drawing code reads the stored copy, so a theme change has to
 * reach all three for the looks to agree. Dynamic properties choose a widget's look: sheet
 * selectors match some of them, polish turns some into geometry, and field painting reads its own
 * on each paint.
 */
#include "norvo_ui/theme/theme_style.h"

#include <algorithm>

#include <QAbstractButton>
#include <QHash>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegion>
#include <QRegularExpression>
#include <QStyleFactory>
#include <QStyleHintReturnMask>
#include <QStyleOption>

#include "norvo_ui/theme/norvo_colors.h"
#include "norvo_ui/theme/norvo_tint.h"

namespace norvo {

namespace {

// The sheet template spells this name out in its selectors, so a rename has to be made in both
// places.
const char* const kButtonProperty = "norvoButton";
// No sheet selector uses this one or the error property; only the code below reads them.
const char* const kFieldProperty = "norvoField";
const char* const kErrorProperty = "norvoError";

// The search bar's height is fixed; its radius of 24 is wider than half that
// height, so it draws as a pill and the pill is what we draw.
constexpr int kSearchHeight = 44;
// Serves both as the size reported to layouts and as the upper limit of the box that gets drawn.
constexpr int kIndicatorSize = 18;
constexpr qreal kCheckRadius = 6.0;
constexpr int kTooltipDelayMs = 300;
// Equals the 16px border-radius of QToolTip and QMenu in the sheet. If the two differ, the mask
// cuts into the rounded border or leaves corners outside it.
constexpr qreal kPopupRadius = 16.0;

// Replaces the alpha instead of multiplying it, so a colour that is already translucent ends up at
// exactly the given opacity.
QColor withOpacity(QColor colour, qreal opacity)
{
    colour.setAlphaF(static_cast<float>(opacity));
    return colour;
}

// Writes the alpha on the same 0..255 scale as the channels, so an opaque colour ends in 255.
QString css(const QColor& colour)
{
    const QColor c = colour.toRgb();
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alpha());
}

// State layers: a hovered or pressed control shows its content colour over
// its container at these opacities.
constexpr qreal kHoverLayer = 0.08;
constexpr qreal kPressedLayer = 0.12;

// Each @name@ is filled in by styleSheetOf and must be a role name or one of the tokens added
// there. A min-height excludes the border: an outlined button is 50 + 2 × 1 = 52 high, level with
// the filled one, and a chip is 30 + 2 = 32. The pill shapes come from radii of half those heights
// (26 and 16), so a height and its radius have to change together.
const char* const kSheetTemplate = R"(
QToolTip {
    color: @onInverseSurface@;
    background-color: @inverseSurface@;
    border: none;
    border-radius: 16px;
    padding: 8px 16px;
    font-size: 16px;
    font-weight: 700;
}
QMenu {
    background-color: @surfaceContainerLow@;
    border: 1px solid @outlineVariant@;
    border-radius: 16px;
    padding: 8px 0px;
}
QMenu::item {
    color: @onSurface@;
    background-color: transparent;
    padding: 10px 24px 10px 16px;
}
QMenu::item:selected { background-color: @onSurfaceHover@; }
QMenu::item:disabled { color: @onSurface38@; }
QMenu::separator { height: 1px; background-color: @outlineVariant@; margin: 8px 0px; }

QPushButton[norvoButton="filled"] {
    background-color: @primary@;
    color: @onPrimary@;
    border: none;
    border-radius: 26px;
    min-height: 52px;
    padding: 0px 24px;
    font-size: 16px;
    font-weight: 600;
}
QPushButton[norvoButton="filled"]:hover { background-color: @primaryHover@; }
QPushButton[norvoButton="filled"]:pressed { background-color: @primaryPressed@; }
QPushButton[norvoButton="filled"]:disabled { background-color: @onSurface12@; color: @onSurface38@; }

QPushButton[norvoButton="outlined"] {
    background-color: transparent;
    color: @primary@;
    border: 1px solid @outlineVariant@;
    border-radius: 26px;
    min-height: 50px;
    padding: 0px 24px;
    font-size: 14px;
    font-weight: 500;
}
QPushButton[norvoButton="outlined"]:hover { background-color: @primary8@; }
QPushButton[norvoButton="outlined"]:pressed { background-color: @primary12@; }
QPushButton[norvoButton="outlined"]:disabled { color: @onSurface38@; border-color: @onSurface12@; }

QPushButton[norvoButton="text"] {
    background-color: transparent;
    color: @primary@;
    border: none;
    border-radius: 20px;
    min-height: 40px;
    padding: 0px 12px;
    font-size: 14px;
    font-weight: 500;
}
QPushButton[norvoButton="text"]:hover { background-color: @primary8@; }
QPushButton[norvoButton="text"]:pressed { background-color: @primary12@; }
QPushButton[norvoButton="text"]:disabled { color: @onSurface38@; }

QPushButton[norvoButton="chip"] {
    background-color: transparent;
    color: @onSurfaceVariant@;
    border: 1px solid @outlineVariant@;
    border-radius: 16px;
    min-height: 30px;
    padding: 0px 16px;
    font-size: 14px;
    font-weight: 500;
}
QPushButton[norvoButton="chip"]:hover { background-color: @onSurfaceHover@; }
QPushButton[norvoButton="chip"]:checked {
    background-color: @secondaryContainer@;
    color: @onSecondaryContainer@;
    border-color: @secondaryContainer@;
}
QPushButton[norvoButton="chip"]:disabled { color: @onSurface38@; border-color: @onSurface12@; }

QScrollBar:vertical {
    background-color: @onSurface6@;
    width: 4px;
    margin: 2px 0px;
    border: none;
}
QScrollBar:horizontal {
    background-color: @onSurface6@;
    height: 4px;
    margin: 0px 2px;
    border: none;
}
QScrollBar::handle:vertical {
    background-color: @onSurface45@;
    border-radius: 2px;
    min-height: 24px;
}
QScrollBar::handle:horizontal {
    background-color: @onSurface45@;
    border-radius: 2px;
    min-width: 24px;
}
QScrollBar::add-line, QScrollBar::sub-line {
    width: 0px;
    height: 0px;
    border: none;
    background: none;
}
QScrollBar::add-page, QScrollBar::sub-page { background: none; }

QDialog { background-color: @surfaceContainerHigh@; }
*[norvoSurface="dialog"] {
    background-color: @surfaceContainerHigh@;
    border: none;
    border-radius: 24px;
}
*[norvoSurface="sheet"] {
    background-color: @surfaceContainerLow@;
    border: none;
    border-top-left-radius: 24px;
    border-top-right-radius: 24px;
}
*[norvoSurface="menu"] {
    background-color: @surfaceContainerLow@;
    border: 1px solid @outlineVariant@;
    border-radius: 16px;
}
*[norvoSurface="tooltip"] {
    color: @onInverseSurface@;
    background-color: @inverseSurface@;
    border: none;
    border-radius: 16px;
    padding: 8px 16px;
    font-size: 16px;
    font-weight: 700;
}
*[norvoText="appBarTitle"] {
    color: @onSurface@;
    font-size: 22px;
    font-weight: 600;
}
)";

// Builds one rule per type-scale style, setting size and weight but no colour. The names in the
// table are the values widgets carry in norvoText, so a style left out of it gets no font rule.
QString textStyleRules(const TypeScale& scale)
{
    const std::pair<const char*, const TextStyle*> styles[] = {
        {"displayLarge", &scale.displayLarge},     {"displayMedium", &scale.displayMedium},
        {"displaySmall", &scale.displaySmall},     {"headlineLarge", &scale.headlineLarge},
        {"headlineMedium", &scale.headlineMedium}, {"headlineSmall", &scale.headlineSmall},
        {"titleLarge", &scale.titleLarge},         {"titleMedium", &scale.titleMedium},
        {"titleSmall", &scale.titleSmall},         {"bodyLarge", &scale.bodyLarge},
        {"bodyMedium", &scale.bodyMedium},         {"bodySmall", &scale.bodySmall},
        {"labelLarge", &scale.labelLarge},         {"labelMedium", &scale.labelMedium},
        {"labelSmall", &scale.labelSmall},
    };
    QString rules;
    for (const auto& [name, style] : styles) {
        rules += QStringLiteral("*[norvoText=\"%1\"] { font-size: %2px; font-weight: %3; }\n")
                     .arg(QLatin1String(name))
                     .arg(style->pixelSize)
                     .arg(static_cast<int>(style->weight));
    }
    return rules;
}

// Flattens the curves to a polygon with whole-pixel points, because a region has no partial
// coverage. The corners are therefore stepped, not anti-aliased.
QRegion roundedRegion(const QRect& rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(rect), radius, radius);
    return QRegion(path.toFillPolygon().toPolygon());
}

// Accepts null, since drawing may happen without a widget; the answer is then false and the
// ordinary field look applies.
bool isSearchField(const QWidget* widget)
{
    return widget && widget->property(kFieldProperty).toString() == QLatin1String("search");
}

} // namespace

// The proxy takes ownership of the Fusion style created here. The theme is copied, so later
// changes to the caller's object have no effect.
ThemeStyle::ThemeStyle(const Theme& theme)
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))), m_theme(theme)
{
}

// Only replaces the copy that the drawing methods read. It does not repaint anything or rebuild
// the palette or the sheet.
void ThemeStyle::setTheme(const Theme& theme)
{
    m_theme = theme;
}

// Fills all three colour groups explicitly. Active and Inactive get the same colours, so a window
// looks the same when it loses focus; Disabled differs only in its ink and its highlight pair.
QPalette ThemeStyle::paletteOf(const Theme& theme)
{
    const ColorScheme& s = theme.scheme;
    QPalette p;
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        const QColor ink = disabled ? withOpacity(s.onSurface, 0.38) : s.onSurface;
        p.setColor(group, QPalette::Window, s.surface);
        p.setColor(group, QPalette::WindowText, ink);
        p.setColor(group, QPalette::Base, s.surfaceContainerLow);
        p.setColor(group, QPalette::AlternateBase, s.surfaceContainer);
        p.setColor(group, QPalette::Text, ink);
        p.setColor(group, QPalette::PlaceholderText, withOpacity(s.onSurfaceVariant, 0.7));
        p.setColor(group, QPalette::Button, s.surfaceContainerLow);
        p.setColor(group, QPalette::ButtonText, ink);
        p.setColor(group, QPalette::BrightText, s.error);
        p.setColor(group, QPalette::Highlight,
                   disabled ? withOpacity(s.onSurface, 0.12) : s.primary);
        // A disabled highlight is only a 12% tint, on which onPrimary could be hard to read, so
        // the faded ink is used there as well.
        p.setColor(group, QPalette::HighlightedText, disabled ? ink : s.onPrimary);
        p.setColor(group, QPalette::ToolTipBase, s.inverseSurface);
        p.setColor(group, QPalette::ToolTipText, s.onInverseSurface);
        p.setColor(group, QPalette::Link, s.primary);
        p.setColor(group, QPalette::LinkVisited, s.tertiary);
        p.setColor(group, QPalette::Light, s.surfaceContainerLowest);
        p.setColor(group, QPalette::Midlight, s.surfaceContainerHigh);
        p.setColor(group, QPalette::Mid, s.outlineVariant);
        p.setColor(group, QPalette::Dark, s.outline);
        p.setColor(group, QPalette::Shadow, s.shadow);
    }
    return p;
}

// Collects every colour token first, then fills the template in one pass and appends the
// type-scale rules.
QString ThemeStyle::styleSheetOf(const Theme& theme)
{
    const ColorScheme& s = theme.scheme;
    QHash<QString, QString> tokens;
    // Each scheme role becomes a token under its own name, so a role added to roles() can be used
    // in the template with no change here.
    for (const ColorScheme::Role& role : ColorScheme::roles())
        tokens.insert(QString::fromLatin1(role.name), css(s.*role.member));
    // The number in a derived token is its opacity in percent: onSurface38 is onSurface at 0.38.
    tokens.insert(QStringLiteral("onSurface6"), css(withOpacity(s.onSurface, 0.06)));
    tokens.insert(QStringLiteral("onSurface12"), css(withOpacity(s.onSurface, 0.12)));
    tokens.insert(QStringLiteral("onSurface38"), css(withOpacity(s.onSurface, 0.38)));
    tokens.insert(QStringLiteral("onSurface45"), css(withOpacity(s.onSurface, 0.45)));
    tokens.insert(QStringLiteral("onSurfaceHover"), css(withOpacity(s.onSurface, kHoverLayer)));
    tokens.insert(QStringLiteral("primary8"), css(withOpacity(s.primary, kHoverLayer)));
    tokens.insert(QStringLiteral("primary12"), css(withOpacity(s.primary, kPressedLayer)));
    // A filled button's hover background replaces primary instead of being painted over it, so the
    // state layer is mixed into primary beforehand. Outlined and text buttons are transparent at
    // rest and can use the translucent primary8 and primary12 directly.
    tokens.insert(QStringLiteral("primaryHover"),
                  css(NorvoTint::alphaBlend(withOpacity(s.onPrimary, kHoverLayer), s.primary)));
    tokens.insert(QStringLiteral("primaryPressed"),
                  css(NorvoTint::alphaBlend(withOpacity(s.onPrimary, kPressedLayer), s.primary)));

    QString sheet = QString::fromUtf8(kSheetTemplate);
    // Compiled on the first call and reused afterwards. The closing @ keeps onSurface from
    // matching the start of onSurface12.
    static const QRegularExpression token(QStringLiteral("@([A-Za-z0-9]+)@"));
    QString out;
    qsizetype last = 0;
    // Copies the text before each match, then the value. For "color: @primary@;" the match spans 7
    // to 16: "color: " is copied, the rgba text follows, and last becomes 16. Inserted values are
    // not scanned again.
    for (auto it = token.globalMatch(sheet); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(sheet).mid(last, m.capturedStart() - last);
        // An unknown token is a bug in the template; leaving it in place makes
        // the rule invalid, which a test catches.
        out += tokens.value(m.captured(1), m.captured(0));
        last = m.capturedEnd();
    }
    // Adds what follows the last token, or the whole template if there was none.
    out += QStringView(sheet).mid(last);
    return out + textStyleRules(theme.text);
}

// An unset property reads as false, so clearing a field that was never marked returns early
// without a repaint. A plain update() is enough for a real change, because drawField reads the
// property when painting and no sheet rule depends on it.
void ThemeStyle::setFieldError(QWidget* field, bool error)
{
    if (!field || field->property(kErrorProperty).toBool() == error)
        return;
    field->setProperty(kErrorProperty, error);
    field->update();
}

// Lets the base style set the widget up first, then adjusts the geometry of line edits and
// buttons. A widget can be polished again, for instance when the style or sheet changes, so each
// step has to give the same result when repeated.
void ThemeStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        // QLineEdit insets its text by the frame width plus 2 across, and the
        // base style adds its own height; the margins make up the rest so the
        // text sits 16 from the outline across and 12 above and below (12
        // across, centred, in the fixed-height search bar).
        const int frame = pixelMetric(PM_DefaultFrameWidth, nullptr, edit);
        if (isSearchField(edit)) {
            // With a frame of 1 the margin is 9, and 9 + 1 + 2 gives the 12 across.
            edit->setTextMargins(10 - frame, 0, 10 - frame, 0);
            edit->setFixedHeight(kSearchHeight);
        } else if (!edit->parentWidget() || !edit->parentWidget()->inherits("QAbstractSpinBox")) {
            // The size hint includes the text margins, so they are cleared before measuring.
            // Otherwise a second polish would count the padding added by the first and come out
            // too small.
            edit->setTextMargins(0, 0, 0, 0);
            const int bare = edit->sizeHint().height();
            // Height of the text, taken as at least 14, plus 12 above and 12 below.
            const int wanted = std::max(edit->fontMetrics().height(), 14) + 24;
            // Never negative, so a base style that is already taller than wanted simply gets no
            // vertical margin.
            const int extra = std::max(0, wanted - bare);
            // An odd remainder goes to the bottom: with a text height of 19 and a bare height of
            // 24, wanted is 43 and extra is 19, split into 9 above and 10 below.
            edit->setTextMargins(14 - frame, extra / 2, 14 - frame, extra - extra / 2);
        }
    }
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
        // The size policy follows the property only at this point, so a look set after polishing
        // does not widen the button until it is polished again.
        const QString look = button->property(kButtonProperty).toString();
        if (look == QLatin1String("filled") || look == QLatin1String("outlined")) {
            // These buttons take the full available width.
            QSizePolicy policy = button->sizePolicy();
            // Only the horizontal policy changes; the vertical one stays as the button had it.
            policy.setHorizontalPolicy(QSizePolicy::Expanding);
            button->setSizePolicy(policy);
        }
    }
}

// Takes back the line edit geometry set in polish before the base style undoes its own part, the
// reverse of the order used there.
void ThemeStyle::unpolish(QWidget* widget)
{
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        edit->setTextMargins(0, 0, 0, 0);
        // The height is released only if the property still says "search", so it should not change
        // while the widget is polished.
        if (isSearchField(edit)) {
            // setFixedHeight sets both the minimum and the maximum, so both have to be reset
            // before the field can resize again.
            edit->setMinimumHeight(0);
            edit->setMaximumHeight(QWIDGETSIZE_MAX);
        }
    }
    QProxyStyle::unpolish(widget);
}

// Takes over the line edit panel and the check box indicator and leaves other elements to Fusion.
void ThemeStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                               QPainter* painter, const QWidget* widget) const
{
    switch (element) {
    case PE_PanelLineEdit:
        // Line edits inside spin boxes and combo boxes are framed by their owner.
        if (widget && widget->parentWidget() &&
            (widget->parentWidget()->inherits("QAbstractSpinBox") ||
             widget->parentWidget()->inherits("QComboBox"))) {
            // Drawing the field look here would put a second outline inside the one belonging to
            // the spin box or combo box.
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        drawField(option, painter, widget);
        return;
    case PE_FrameLineEdit:
        // Falling through to the base style would paint Fusion's frame over the outline.
        return; // drawn with the panel
    case PE_IndicatorCheckBox:
        drawCheckBox(option, painter);
        return;
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

// Works out the outline from the disabled, error and focus states, adapts it for the search bar,
// then paints the fill and the stroke. State is read afresh on each call, so a repaint is all a
// change needs.
void ThemeStyle::drawField(const QStyleOption* option, QPainter* painter,
                           const QWidget* widget) const
{
    const ColorScheme& s = m_theme.scheme;
    const FieldTheme field = AppTheme::fieldTheme(s);
    const bool disabled = !(option->state & State_Enabled);
    const bool focused = option->state & State_HasFocus;
    const bool error = widget && widget->property(kErrorProperty).toBool();

    FieldOutline outline = field.outline(disabled, error, focused);
    qreal radius = field.border.radius;
    if (isSearchField(widget)) {
        // Half the height turns the ends into semicircles: 22 at a height of 44.
        radius = option->rect.height() / 2.0;
        // Disabled and error keep the common field outline, so those states look alike in search
        // bars and other fields. Only the normal and focused outlines are replaced.
        if (!disabled && !error)
            outline = focused ? FieldOutline{NorvoColors::accent(), 1.6}
                              : FieldOutline{s.outlineVariant, 1.0};
    }

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QPainterPath path = FieldBorder{radius}.path(QRectF(option->rect), outline.width);
    // The fill goes first so that it cannot cover the inner half of the stroke.
    painter->fillPath(path, disabled ? withOpacity(s.onSurface, 0.04) : field.fill);
    painter->setPen(QPen(outline.colour, outline.width));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(path);
    painter->restore();
}

// Draws a filled box with a tick or dash when on or partly on, and an empty outline otherwise.
// Only the option is consulted, so it also works without a widget.
void ThemeStyle::drawCheckBox(const QStyleOption* option, QPainter* painter) const
{
    const ColorScheme& s = m_theme.scheme;
    const bool enabled = option->state & State_Enabled;
    const bool on = option->state & State_On;
    // State_NoChange is how Qt reports the partially checked state of a tristate box.
    const bool partly = option->state & State_NoChange;
    const QColor accent = enabled ? s.primary : withOpacity(s.onSurface, 0.38);

    // Shrinks to fit a tight rectangle but does not grow past 18: a 14 × 20 rectangle gives a box
    // of 14, centred.
    const int side = std::min({option->rect.width(), option->rect.height(), kIndicatorSize});
    QRectF box(0, 0, side, side);
    box.moveCenter(QRectF(option->rect).center());

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (on || partly) {
        QPainterPath path;
        path.addRoundedRect(box, kCheckRadius, kCheckRadius);
        painter->fillPath(path, accent);
        // A disabled box is filled with faded ink, so its mark takes the surface colour and looks
        // cut out of the fill.
        QPen mark(enabled ? s.onPrimary : s.surface, 2.0, Qt::SolidLine, Qt::RoundCap,
                  Qt::RoundJoin);
        painter->setPen(mark);
        // Maps fractions of the box to painter coordinates, so the marks scale with it. In an 18
        // box the tick's lowest point, (0.43, 0.68), lies 7.74 across and 12.24 down.
        const auto at = [&](qreal x, qreal y) {
            return QPointF(box.left() + x * box.width(), box.top() + y * box.height());
        };
        if (partly) {
            painter->drawLine(at(0.28, 0.5), at(0.72, 0.5));
        } else {
            const QPointF tick[] = {at(0.26, 0.52), at(0.43, 0.68), at(0.75, 0.34)};
            painter->drawPolyline(tick, 3);
        }
    } else {
        const qreal width = 2.0;
        // A stroke is centred on its path, so the path moves in by half the pen width to keep the
        // outer edge on the box. The radius drops from 6 to 5 for the same reason, which makes the
        // outer curve match that of the filled box.
        const QRectF inner = box.adjusted(width / 2, width / 2, -width / 2, -width / 2);
        painter->setPen(QPen(enabled ? s.onSurfaceVariant : withOpacity(s.onSurface, 0.38), width));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(inner, kCheckRadius - width / 2, kCheckRadius - width / 2);
    }
    painter->restore();
}

// Reports sizes that agree with what is drawn: the indicator matches drawCheckBox, and the scroll
// bar extent matches the 4px in the sheet.
int ThemeStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                            const QWidget* widget) const
{
    switch (metric) {
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
        return kIndicatorSize;
    case PM_ScrollBarExtent:
        return 4;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

int ThemeStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                          QStyleHintReturn* returnData) const
{
    switch (hint) {
    case SH_ToolTip_WakeUpDelay:
        return kTooltipDelayMs;
    case SH_ScrollBar_Transient:
        // Zero keeps scroll bars permanently visible instead of fading out after scrolling.
        return 0;
    case SH_ToolTip_Mask:
    case SH_Menu_Mask:
        // Popups are top-level windows without translucency here; a mask is
        // what gives them round corners.
        if (auto* mask = qstyleoption_cast<QStyleHintReturnMask*>(returnData); mask && option) {
            // Returning 1 tells the caller that the region is filled in and should be applied as
            // the mask.
            mask->region = roundedRegion(option->rect, kPopupRadius);
            return 1;
        }
        // Without an option or a mask structure there is nowhere to take the shape from or put it,
        // so no mask is reported.
        return 0;
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

} // namespace norvo
