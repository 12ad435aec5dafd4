#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QAbstractButton>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <QCoroTask>

#include <norvo/services/ffmpeg_runner.h>
#include <norvo/services/file_selector.h>
#include <norvo/services/service_registry.h>

#include "audio_player_plugin.h"
#include "ffmpeg_wrapper_plugin.h"
#include "norvo_media/services/media_drafts.h"
#include "norvo_ui/navigation/navigator.h"
#include "norvo_ui/theme/icon_font.h"
#include "norvo_video_editor/ui/video_edit_page.h"
#include "platform/platform_folders.h"
#include "plugins/plugin_test_support.h"
#include "support/icon_font_file.h"
#include "support/run_sync.h"
#include "video_player_plugin.h"

namespace norvo::test {

using namespace std::chrono_literals;

// The four corners of the test picture.
inline const QColor kTopLeft(220, 30, 30);     // red
inline const QColor kTopRight(30, 200, 30);    // green
inline const QColor kBottomLeft(30, 30, 220);  // blue
inline const QColor kBottomRight(230, 230, 30); // yellow

/** @brief The media every test of this binary shares, made once per build folder. */
struct EditorMedia
{
    QString corners; // 160 x 90, 10 fps, 2 s, a colour in each quarter, a sine tone
    QString song;    // 3 s of a sine tone, AAC
    QString text;    // a text file that claims to be a song or a video

    static const EditorMedia& get()
    {
        static std::optional<EditorMedia> media;
        if (media)
            return *media;
        const QString parent = qEnvironmentVariable("NORVO_BUILD_DIR", QDir::tempPath()) +
                               QStringLiteral("/test_media");
        const QString ready = parent + QStringLiteral("/video_editor-1");
        if (!QFile::exists(ready)) {
            QDir().mkpath(parent);
            QTemporaryDir fresh(parent + QStringLiteral("/making-XXXXXX"));
            make(fresh.path());
            // Another process may have finished first; its files are the same.
            if (QDir().rename(fresh.path(), ready))
                fresh.setAutoRemove(false);
        }
        media = EditorMedia{ready + QStringLiteral("/corners.mp4"), ready + QStringLiteral("/song.m4a"),
                            ready + QStringLiteral("/notes.mp3")};
        return *media;
    }

private:
    static void make(const QString& root)
    {
        QImage image(160, 90, QImage::Format_RGB32);
        QPainter painter(&image);
        painter.fillRect(0, 0, 80, 45, kTopLeft);
        painter.fillRect(80, 0, 80, 45, kTopRight);
        painter.fillRect(0, 45, 80, 45, kBottomLeft);
        painter.fillRect(80, 45, 80, 45, kBottomRight);
        painter.end();
        const QString png = root + QStringLiteral("/corners.png");
        image.save(png);
        makeMedia({QStringLiteral("-loop"), QStringLiteral("1"), QStringLiteral("-framerate"),
                   QStringLiteral("10"), QStringLiteral("-i"), png, QStringLiteral("-f"),
                   QStringLiteral("lavfi"), QStringLiteral("-i"),
                   QStringLiteral("sine=frequency=440:sample_rate=44100"), QStringLiteral("-t"),
                   QStringLiteral("2"), QStringLiteral("-c:v"), QStringLiteral("mpeg4"),
                   QStringLiteral("-q:v"), QStringLiteral("2"), QStringLiteral("-pix_fmt"),
                   QStringLiteral("yuv420p"), QStringLiteral("-c:a"), QStringLiteral("aac"),
                   root + QStringLiteral("/corners.mp4")});
        makeMedia({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                   QStringLiteral("sine=frequency=660:sample_rate=44100"), QStringLiteral("-t"),
                   QStringLiteral("3"), QStringLiteral("-c:a"), QStringLiteral("aac"),
                   root + QStringLiteral("/song.m4a")});
        QFile text(root + QStringLiteral("/notes.mp3"));
        text.open(QIODevice::WriteOnly);
        text.write("these are words, not sounds\n");
    }
};

/** @brief The real FFmpeg runner, keeping every argument list it was given. */
class RecordingRunner : public FfmpegRunner
{
public:
    explicit RecordingRunner(FfmpegRunner* real) : m_real(real) {}

    std::unique_ptr<FfmpegSession> start(const QStringList& arguments,
                                         StatisticsListener onStatistics) override
    {
        runs.append(arguments);
        return m_real->start(rewrite ? rewrite(arguments) : arguments, std::move(onStatistics));
    }
    QCoro::Task<MediaInfo> probe(QString path) override { return m_real->probe(path); }

    // The runs that made a file (probes are not runs).
    QList<QStringList> runs;
    // What really runs instead of a list, when set.
    std::function<QStringList(const QStringList&)> rewrite;

private:
    FfmpegRunner* m_real;
};

/** @brief A file selector that answers what the test says, and remembers what it was asked. */
class AnsweringSelector : public FileSelector
{
public:
    QCoro::Task<std::optional<QString>> openFile(OpenFileOptions options) override
    {
        asked = options;
        co_return answer;
    }
    QCoro::Task<std::optional<QString>> pickFolder(PickFolderOptions) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> savePath(SaveFileOptions) override { co_return std::nullopt; }

    std::optional<QString> answer;
    std::optional<OpenFileOptions> asked;
};

/** @brief What editVideo completed with. */
struct Outcome
{
    bool done = false;
    std::optional<QString> result;
};

inline QByteArray digestOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// One frame of a video as a picture, by FFmpeg itself.
inline QImage frameOf(const QString& video, double seconds, const QString& png)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-ss"),
                  QString::number(seconds, 'f', 3), QStringLiteral("-i"), video, QStringLiteral("-frames:v"),
                  QStringLiteral("1"), png});
    ffmpeg.waitForFinished(30000);
    return QImage(png);
}

/**
 * @brief The editor as the app shows it: a page stack in a window with the
 * real video player, audio player and FFmpeg plug-ins, drafts in a folder
 * of the test's own, and a copy of the test clip as the source.
 */
class EditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EditorMedia::get();
        if (!IconFont::isLoaded())
            IconFont::load(iconFontFile());
        // Drafts and work files of this process stay in its own folder: the
        // drafts store keeps the folder it found first.
        static QTemporaryDir s_root;
        PlatformFolders::setRootForTesting(s_root.path());
        registerPlugin(NorvoVideoPlayerPluginRegisterWithRegistrar, "video_player");
        registerPlugin(NorvoAudioPlayerPluginRegisterWithRegistrar, "audio_player");
        NorvoPluginRegistrar registrar{};
        registrar.abi_version = NORVO_PLUGIN_ABI_VERSION;
        registrar.plugin_name = "ffmpeg_wrapper";
        registrar.add_service = [](NorvoPluginRegistrar*, const char*, void* service,
                                   void (*release)(void*)) {
            s_realRunner = std::unique_ptr<void, void (*)(void*)>(service, release);
        };
        NorvoFfmpegWrapperPluginRegisterWithRegistrar(&registrar);
        auto runner = std::make_unique<RecordingRunner>(static_cast<FfmpegRunner*>(s_realRunner.get()));
        m_runner = runner.get();
        ServiceRegistry::instance().put<FfmpegRunner>(std::move(runner));
        auto selector = std::make_unique<AnsweringSelector>();
        m_selector = selector.get();
        ServiceRegistry::instance().put<FileSelector>(std::move(selector));

        ASSERT_TRUE(m_dir.isValid());
        m_source = m_dir.filePath(QStringLiteral("holiday.mp4"));
        ASSERT_TRUE(QFile::copy(EditorMedia::get().corners, m_source));
        m_sourceDigest = digestOf(m_source);

        m_navigator = std::make_unique<Navigator>();
        m_navigator->pushPage([] { return new QWidget; });
        m_navigator->resize(480, 820);
        m_navigator->show();
    }

    void TearDown() override
    {
        if (QFile::exists(m_source))
            EXPECT_EQ(digestOf(m_source), m_sourceDigest) << "the source file was changed";
        m_editing.reset();
        m_navigator.reset();
        handlePosted();
        ServiceRegistry::instance().clear();
        s_realRunner.reset();
    }

    // Opens the editor on `path` and waits until it shows the video (or its failure).
    VideoEditPage* open(const QString& path, bool expectOpen = true)
    {
        m_outcome = std::make_shared<Outcome>();
        auto watch = [](QWidget* context, QString file, std::shared_ptr<Outcome> outcome) -> QCoro::Task<void> {
            outcome->result = co_await editVideo(context, file);
            outcome->done = true;
        };
        m_editing.emplace(watch(m_navigator->top()->widget(), path, m_outcome));
        VideoEditPage* page = this->page();
        EXPECT_TRUE(page);
        if (!page)
            return nullptr;
        const bool settled = waitUntil([&] { return page->isOpen() || !page->errorText().isEmpty(); }, 20s);
        EXPECT_TRUE(settled);
        if (expectOpen)
            EXPECT_TRUE(page->isOpen()) << page->errorText().toStdString();
        return page;
    }
    VideoEditPage* open() { return open(m_source); }

    VideoEditPage* page() const
    {
        for (Route* route : m_navigator->routes()) {
            if (auto* found = qobject_cast<VideoEditPage*>(route->widget()))
                return found;
        }
        return nullptr;
    }

    // Waits for editVideo to complete and returns its result.
    std::optional<QString> outcome(std::chrono::milliseconds timeout = 60s)
    {
        EXPECT_TRUE(waitUntil([&] { return m_outcome->done; }, timeout)) << "the editor did not close";
        return m_outcome->result;
    }

    void saveDraft(const QJsonObject& record) { MediaDrafts::instance().save(m_source, record); }
    std::optional<QJsonObject> draft()
    {
        return runSync(MediaDrafts::instance().load(m_source), 10s);
    }

    // Whether the draft comes to hold `value` under `key`. The draft is
    // written behind the editor's back, and a read while a write runs still
    // sees the file before it.
    bool draftHolds(const QString& key, const QJsonValue& value)
    {
        return waitUntil([&] {
            const std::optional<QJsonObject> record = draft();
            return record && record->value(key) == value;
        });
    }
    bool draftLacks(const QString& key)
    {
        return waitUntil([&] {
            const std::optional<QJsonObject> record = draft();
            return record && !record->contains(key);
        });
    }

    QString source() const { return m_source; }
    QString dir() const { return m_dir.path(); }

    std::unique_ptr<Navigator> m_navigator;
    RecordingRunner* m_runner = nullptr;
    AnsweringSelector* m_selector = nullptr;
    std::shared_ptr<Outcome> m_outcome;

private:
    QTemporaryDir m_dir;
    QString m_source;
    QByteArray m_sourceDigest;
    std::optional<QCoro::Task<void>> m_editing;
    static inline std::unique_ptr<void, void (*)(void*)> s_realRunner{nullptr, [](void*) {}};
};

} // namespace norvo::test
