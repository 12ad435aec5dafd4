#include "norvo_ui/theme/icon_font.h"

#include <algorithm>
#include <cmath>
#include <set>

#include <QCoreApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include "platform/debug_log.h"

namespace norvo {

namespace {

QString& loadedFamily()
{
    static QString family;
    return family;
}

// The outlined file's folder, where the filled file is looked for.
QString& loadedFolder()
{
    static QString folder;
    return folder;
}

// Empty until first asked for; then the filled family, or the outlined one
// when the filled file could not be loaded (asked once, logged once).
QString& filledFamilyCache()
{
    static QString family;
    return family;
}

} // namespace

QString IconFont::defaultFile()
{
    return QCoreApplication::applicationDirPath() +
           QStringLiteral("/data/assets/fonts/material-symbols-outlined.woff2");
}

bool IconFont::load(const QString& fontFile)
{
    const int id = QFontDatabase::addApplicationFont(fontFile);
    if (id < 0) {
        debugLog(QStringLiteral("icon font"), QStringLiteral("cannot load ") + fontFile);
        return false;
    }
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty())
        return false;
    loadedFamily() = families.first();
    loadedFolder() = QFileInfo(fontFile).absolutePath();
    filledFamilyCache().clear();
    return true;
}

bool IconFont::isLoaded()
{
    return !loadedFamily().isEmpty();
}

QString IconFont::family()
{
    return loadedFamily();
}

QString IconFont::filledFamily()
{
    QString& family = filledFamilyCache();
    if (!family.isEmpty() || loadedFamily().isEmpty())
        return family.isEmpty() ? loadedFamily() : family;
    const QString file = loadedFolder() + QLatin1Char('/') + QLatin1String(kFilledFileName);
    const int id = QFontDatabase::addApplicationFont(file);
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        // An outlined folder still reads as a folder.
        debugLog(QStringLiteral("icon font"), QStringLiteral("cannot load ") + file);
        family = loadedFamily();
    } else {
        family = families.first();
    }
    return family;
}

QFont IconFont::font(int pixelSize, Style style)
{
    QFont f(style == Style::filled ? filledFamily() : loadedFamily());
    f.setPixelSize(pixelSize);
    // Hinting snaps outlines to the pixel grid, which distorts a symbol drawn
    // alone at a small size more than it sharpens it.
    f.setStyleStrategy(QFont::PreferAntialias);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QPixmap IconFont::pixmap(const QString& name, const QColor& colour, int size,
                         qreal devicePixelRatio, Style style)
{
    const qreal ratio = std::max<qreal>(1.0, devicePixelRatio);
    const int side = static_cast<int>(std::ceil(size * ratio));
    QPixmap pm(side, side);
    pm.setDevicePixelRatio(ratio);
    pm.fill(Qt::transparent);
    QPainter painter(&pm);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(colour);
    painter.setFont(font(size, style));
    painter.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, name);
    return pm;
}

QIcon IconFont::icon(const QString& name, const QColor& colour, int size, Style style)
{
    std::set<qreal> ratios{1.0, 2.0};
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        for (const QScreen* screen : app->screens())
            ratios.insert(screen->devicePixelRatio());
    }
    QIcon result;
    for (const qreal ratio : ratios)
        result.addPixmap(pixmap(name, colour, size, ratio, style));
    return result;
}

} // namespace norvo
