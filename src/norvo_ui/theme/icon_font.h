#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace norvo {

/** @brief The outlined symbol font: loading it and drawing its ligatures ("folder", "arrow_back")
 * as icons. */
class IconFont
{
public:
    /** Where the build and the installer put the font: data/assets/fonts beside the program. */
    static QString defaultFile();

    /** Registers the font file with the application; false when the file is missing or unreadable.
     */
    static bool load(const QString& fontFile);

    /** Whether a font file has been loaded in this process. */
    static bool isLoaded();

    /** The family name the loaded file declared, empty before `load`. */
    static QString family();

    static QFont font(int pixelSize);

    /** One glyph drawn at `size` logical pixels into a pixmap of the given device pixel ratio. */
    static QPixmap pixmap(const QString& name, const QColor& colour, int size,
                          qreal devicePixelRatio);

    /**
     * An icon holding pixmaps at 1x, 2x and the ratio of every screen, so that
     * it stays crisp on HiDPI without the icon engine scaling a small bitmap up.
     */
    static QIcon icon(const QString& name, const QColor& colour, int size);
};

} // namespace norvo
