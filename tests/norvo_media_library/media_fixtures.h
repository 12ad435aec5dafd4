/*
 * Gives the media library tests real files to work on and a way to read the app's log. The file
 * helpers throw when they fail, so a test stops at the broken fixture and not at a later,
 * misleading check. The two makers return the path they were given, which lets a call be used in
 * place of the path. LogCapture replaces the process-wide Qt message handler while it lives and
 * puts the earlier one back at the end.
 */
#pragma once

#include <ostream>
#include <stdexcept>
#include <string>

#include <QColor>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>

// Readable values in failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
// GoogleTest finds PrintTo through the argument's namespace. Qt's types are global, so these
// overloads must stay outside norvo.
inline void PrintTo(const QDateTime& moment, std::ostream* out)
{
    *out << moment.toString(Qt::ISODateWithMs).toStdString();
}

namespace norvo::test {

// Writes a real picture of one colour; the format follows the extension.
inline QString makePicture(const QString& path, int width, int height,
                           QColor colour = QColor(200, 40, 40), bool transparent = false)
{
    // The flag only adds an alpha channel; the default colour still fills it with opaque pixels.
    // JPEG cannot store alpha, so a transparent picture needs a format such as PNG.
    QImage image(width, height, transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    image.fill(colour);
    if (!image.save(path))
        throw std::runtime_error("could not write test picture " + path.toStdString());
    return path;
}

// Writes a real clip of ffmpeg's test pattern; tiny and quick to make.
inline QString makeClip(const QString& path, int width, int height, double seconds = 0.5)
{
    QProcess ffmpeg;
    // Error output is merged into standard output so that readAll below can put ffmpeg's own words
    // into the exception.
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-nostdin"),
                  QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                  QStringLiteral("-i"),
                  QStringLiteral("testsrc=size=%1x%2:rate=10").arg(width).arg(height),
                  QStringLiteral("-t"), QString::number(seconds), QStringLiteral("-c:v"),
                  QStringLiteral("mpeg4"), path});
    // The wait returns false when ffmpeg could not be started or runs longer than a minute. A
    // crash and a non-zero exit code are checked after that.
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitStatus() != QProcess::NormalExit ||
        ffmpeg.exitCode() != 0)
        throw std::runtime_error("ffmpeg could not make a test clip (" +
                                 ffmpeg.errorString().toStdString() + ", exit code " +
                                 std::to_string(ffmpeg.exitCode()) +
                                 "): " + ffmpeg.readAll().toStdString());
    return path;
}

// Sets a file's modification time, which the folder library takes as the
// moment the item was made.
inline void setTaken(const QString& path, const QDateTime& taken)
{
    // ReadWrite does not truncate, so the content survives. The file has to be open for its time
    // to be set.
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) ||
        !file.setFileTime(taken, QFileDevice::FileModificationTime))
        throw std::runtime_error("could not set the time of " + path.toStdString());
}

// Collects the app's debug-log lines while it lives.
class LogCapture
{
public:
    LogCapture()
    {
        // The lines are shared by all captures, so those of an earlier one are dropped before the
        // handler starts adding new ones.
        lines().clear();
        s_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() { qInstallMessageHandler(s_previous); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList all() const { return lines(); }
    QStringList startingWith(const QString& prefix) const
    {
        QStringList found;
        for (const QString& line : lines()) {
            if (line.startsWith(prefix))
                found.append(line);
        }
        return found;
    }

private:
    // Static because Qt takes a plain function as handler, which has no object to store into. Two
    // captures must therefore not overlap.
    static QStringList& lines()
    {
        static QStringList s_lines;
        return s_lines;
    }
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& message)
    {
        // Messages of other categories are dropped, not passed on to the previous handler.
        if (context.category && qstrcmp(context.category, "norvo") == 0)
            lines().append(message);
    }
    static inline QtMessageHandler s_previous = nullptr;
};

} // namespace norvo::test
