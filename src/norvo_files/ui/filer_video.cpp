/*
 * Paints a black area with an optional placeholder stretched over it, and turns milliseconds into
 * a clock text.
 */
#include "norvo_files/ui/filer_video.h"

#include <QPainter>

#include <norvo/services/video_player.h>

namespace norvo {

FilerVideo::FilerVideo(LibraryItem item, MediaLibrary& library, QWidget* placeholder, Fit fit,
                       QWidget* parent)
    : QWidget(parent), m_item(std::move(item)), m_library(library), m_placeholder(placeholder),
      m_fit(fit)
{
    // As a child, the placeholder is deleted together with this widget.
    if (m_placeholder)
        m_placeholder->setParent(this);
}

FilerVideo::~FilerVideo() = default;

// Part seconds are cut: 65999 ms gives "01:05". For 3725000 ms, t is 3725, h 1, m 62 - 60 = 2 and
// s 3725 - 3720 = 5, so "1:02:05".
QString FilerVideo::fmt(qint64 ms)
{
    const qint64 t = ms / 1000;
    const qint64 h = t / 3600;
    const qint64 m = t / 60 - 60 * h;
    const qint64 s = t - 60 * (t / 60);
    const QString mmss = QStringLiteral("%1:%2").arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
    return h < 1 ? mmss : QString::number(h) + QLatin1Char(':') + mmss;
}

void FilerVideo::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
}

void FilerVideo::resizeEvent(QResizeEvent*)
{
    if (m_placeholder)
        m_placeholder->setGeometry(rect());
}

} // namespace norvo
