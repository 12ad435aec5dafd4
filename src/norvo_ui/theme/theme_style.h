#pragma once

#include <QPalette>
#include <QProxyStyle>
#include <QString>

#include "norvo_ui/theme/app_theme.h"

namespace norvo {

/**
 * @brief The app's widget look: Fusion with the theme's palette, a generated
 * style sheet for the component looks, and hand-drawn parts a style sheet
 * cannot express (anti-aliased field outlines 1.6 wide, rounded check boxes,
 * rounded masks for menus and tooltips).
 *
 * Screens opt into looks with dynamic properties set before the widget is shown:
 * - QPushButton `norvoButton`: "filled", "outlined", "text", "chip";
 * - QLineEdit `norvoField`: "search" (the search bar); any other QLineEdit gets the field look;
 *   `norvoError` (bool) marks a field in error;
 * - QLabel (or any widget) `norvoText`: a type-scale style name ("titleLarge", "bodySmall", ...)
 *   or "appBarTitle";
 * - QFrame `norvoSurface`: "dialog", "sheet", "menu", "tooltip".
 */
class ThemeStyle : public QProxyStyle
{
    Q_OBJECT
public:
    explicit ThemeStyle(const Theme& theme);

    const Theme& theme() const { return m_theme; }
    void setTheme(const Theme& theme);

    static QPalette paletteOf(const Theme& theme);
    static QString styleSheetOf(const Theme& theme);

    /** Marks a field as in error (or not) and repaints it. */
    static void setFieldError(QWidget* field, bool error);

    void polish(QWidget* widget) override;
    using QProxyStyle::polish;
    void unpolish(QWidget* widget) override;
    using QProxyStyle::unpolish;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;

private:
    void drawField(const QStyleOption* option, QPainter* painter, const QWidget* widget) const;
    void drawCheckBox(const QStyleOption* option, QPainter* painter) const;

    Theme m_theme;
};

} // namespace norvo
