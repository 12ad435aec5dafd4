#include "norvo_media/services/media_names.h"

#include <algorithm>

#include <QRegularExpression>

#include "platform/clock.h"

namespace norvo {

namespace {

// ASCII digits only: the engine's \d would also take other scripts' digits,
// which no work file name carries. Built once on first use.
const QRegularExpression& stamps()
{
    static const QRegularExpression s_stamps(QStringLiteral("^([0-9]{10,}_)+"));
    return s_stamps;
}

// \z rather than $: $ would also let a name end in a line break.
const QRegularExpression& onlyNumber()
{
    static const QRegularExpression s_onlyNumber(QStringLiteral("^[0-9]+\\z"));
    return s_onlyNumber;
}

QString padded(int number)
{
    return QString::number(number).rightJustified(2, QLatin1Char('0'));
}

} // namespace

QString MediaNames::clean(const QString& path, const QString& kind)
{
    const qsizetype slash =
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    QString name = path.mid(slash + 1);

    const QRegularExpressionMatch stamp = stamps().match(name);
    if (stamp.hasMatch())
        name.remove(0, stamp.capturedLength());

    // A leading dot starts a hidden name, not an extension.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    QString base = name;
    QString extension;
    if (dot >= 1) {
        base = name.left(dot);
        extension = name.mid(dot + 1);
    }

    const bool video = kind == QLatin1String("video");
    const bool audio = kind == QLatin1String("audio");
    if (extension.isEmpty())
        extension = video   ? QStringLiteral("mp4")
                    : audio ? QStringLiteral("m4a")
                            : QStringLiteral("jpg");

    if (!base.isEmpty() && !onlyNumber().match(base).hasMatch())
        return base % QLatin1Char('.') % extension;

    const QString prefix = video   ? QStringLiteral("VID")
                           : audio ? QStringLiteral("REC")
                                   : QStringLiteral("IMG");
    return prefix % QLatin1Char('_') % MediaNames::stamp(Clock::now()) % QLatin1Char('.') %
           extension;
}

QString MediaNames::stamp(const QDateTime& time)
{
    const QDateTime local = time.toLocalTime();
    const QDate date = local.date();
    const QTime clock = local.time();
    return QString::number(date.year()) % padded(date.month()) % padded(date.day()) %
           QLatin1Char('_') % padded(clock.hour()) % padded(clock.minute()) %
           padded(clock.second());
}

} // namespace norvo
