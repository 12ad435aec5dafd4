#include "norvo_media/services/caption_picture.h"

#include <algorithm>
#include <cmath>

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include "norvo_media/services/camera_media_io.h"
#include "norvo_media/services/tga.h"
#include "platform/off_thread.h"

namespace norvo {

namespace {

constexpr int kMaxLines = 3;
constexpr double kLineHeight = 1.25;
constexpr double kMaxWidth = 0.86;
constexpr double kPadding = 0.45;
constexpr double kBottom = 0.08;
constexpr double kBoxOpacity = 0.6;
const QString kEllipsis = QStringLiteral("\u2026");

double fontSize(int width, int height)
{
    return std::min(width, height) / 18.0;
}

// Pictures keep the resolution of the screen they were made under; text is
// sized for a fixed one, so that a strip comes out the same on any machine.
constexpr int kDotsPerMeter = 3780; // 96 dpi

void fixResolution(QImage& image)
{
    image.setDotsPerMeterX(kDotsPerMeter);
    image.setDotsPerMeterY(kDotsPerMeter);
}

QImage measuringDevice()
{
    QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
    fixResolution(device);
    return device;
}

// Point sizes are turned into pixels at the device's resolution: this one
// comes out at `pixels` on a 96 dpi picture, fractions kept.
QFont captionFont(double pixels)
{
    QFont font(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    font.setPointSizeF(pixels * 72.0 / 96.0);
    font.setWeight(QFont::DemiBold);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// Cuts `line` at whole characters until it and the ellipsis fit; the
// ellipsis ends it even when it would fit whole, since text follows it.
QString withEllipsis(QString line, const QFontMetricsF& metrics, double maxWidth)
{
    // The text engine finds a long line's cut in one pass.
    const QString elided = metrics.elidedText(line, Qt::ElideRight, maxWidth);
    if (elided != line && elided.endsWith(kEllipsis))
        return elided;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, line);
    graphemes.toEnd();
    while (!line.isEmpty() && metrics.horizontalAdvance(line + kEllipsis) > maxWidth) {
        const qsizetype previous = graphemes.toPreviousBoundary();
        line.truncate(std::max<qsizetype>(previous, 0));
    }
    return line + kEllipsis;
}

QStringList layoutLines(const QString& text, const QFont& font, QPaintDevice* device,
                        double maxWidth)
{
    // A line break typed into the caption starts a new line.
    QString prepared = text;
    prepared.replace(QLatin1Char('\n'), QChar::LineSeparator);

    QTextLayout layout(prepared, font, device);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);

    QList<QPair<int, int>> ranges;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(maxWidth);
        ranges.append({line.textStart(), line.textLength()});
    }
    layout.endLayout();

    QStringList lines;
    for (qsizetype i = 0; i < std::min<qsizetype>(ranges.size(), kMaxLines); ++i) {
        QString line = prepared.mid(ranges[i].first, ranges[i].second);
        // The space or break a line ended at does not show, and must not
        // push the line off the centre nor widen the box.
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
        lines.append(line);
    }
    if (ranges.size() > kMaxLines) {
        // The last line shown holds as much of the rest as fits on one line,
        // so the cut falls where the text runs out of room, not at a word.
        QString rest = prepared.mid(ranges[kMaxLines - 1].first);
        const qsizetype hardBreak = rest.indexOf(QChar::LineSeparator);
        if (hardBreak >= 0)
            rest.truncate(hardBreak);
        lines[kMaxLines - 1] = withEllipsis(rest, QFontMetricsF(font, device), maxWidth);
    }
    return lines;
}

QByteArray drawCaption(const QString& text, int width, int height)
{
    const int stripHeight = captionStripHeight(width, height);
    const qsizetype size = 4 * qsizetype(std::max(width, 0)) * std::max(stripHeight, 0);
    if (size == 0)
        throw CameraMediaException(QStringLiteral("Could not draw the caption."));
    // The strips between captions are blank, and a long video needs many:
    // they are all zero bytes, with nothing to draw.
    if (text.trimmed().isEmpty())
        return tgaTransparent(width, stripHeight);

    QImage strip(width, stripHeight, QImage::Format_ARGB32_Premultiplied);
    if (strip.isNull())
        throw CameraMediaException(QStringLiteral("Could not draw the caption."));
    fixResolution(strip);
    strip.fill(Qt::transparent);
    {
        const double s = fontSize(width, height);
        const QFont font = captionFont(s);
        const QStringList lines = layoutLines(text, font, &strip, kMaxWidth * width);
        const QFontMetricsF metrics(font, &strip);
        const double lineHeight = kLineHeight * s;
        const double p = kPadding * s;

        double widest = 0;
        for (const QString& line : lines)
            widest = std::max(widest, metrics.horizontalAdvance(line));
        const double boxWidth = widest + 2 * p;
        const double boxHeight = lines.size() * lineHeight + 2 * p;
        const double boxLeft = (width - boxWidth) / 2;
        const double boxTop = stripHeight - kBottom * height - boxHeight;

        QPainter painter(&strip);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgbF(0, 0, 0, kBoxOpacity));
        painter.drawRoundedRect(QRectF(boxLeft, boxTop, boxWidth, boxHeight), p, p);

        painter.setFont(font);
        painter.setPen(Qt::white);
        // The glyphs sit in the middle of each line's height, the extra
        // space shared above and below as line heights do.
        const double glyphs = metrics.ascent() + metrics.descent();
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const double x = boxLeft + p + (widest - metrics.horizontalAdvance(lines[i])) / 2;
            const double top = boxTop + p + i * lineHeight + (lineHeight - glyphs) / 2;
            painter.drawText(QPointF(x, top + metrics.ascent()), lines[i]);
        }
    }

    // FFmpeg reads straight alpha: the box's 60 % black must not come out
    // as premultiplied values.
    // In place: a second picture of the strip's size would cost as much as
    // the drawing.
    strip.convertTo(QImage::Format_RGBA8888);
    const QImage& pixels = strip;
    if (pixels.isNull() || pixels.format() != QImage::Format_RGBA8888 ||
        pixels.sizeInBytes() < size)
        throw CameraMediaException(QStringLiteral("Could not draw the caption."));
    // Four bytes a pixel leave no padding at the row ends: the pixels are
    // read where they lie.
    return tgaFromRgba(
        QByteArray::fromRawData(reinterpret_cast<const char*>(pixels.constBits()), size), width,
        stripHeight);
}

} // namespace

int captionStripHeight(int width, int height)
{
    const double s = fontSize(width, height);
    const double needed =
        std::ceil(3 * (kLineHeight * s) + 2 * (kPadding * s) + 0.3 * s + kBottom * height);
    return std::min(height, int(needed));
}

int captionStripTop(int width, int height)
{
    return height - captionStripHeight(width, height);
}

QStringList captionLines(const QString& text, int width, int height)
{
    QImage device = measuringDevice();
    return layoutLines(text, captionFont(fontSize(width, height)), &device, kMaxWidth * width);
}

QByteArray captionPictureNow(const QString& text, int width, int height)
{
    return drawCaption(text, width, height);
}

QCoro::Task<QByteArray> captionPicture(QString text, int width, int height)
{
    QCoro::Task<QByteArray> drawing = offThread(
        [text = std::move(text), width, height] { return drawCaption(text, width, height); });
    co_return co_await std::move(drawing);
}

} // namespace norvo
