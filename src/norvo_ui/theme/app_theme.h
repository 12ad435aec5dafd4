#pragma once

#include <QColor>
#include <QFont>
#include <QMargins>
#include <QPainterPath>
#include <QRectF>
#include <QString>

#include "norvo_ui/theme/color_scheme.h"

namespace norvo {

/** @brief One text style of the type scale: sizes in logical pixels. */
struct TextStyle
{
    QString family;
    int pixelSize = 14;
    int lineHeight = 20;
    QFont::Weight weight = QFont::Normal;
    qreal letterSpacing = 0; // absolute, in logical pixels

    /** The same style with another weight; the kit often bolds a scale style. */
    TextStyle withWeight(QFont::Weight w) const;
    QFont font() const;

    friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

/** @brief The 2021 type scale: five roles in three sizes. */
struct TypeScale
{
    TextStyle displayLarge, displayMedium, displaySmall;
    TextStyle headlineLarge, headlineMedium, headlineSmall;
    TextStyle titleLarge, titleMedium, titleSmall;
    TextStyle bodyLarge, bodyMedium, bodySmall;
    TextStyle labelLarge, labelMedium, labelSmall;

    static TypeScale standard(const QString& family);

    friend bool operator==(const TypeScale&, const TypeScale&) = default;
};

/** @brief A complete look of one brightness. */
struct Theme
{
    Brightness brightness = Brightness::light;
    ColorScheme scheme;
    TypeScale text;

    bool isDark() const { return brightness == Brightness::dark; }
    friend bool operator==(const Theme&, const Theme&) = default;
};

/** @brief The side of a field's outline: what a field in some state draws around itself. */
struct FieldOutline
{
    QColor colour;
    qreal width = 1.0;

    friend bool operator==(const FieldOutline&, const FieldOutline&) = default;
};

/** @brief The rounded outline shape every text field shares. */
struct FieldBorder
{
    qreal radius = 16.0;

    /** The outline path inside `rect`, inset by half the stroke so the stroke stays inside. */
    QPainterPath path(const QRectF& rect, qreal strokeWidth) const;
};

/** @brief The text-field look; screens that draw their own fields read it so all fields match. */
struct FieldTheme
{
    QColor fill;
    QMargins contentPadding;
    QColor labelColour;
    QColor hintColour;
    FieldBorder border;

    QColor disabledOutline;
    QColor errorOutline;
    QColor focusOutline;
    QColor idleOutline;

    /** The outline for a state; disabled wins over error, error over focus. */
    FieldOutline outline(bool disabled, bool error, bool focused) const;
};

/** @brief Builds the app's two themes from the one seed colour. */
class AppTheme
{
public:
    static constexpr QRgb kSeed = 0xFF3D5AFE;
    static constexpr auto kFontFamily = "Roboto";

    static Theme light();
    static Theme dark();
    static Theme of(Brightness brightness);

    static FieldTheme fieldTheme(const ColorScheme& scheme);
    static FieldBorder fieldBorder();
};

} // namespace norvo
