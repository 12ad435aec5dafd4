/*
 * Checks how a camera photo is kept as a temporary file and how a photo or video is handed to the
 * phone's media library. Platform folders, clock and library are global and replaceable, so each
 * test runs in its own folder, with a fixed time or a scripted library where it needs one. Saving
 * tries the library once, asks for permission if that fails, and tries a second time when access
 * is given. Success comes back as a text, failure as a CameraMediaException, and the technical
 * cause goes to the debug log.
 */
#include <chrono>
#include <optional>
#include <stdexcept>

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "norvo_media/services/camera_media_io.h"
#include "norvo_media/services/media_library.h"
#include "platform/clock.h"
#include "platform/failing_writes.h"
#include "platform/file_system_error.h"
#include "platform/platform_folders.h"
#include "support/plain_user.h"
#include "support/read_only_folder.h"
#include "support/run_sync.h"
#include "support/test_dir.h"

namespace norvo {
namespace {

using namespace std::chrono_literals;

// The first text is returned by saveToGallery; the other two arrive as the message of the
// exception it throws. The comparisons are exact, so a change of wording has to be made here too.
const QString kSaved = QStringLiteral("Saved to your Camera folder.");
const QString kNotSaved = QStringLiteral("Could not save it to the phone.");
const QString kNeedsPermission = QStringLiteral("Saving needs permission to add to your photos.");

class CameraMediaIoTest : public ::testing::Test
{
protected:
    void SetUp() override { PlatformFolders::setRootForTesting(root.path()); }
    // Runs even when a test body ended early on a fatal assertion, so neither a pointer to a
    // test's local library nor the test folder is left set for the next test.
    void TearDown() override
    {
        MediaLibrary::setInstance(nullptr);
        PlatformFolders::setRootForTesting(QString());
    }

    test::TestDir root;
};

TEST_F(CameraMediaIoTest, TheWorkFolderIsCameraInTheTemporaryFolder)
{
    EXPECT_EQ(cameraWorkFolder(), PlatformFolders::temporary() + QStringLiteral("/camera"));
    EXPECT_EQ(cameraWorkFolder(), root.path() + QStringLiteral("/tmp/camera"));
}

TEST_F(CameraMediaIoTest, KeepPhotoWritesTheBytesUnderTheMillisecondTime)
{
    // The override lasts as long as this object. The time's milliseconds, 1709625600123, become
    // the file name.
    const Clock::Override now(QDateTime::fromMSecsSinceEpoch(1709625600123));
    const QByteArray jpeg = QByteArray("\xff\xd8\xff\xe0 not a real photo \xff\xd9", 23);
    // The work folder is not there yet, so the call below also has to create it.
    ASSERT_FALSE(QDir(cameraWorkFolder()).exists());

    const QString path = test::runSync(keepPhoto(jpeg));
    EXPECT_EQ(path, root.path() + QStringLiteral("/tmp/camera/1709625600123.jpg"));
    EXPECT_EQ(root.read(QStringLiteral("tmp/camera/1709625600123.jpg")), jpeg);
}

TEST_F(CameraMediaIoTest, KeepPhotoPassesTheFileSystemErrorOn)
{
    // The temporary folder must exist before it is closed to writing. keepPhoto then fails at
    // making the camera folder inside it, which is why the error names that folder and not the
    // photo's file.
    QDir().mkpath(PlatformFolders::temporary());
    const test::PlainUser user(root.path());
    const test::ReadOnlyFolder closed(PlatformFolders::temporary());
    ASSERT_TRUE(user.permissionsApply() && closed.done());
    try {
        test::runSync(keepPhoto("bytes"));
        // Reached only if nothing was thrown; without it a photo kept by mistake would let the
        // test pass.
        FAIL() << "the photo was kept in a closed folder";
    } catch (const FileSystemError& e) {
        EXPECT_EQ(e.path(), cameraWorkFolder());
        EXPECT_FALSE(e.message().isEmpty());
    }
}

// A library whose saves and answer the test scripts; it records every call.
class ScriptedLibrary : public MediaLibrary
{
public:
    // One entry per save: none succeeds, a text fails with it.
    QList<std::optional<QString>> saveFailures;
    // None: the question itself fails.
    std::optional<AddAccess> answer = AddAccess::full;

    struct Save
    {
        QString path;
        QString title;
        bool isVideo;
        bool operator==(const Save&) const = default;
    };
    QList<Save> saves;
    int asks = 0;

    // Records the call before it decides the outcome, so failed tries are counted as well. Each
    // call takes one entry from the front of saveFailures, and once the list is empty saves
    // succeed.
    QCoro::Task<void> save(QString path, QString title, bool isVideo) override
    {
        saves.append({path, title, isVideo});
        const std::optional<QString> failure =
            saveFailures.isEmpty() ? std::nullopt : saveFailures.takeFirst();
        if (failure)
            throw std::runtime_error(failure->toStdString());
        // Makes this function a coroutine, so the exception above travels through the task to the
        // code awaiting it.
        co_return;
    }
    QCoro::Task<AddAccess> askToAdd() override
    {
        ++asks;
        if (!answer)
            throw std::runtime_error("the prompt could not be shown");
        co_return *answer;
    }
};

TEST_F(CameraMediaIoTest, SaveToGalleryAsksOnlyAfterAFailureAndTriesOnceMore)
{
    const std::optional<QString> ok;
    const QString first = QStringLiteral("first try failed");
    const QString second = QStringLiteral("second try failed");
    // One row scripts the library and states what must follow. "Refused" fails once, asks and
    // stops: the second entry stays unused, so saves is 1. Limited access is enough for a second
    // try. The text of the first failure is in no expected log line, since a question or a second
    // try follows it.
    struct Case
    {
        const char* name;
        QList<std::optional<QString>> saveFailures;
        std::optional<AddAccess> answer;
        QString outcome;
        int saves;
        int asks;
        QString logLine;
    } cases[] = {
        {"saved at once", {ok}, AddAccess::full, kSaved, 1, 0, {}},
        {"saved after full access", {first, ok}, AddAccess::full, kSaved, 2, 1, {}},
        {"saved after limited access", {first, ok}, AddAccess::limited, kSaved, 2, 1, {}},
        {"refused", {first, ok}, AddAccess::refused, kNeedsPermission, 1, 1, {}},
        {"the prompt fails",
         {first, ok},
         std::nullopt,
         kNotSaved,
         1,
         1,
         QStringLiteral("save to gallery permission: the prompt could not be shown")},
        {"the second try fails too",
         {first, second},
         AddAccess::full,
         kNotSaved,
         2,
         1,
         QStringLiteral("save to gallery: second try failed")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedLibrary library;
        library.saveFailures = c.saveFailures;
        library.answer = c.answer;
        MediaLibrary::setInstance(&library);
        // Made inside the loop, so each case is compared with its own lines alone.
        const test::DebugLogLines log;

        QString outcome;
        try {
            outcome = test::runSync(
                saveToGallery(QStringLiteral("/tmp/camera/1709625600000_IMG_1.jpg"), false));
        } catch (const CameraMediaException& e) {
            outcome = QStringLiteral("raised: ") + e.message();
        }
        // The prefix keeps a returned text apart from a thrown one; a failure message that was
        // merely returned would not match.
        EXPECT_EQ(outcome, c.outcome == kSaved ? kSaved : QStringLiteral("raised: ") + c.outcome);
        EXPECT_EQ(library.saves.size(), c.saves);
        EXPECT_EQ(library.asks, c.asks);
        // Both tries must pass the same path and title. The title is the file name without the
        // leading number and underscore, so 1709625600000_IMG_1.jpg becomes IMG_1.jpg.
        for (const ScriptedLibrary::Save& save : library.saves)
            EXPECT_EQ(save,
                      (ScriptedLibrary::Save{QStringLiteral("/tmp/camera/1709625600000_IMG_1.jpg"),
                                             QStringLiteral("IMG_1.jpg"), false}));
        EXPECT_EQ(log.all(), c.logLine.isEmpty() ? QStringList() : QStringList{c.logLine});
        // The library ends with this pass of the loop, so the global pointer is cleared while it
        // is still valid.
        MediaLibrary::setInstance(nullptr);
    }
}

TEST_F(CameraMediaIoTest, SaveToGalleryNamesAVideoAsAVideo)
{
    // A file whose name is just a number gets a title made from the current time, here
    // 20240305_090703, with VID_ and .mp4 for a video or IMG_ and .jpg for a photo. A name with
    // more to it, such as 1709625600000-2.mp4, is kept as it is.
    const Clock::Override now(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 3)));
    ScriptedLibrary library;
    MediaLibrary::setInstance(&library);
    EXPECT_EQ(test::runSync(saveToGallery(QStringLiteral("/tmp/camera/1709625600000-2.mp4"), true)),
              kSaved);
    EXPECT_EQ(test::runSync(saveToGallery(QStringLiteral("/tmp/camera/1709625600000"), true)),
              kSaved);
    EXPECT_EQ(test::runSync(saveToGallery(QStringLiteral("/tmp/camera/1709625600000.jpg"), false)),
              kSaved);
    EXPECT_EQ(library.saves, (QList<ScriptedLibrary::Save>{
                                 {QStringLiteral("/tmp/camera/1709625600000-2.mp4"),
                                  QStringLiteral("1709625600000-2.mp4"), true},
                                 {QStringLiteral("/tmp/camera/1709625600000"),
                                  QStringLiteral("VID_20240305_090703.mp4"), true},
                                 {QStringLiteral("/tmp/camera/1709625600000.jpg"),
                                  QStringLiteral("IMG_20240305_090703.jpg"), false},
                             }));
}

// No library is installed here, so the call meets the plain one. The photo really exists, which
// rules out a missing file as the cause. The caller gets the general message, and the library's
// own reason goes to the log.
TEST_F(CameraMediaIoTest, ThePlainLibraryCannotSave)
{
    const QString photo = root.file(QStringLiteral("tmp/camera/1709625600000_IMG_1.jpg"), "photo");
    const test::DebugLogLines log;
    try {
        test::runSync(saveToGallery(photo, false));
        FAIL() << "the plain library saved";
    } catch (const CameraMediaException& e) {
        EXPECT_EQ(e.message(), kNotSaved);
    }
    EXPECT_EQ(log.all(),
              QStringList{QStringLiteral("save to gallery: this photo library cannot add items")});
}

} // namespace
} // namespace norvo
