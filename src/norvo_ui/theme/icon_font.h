#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace norvo {

/** @brief The symbol font, outlined and filled: loading it and drawing its ligatures ("folder",
 * "arrow_back") as icons. */
class IconFont
{
public:
    enum class Style { outlined, filled };

    /** The filled style's file, made by the build from the outlined font; it sits beside it. */
    static constexpr const char* kFilledFileName = "material-symbols-filled.ttf";

    /** Where the build and the installer put the font: data/assets/fonts beside the program. */
    static QString defaultFile();

    /** Registers the outlined font file with the application; false when the file is missing or
     * unreadable. The filled style is loaded from beside it when first drawn. */
    static bool load(const QString& fontFile);

    /** Whether a font file has been loaded in this process. */
    static bool isLoaded();

    /** The family name the loaded file declared, empty before `load`. */
    static QString family();

    /** The family of the filled style; the outlined family when that style cannot be had. */
    static QString filledFamily();

    static QFont font(int pixelSize, Style style = Style::outlined);

    /** One glyph drawn at `size` logical pixels into a pixmap of the given device pixel ratio. */
    static QPixmap pixmap(const QString& name, const QColor& colour, int size,
                          qreal devicePixelRatio, Style style = Style::outlined);

    /**
     * An icon holding pixmaps at 1x, 2x and the ratio of every screen, so that
     * it stays crisp on HiDPI without the icon engine scaling a small bitmap up.
     */
    static QIcon icon(const QString& name, const QColor& colour, int size,
                      Style style = Style::outlined);
};

} // namespace norvo
