#pragma once

#include <chrono>
#include <memory>
#include <stdexcept>

#include <QDir>
#include <QFileInfo>
#include <QFuture>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPromise>
#include <QWidget>

#include <gtest/gtest.h>

#include <QCoroFuture>
#include <QCoroTask>

#include <norvo/services/service_registry.h>

#include "clipboard_plugin.h"
#include "ffmpeg_wrapper_plugin.h"
#include "norvo_filer/services/photo_filer.h"
#include "norvo_media/services/media_library.h"
#include "norvo_media_library/folder_media_library.h"
#include "norvo_media_library/media_fixtures.h"
#include "norvo_ui/bars/notification_bar.h"
#include "norvo_ui/theme/icon_font.h"
#include "plugins/plugin_test_support.h"
#include "share_plugin.h"
#include "support/icon_font_file.h"
#include "support/run_sync.h"
#include "support/test_dir.h"
#include "video_player_plugin.h"

namespace norvo::test {

using namespace std::chrono_literals;

// The symbol font, so that icons really draw in grabbed pictures.
inline void loadIconFont()
{
    if (IconFont::isLoaded())
        return;
    IconFont::load(test::iconFontFile());
}

// A picture whose quarters differ, so that a crop, a turn or a wrong frame shows.
inline QString makeQuarters(const QString& path, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height / 2, QColor(220, 30, 30));
    painter.fillRect(width / 2, 0, width - width / 2, height / 2, QColor(30, 200, 30));
    painter.fillRect(0, height / 2, width / 2, height - height / 2, QColor(30, 30, 220));
    painter.fillRect(width / 2, height / 2, width - width / 2, height - height / 2,
                     QColor(230, 230, 30));
    painter.end();
    if (!image.save(path))
        throw std::runtime_error("could not write " + path.toStdString());
    return path;
}

// The real folder library, counting the thumbnails it is asked for and,
// for the items it is told to hold, answering only once released: how long
// an answer takes is up to the library, and a test of what happens while
// it is awaited must see that state for sure.
class GatedLibrary : public FolderMediaLibrary
{
public:
    using FolderMediaLibrary::FolderMediaLibrary;

    void holdThumbnail(const QString& id) { hold(QStringLiteral("thumbnail ") + id); }
    void releaseThumbnail(const QString& id) { release(QStringLiteral("thumbnail ") + id); }
    void holdFile(const QString& id) { hold(QStringLiteral("file ") + id); }
    void releaseFile(const QString& id) { release(QStringLiteral("file ") + id); }

    QCoro::Task<std::optional<QByteArray>> thumbnail(LibraryItem item, int size) override
    {
        asked.append(item.id);
        sizes.append(size);
        QCoro::Task<void> waiting = gateOf(QStringLiteral("thumbnail ") + item.id);
        co_await std::move(waiting);
        QCoro::Task<std::optional<QByteArray>> making =
            FolderMediaLibrary::thumbnail(std::move(item), size);
        std::optional<QByteArray> bytes = co_await std::move(making);
        ++answered;
        co_return bytes;
    }

    QCoro::Task<std::optional<QString>> file(LibraryItem item) override
    {
        QCoro::Task<void> waiting = gateOf(QStringLiteral("file ") + item.id);
        co_await std::move(waiting);
        QCoro::Task<std::optional<QString>> finding = FolderMediaLibrary::file(std::move(item));
        std::optional<QString> path = co_await std::move(finding);
        ++filesAnswered;
        co_return path;
    }

    QStringList asked;
    QList<int> sizes;
    int answered = 0;
    int filesAnswered = 0;

private:
    void hold(const QString& key)
    {
        auto gate = std::make_shared<QPromise<void>>();
        gate->start();
        m_gates[key] = gate;
    }

    void release(const QString& key)
    {
        if (auto gate = m_gates.take(key))
            gate->finish();
    }

    QCoro::Task<void> gateOf(QString id)
    {
        if (auto gate = m_gates.value(id)) {
            QFuture<void> opened = gate->future();
            co_await opened;
        }
    }

    QHash<QString, std::shared_ptr<QPromise<void>>> m_gates;
};

/**
 * A real folder library over a test folder, installed as the app's library,
 * with the real FFmpeg, video player, clipboard and share plug-ins registered.
 */
class FilerFixture : public PluginTest
{
protected:
    void SetUp() override
    {
        loadIconFont();
        registerPlugin(NorvoFfmpegWrapperPluginRegisterWithRegistrar, "ffmpeg_wrapper");
        registerPlugin(NorvoVideoPlayerPluginRegisterWithRegistrar, "video_player");
        registerPlugin(NorvoClipboardPluginRegisterWithRegistrar, "clipboard");
        registerPlugin(NorvoSharePluginRegisterWithRegistrar, "share");
        library = std::make_unique<FolderMediaLibrary>(dir.path());
        MediaLibrary::setInstance(library.get());
    }

    void TearDown() override
    {
        NotificationBar::dismissCurrent();
        MediaLibrary::setInstance(nullptr);
        library.reset();
        PluginTest::TearDown();
    }

    // The library's item for a file of the test folder.
    LibraryItem itemOf(const QString& relative)
    {
        const QList<LibraryItem> items = runSync(library->everything(), 10s);
        const QString id = MediaLibrary::fileIdOf(QFileInfo(dir.path(relative)).absoluteFilePath());
        for (const LibraryItem& item : items) {
            if (item.id == id)
                return item;
        }
        throw std::runtime_error("no item for " + relative.toStdString());
    }

    TestDir dir;
    std::unique_ptr<FolderMediaLibrary> library;
    PhotoFiler filer;
};

// The message bar's text once one is shown; empty when none came in time.
inline QString waitForMessage(std::chrono::milliseconds timeout = 5s)
{
    waitUntil([] { return !NotificationBar::lastMessage().isEmpty(); }, timeout);
    return NotificationBar::lastMessage();
}

inline QColor colourAt(QWidget* widget, QPoint point)
{
    return widget->grab().toImage().pixelColor(point);
}

// What a widget shows where a picture of the given shape stands whole
// inside it, centred.
inline QImage containedIn(QWidget* widget, QSizeF shape)
{
    const QSizeF shown = shape.scaled(QSizeF(widget->size()), Qt::KeepAspectRatio);
    const QRectF area(
        QPointF((widget->width() - shown.width()) / 2, (widget->height() - shown.height()) / 2),
        shown);
    return widget->grab().toImage().copy(area.toRect());
}

// Colours of a lossy picture are near, not equal, to what was drawn.
inline bool near(const QColor& a, const QColor& b, int tolerance = 24)
{
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace norvo::test
