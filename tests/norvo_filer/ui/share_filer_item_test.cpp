/*
 * Tests shareFilerItem by putting a recording Share service in the ServiceRegistry, then reading
 * back the requests it got and the message in the notification bar. The fixture prepares an item
 * whose file has been deleted and a button on screen that serves as the context. The log is the
 * link between test and service: a test may set the answer before it starts the coroutine, runs
 * that to its end with runSync, and then looks at what was recorded.
 */
#include "norvo_filer/ui/share_filer_item.h"

#include <QPushButton>
#include <QVBoxLayout>

#include <norvo/services/share.h>

#include "filer_fixture.h"

namespace norvo {
namespace {

using namespace std::chrono_literals;

// Stands in for a desktop share sheet, which this machine has none of: it
// records what it was asked and answers as told.
class RecordingShare : public Share
{
public:
    // Held by shared_ptr because the registry takes ownership of the service itself: the test
    // keeps its own hold on the log, to set the answer and read the requests afterwards.
    struct Log
    {
        QList<ShareRequest> requests;
        ShareResult answer{ShareOutcome::shared, {}};
    };

    explicit RecordingShare(std::shared_ptr<Log> log) : m_log(std::move(log)) {}

    QCoro::Task<ShareResult> shareFiles(ShareRequest request) override
    {
        m_log->requests.append(request);
        co_return m_log->answer;
    }

private:
    std::shared_ptr<Log> m_log;
};

class ShareFilerItemTest : public test::FilerFixture
{
protected:
    void SetUp() override
    {
        FilerFixture::SetUp();
        test::makePicture(dir.path(QStringLiteral("photo.jpg")), 64, 48);
        test::makePicture(dir.path(QStringLiteral("gone.jpg")), 64, 48);
        // The item is looked up while its file still exists and the file is removed afterwards,
        // which leaves a valid item with nothing behind it.
        gone = itemOf(QStringLiteral("gone.jpg"));
        QFile::remove(dir.path(QStringLiteral("gone.jpg")));
        ServiceRegistry::instance().put<Share>(std::make_unique<RecordingShare>(log));

        window.resize(400, 300);
        window.move(30, 40);
        auto* layout = new QVBoxLayout(&window);
        // The margins push the button away from the window's corner, so a rectangle given in the
        // button's or the window's own coordinates would not match the one on screen.
        layout->setContentsMargins(50, 60, 0, 0);
        button = new QPushButton(QStringLiteral("Share"), &window);
        button->setFixedSize(120, 40);
        layout->addWidget(button, 0, Qt::AlignLeft | Qt::AlignTop);
        window.show();
    }

    std::shared_ptr<RecordingShare::Log> log = std::make_shared<RecordingShare::Log>();
    QWidget window;
    QPushButton* button = nullptr;
    LibraryItem gone;
};

TEST_F(ShareFilerItemTest, SharesTheItemsFileAnchoredAtTheContextOnScreen)
{
    const LibraryItem item = itemOf(QStringLiteral("photo.jpg"));

    test::runSync(shareFilerItem(button, item, filer), 5s);

    ASSERT_EQ(log->requests.size(), 1);
    const ShareRequest& request = log->requests.first();
    EXPECT_EQ(request.paths, QStringList{MediaLibrary::pathOfFileId(item.id)});
    ASSERT_TRUE(request.anchor.has_value());
    // The anchor must be in global coordinates: the button's own origin mapped to the screen, with
    // the fixed size of 120 by 40 from SetUp.
    EXPECT_EQ(*request.anchor, QRect(button->mapToGlobal(QPoint(0, 0)), QSize(120, 40)));
    // Shared by the desktop: nothing to say.
    EXPECT_EQ(NotificationBar::lastMessage(), QString());
}

TEST_F(ShareFilerItemTest, AFileAlreadyLookedUpIsSharedWithoutAskingTheLibraryAgain)
{
    dir.folder(QStringLiteral("copy"));
    const QString elsewhere = test::makePicture(dir.path(QStringLiteral("copy/other.png")), 8, 8);
    MediaLibrary::setInstance(nullptr); // the plain library has no file for anything

    test::runSync(shareFilerItem(button, itemOf(QStringLiteral("photo.jpg")), filer, elsewhere),
                  5s);

    ASSERT_EQ(log->requests.size(), 1);
    EXPECT_EQ(log->requests.first().paths, QStringList{elsewhere});
}

struct Outcome
{
    const char* name;
    bool hasFile;
    ShareResult answer;
    const char* message;

    // GoogleTest finds this by argument lookup and prints the case's name instead of the raw bytes
    // of the struct.
    friend void PrintTo(const Outcome& value, std::ostream* out) { *out << value.name; }
};

class ShareFilerItemOutcomeTest : public ShareFilerItemTest,
                                  public ::testing::WithParamInterface<Outcome>
{
};

TEST_P(ShareFilerItemOutcomeTest, TellsTheUserWhatCameOfIt)
{
    log->answer = GetParam().answer;
    const LibraryItem item = GetParam().hasFile ? itemOf(QStringLiteral("photo.jpg")) : gone;

    test::runSync(shareFilerItem(button, item, filer), 5s);

    // Without a file the share service must not be asked at all, so the message comes from
    // shareFilerItem alone.
    EXPECT_EQ(log->requests.size(), GetParam().hasFile ? 1 : 0);
    EXPECT_EQ(test::waitForMessage(), QString::fromLatin1(GetParam().message));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShareFilerItemOutcomeTest,
    ::testing::Values(
        Outcome{"noFile", false, {}, "Could not open it to share."},
        Outcome{"failed", true,
                ShareResult{ShareOutcome::failed, QStringLiteral("the portal said no")},
                "Could not share it: the portal said no"},
        Outcome{"onTheClipboard", true, ShareResult{ShareOutcome::copiedToClipboard, {}},
                "The file is on the clipboard, ready to paste."}),
    [](const ::testing::TestParamInfo<Outcome>& info) { return std::string(info.param.name); });

TEST_F(ShareFilerItemTest, NothingHappensWhenTheContextWentWhileTheFileWasLookedUp)
{
    test::GatedLibrary gated(dir.path());
    MediaLibrary::setInstance(&gated);
    // The order matters: the lookup is held first, so the coroutine is suspended in it when the
    // context is deleted, and only then is the lookup let go.
    gated.holdFile(gone.id);
    auto* context = new QPushButton(QStringLiteral("Share"), &window);
    context->show();
    QCoro::Task<void> sharing = shareFilerItem(context, gone, filer);
    delete context;
    gated.releaseFile(gone.id);

    test::runSync(std::move(sharing), 5s);

    EXPECT_TRUE(log->requests.isEmpty());
    EXPECT_EQ(NotificationBar::lastMessage(), QString());
}

} // namespace
} // namespace norvo
