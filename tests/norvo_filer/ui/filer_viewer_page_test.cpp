/*
 * Runs the viewer page in a real navigator over a folder of test pictures and clips, and checks
 * what the user sees: the picture or video, zooming, and the copy, share and edit actions with
 * their messages. The fixture puts a home page at the bottom; open() starts the viewer from there
 * and keeps its task, which lasts until the page closes. Some tests swap in a gated library to
 * decide when a file or thumbnail arrives, and the edit tests install scripted editors. At the end
 * pages must be closed and really deleted before the library, services and editors they use.
 */
#include "norvo_filer/ui/filer_viewer_page.h"

#include <QBuffer>
#include <QClipboard>
#include <QRegularExpression>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <norvo/services/clipboard.h>
#include <norvo/services/service_registry.h>
#include <norvo/services/video_player.h>

#include "filer_fixture.h"
#include "norvo_filer/ui/filer_thumbnail.h"
#include "norvo_filer/ui/filer_video.h"
#include "norvo_media/services/camera_media_io.h"
#include "norvo_media/ui/media_editors.h"
#include "norvo_ui/bars/norvo_app_bar.h"
#include "norvo_ui/controls/norvo_busy_dot.h"
#include "norvo_ui/navigation/navigator.h"
#include "norvo_ui/theme/theme_controller.h"
#include "support/plain_user.h"

#include <sys/stat.h>

namespace norvo {
namespace {

using namespace std::chrono_literals;

class FilerViewerPageTest : public test::FilerFixture
{
protected:
    void SetUp() override
    {
        FilerFixture::SetUp();
        // The app's look, style sheet included: the page must hold its own
        // colours against it.
        if (!ThemeController::active())
            (new ThemeController(nullptr, qApp))->apply(*qApp);
        // One colour for each quarter: red and green above, blue and yellow below. This shows a
        // shifted, mirrored or wrongly scaled picture, which a single colour would hide.
        test::makeQuarters(dir.path(QStringLiteral("photo.jpg")), 640, 480);
        test::makeClip(dir.path(QStringLiteral("clip.mp4")), 160, 120, 2.0);
        dir.file(QStringLiteral("broken.jpg"), QByteArray("no picture in here"));
        test::makePicture(dir.path(QStringLiteral("gone.jpg")), 20, 20);
        // Taken while the file exists, so the tests get a proper item whose file has since
        // disappeared.
        gone = itemOf(QStringLiteral("gone.jpg"));
        QFile::remove(dir.path(QStringLiteral("gone.jpg")));

        navigator.resize(800, 600);
        // Something has to lie beneath the viewer: open() starts from the top page's widget, and
        // popping the viewer leads back to it.
        navigator.pushPage([] { return new QWidget; }, Route::Settings{QStringLiteral("home"), {}});
        navigator.show();
    }

    void TearDown() override
    {
        // A test may leave its viewer open. Popping comes first, then the deferred deletes are
        // delivered by hand, and the base fixture takes down the rest last.
        while (navigator.canPop())
            navigator.pop();
        // Closed pages (and their players) go before the services they use.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FilerFixture::TearDown();
    }

    // Opens the viewer the way the filer's pages do and waits for it.
    FilerViewerPage* open(const LibraryItem& item)
    {
        // The task ends when the viewer is closed, so waiting for it here would not return. It is
        // kept in the fixture instead, and a second open() replaces it.
        opening = std::make_unique<QCoro::Task<void>>(
            FilerViewerPage::open(navigator.top()->widget(), item, filer));
        // The outcome is not checked here: if the page does not come, the cast below gives null,
        // which the tests assert against.
        test::waitUntil([&] { return qobject_cast<FilerViewerPage*>(navigator.top()->widget()); });
        return qobject_cast<FilerViewerPage*>(navigator.top()->widget());
    }

    // Finds a button by its tooltip among those the user can see; null means the action is absent
    // or hidden.
    static QToolButton* barButton(FilerViewerPage* page, const QString& tooltip)
    {
        for (QToolButton* button : page->appBar()->findChildren<QToolButton*>()) {
            if (button->toolTip() == tooltip && button->isVisible())
                return button;
        }
        return nullptr;
    }

    // The point of the picture (as a fraction of its width and height) that
    // is shown at `at` of the picture area.
    static QPointF pictureFractionAt(FilerViewerPage* page, QPoint at)
    {
        // The geometry is that of the whole zoomed picture and may reach outside the area. In an
        // area of 800 x 500 zoomed three times about (100, 50) it is (-200, -100, 2400 x 1500),
        // and the fraction across is (100 + 200) / 2400 = 0.125, the same as 100 / 800 before.
        const QRect picture = page->picture()->geometry();
        return {(at.x() - picture.x()) / double(picture.width()),
                (at.y() - picture.y()) / double(picture.height())};
    }

    Navigator navigator;
    // Declared after the navigator and therefore destroyed before it.
    std::unique_ptr<QCoro::Task<void>> opening;
    LibraryItem gone;
};

TEST_F(FilerViewerPageTest, OpensAsAPageTitledWithTheNameAndCompletesWhenClosed)
{
    bool closed = false;
    // The coroutine reaches its captures through this lambda object, so the lambda is a named
    // local that lives as long as the task made from it.
    auto watch = [&](QCoro::Task<void> task) -> QCoro::Task<void> {
        co_await std::move(task);
        closed = true;
    };
    const LibraryItem item = itemOf(QStringLiteral("photo.jpg"));
    // A QCoro task starts running at once, so the page is expected on top without a turn of the
    // event loop.
    QCoro::Task<void> watching =
        watch(FilerViewerPage::open(navigator.top()->widget(), item, filer));

    auto* page = qobject_cast<FilerViewerPage*>(navigator.top()->widget());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("photo.jpg"));
    // White on the black bar, whatever the theme says of labels: the name
    // is on the left half, the action icons on the right.
    const QImage bar = page->appBar()->grab().toImage();
    // The middle of the top row, clear of the title and of the icons.
    EXPECT_EQ(bar.pixelColor(bar.width() / 2, 1), QColor(Qt::black));
    // Text is antialiased and its pixels depend on the font, so nearly white pixels are counted
    // instead of compared at fixed places.
    int white = 0;
    for (int y = 0; y < bar.height(); ++y)
        for (int x = 0; x < bar.width() / 2; ++x)
            white += bar.pixelColor(x, y).lightness() > 240 ? 1 : 0;
    EXPECT_GT(white, 20);
    auto* title = qobject_cast<QLabel*>(page->appBar()->middle());
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("photo.jpg"));
    EXPECT_EQ(navigator.top()->settings().name, QStringLiteral("filerViewer"));
    // Black whatever the theme.
    EXPECT_EQ(test::colourAt(page, {400, 590}), QColor(Qt::black));
    EXPECT_FALSE(closed);

    navigator.pop();
    // Closing the page is what completes the task returned by open().
    ASSERT_TRUE(test::waitUntil([&] { return closed; }));
}

TEST_F(FilerViewerPageTest, ThePictureFromTheFileReplacesTheThumbnail)
{
    const LibraryItem item = itemOf(QStringLiteral("photo.jpg"));
    test::GatedLibrary gated(dir.path());
    // The gated library is a local of this test, so the page that asks it has to be gone before
    // the test ends; TearDown would be too late.
    MediaLibrary::setInstance(&gated);
    // The thumbnail is still on its way when the full picture arrives.
    gated.holdThumbnail(item.id);
    gated.holdFile(item.id);
    FilerViewerPage* page = open(item);
    ASSERT_NE(page, nullptr);
    auto* thumbnail = qobject_cast<FilerThumbnail*>(page->picture());
    ASSERT_NE(thumbnail, nullptr);
    // This is the size asked of the library, a plain number, and not the widget's QSize.
    EXPECT_EQ(thumbnail->size(), 1600);
    EXPECT_FALSE(page->showsFullPicture());
    gated.releaseFile(item.id);
    ASSERT_TRUE(test::waitUntil([&] { return page->showsFullPicture(); }, 10s));
    EXPECT_EQ(page->picture()->objectName(), QStringLiteral("viewerPicture"));

    // 640 x 480 contained in the area: the quarters meet in its middle.
    QWidget* area = page->picture()->parentWidget();
    const QImage shown = page->grab().toImage();
    // The page is grabbed as a whole, so the area has to be expressed in the page's coordinates
    // before its pixels are looked up.
    const QRect inPage(area->mapTo(page, QPoint(0, 0)), area->size());
    const QPoint mid = inPage.center();
    // Forty pixels from the centre in each diagonal direction, far enough from the seams to give
    // the plain colour of each quarter.
    EXPECT_TRUE(test::near(shown.pixelColor(mid + QPoint(-40, -40)), QColor(220, 30, 30)));
    EXPECT_TRUE(test::near(shown.pixelColor(mid + QPoint(40, -40)), QColor(30, 200, 30)));
    EXPECT_TRUE(test::near(shown.pixelColor(mid + QPoint(-40, 40)), QColor(30, 30, 220)));
    EXPECT_TRUE(test::near(shown.pixelColor(mid + QPoint(40, 40)), QColor(230, 230, 30)));
    // Beside it the page's black, not the thumbnail it replaced.
    EXPECT_EQ(shown.pixelColor(inPage.left() + 3, mid.y()), QColor(Qt::black));
    // The bar takes some of the page's height, so a 4:3 picture does not fill the width. In an
    // area of 800 x 500 it would be about 667 wide and leave some 66 pixels free on either side.
    EXPECT_EQ(shown.pixelColor(inPage.right() - 3, mid.y()), QColor(Qt::black));
    navigator.pop();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The thumbnail is let go after the page has been deleted, so its answer comes when nobody is
    // left to show it.
    gated.releaseThumbnail(item.id);
    // The library outlives its answers.
    ASSERT_TRUE(test::waitUntil([&] { return gated.answered == 1; }, 10s));
}

TEST_F(FilerViewerPageTest, DoubleClickZoomsThreeTimesAboutThePointAndASecondGoesBack)
{
    FilerViewerPage* page = open(itemOf(QStringLiteral("photo.jpg")));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return page->showsFullPicture(); }, 10s));
    QWidget* area = page->picture()->parentWidget();
    const QPoint at(100, 50);
    const QPointF before = pictureFractionAt(page, at);
    EXPECT_TRUE(page->zoom().isIdentity());

    QTest::mouseDClick(area, Qt::LeftButton, {}, at);

    // The clicked point has to stay put: with a factor of 3 about (100, 50) the offset is 100 - 3
    // * 100 = -200 across and 50 - 3 * 50 = -100 down.
    EXPECT_EQ(page->zoom().map(QPointF(at)), QPointF(at));
    EXPECT_EQ(page->zoom().m11(), 3.0);
    EXPECT_EQ(page->zoom().m22(), 3.0);
    // Zooming changes the geometry of the picture's widget itself, not just the transform that
    // zoom() reports.
    EXPECT_EQ(page->picture()->width(), 3 * area->width());
    EXPECT_EQ(page->picture()->height(), 3 * area->height());
    // The same spot of the picture is under the pointer, three times as large.
    const QPointF after = pictureFractionAt(page, at);
    EXPECT_NEAR(after.x(), before.x(), 1e-9);
    EXPECT_NEAR(after.y(), before.y(), 1e-9);

    // Made at another point on purpose: going back does not depend on where the second double
    // click lands.
    QTest::mouseDClick(area, Qt::LeftButton, {}, QPoint(300, 200));
    EXPECT_TRUE(page->zoom().isIdentity());
    EXPECT_EQ(page->picture()->geometry(), area->rect());
}

TEST_F(FilerViewerPageTest, PlusAndMinusZoomAboutTheMiddleWithinLimits)
{
    FilerViewerPage* page = open(itemOf(QStringLiteral("photo.jpg")));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return page->showsFullPicture(); }, 10s));
    navigator.activateWindow();
    // Qt lets shortcuts act only in an active window, so the key presses wait until the window has
    // become active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&navigator));
    QWidget* area = page->picture()->parentWidget();
    // Taken from a QRectF because the centre of a QRect is rounded to a whole pixel: for a width
    // of 800 that gives 399 instead of 400.
    const QPointF middle = QRectF(area->rect()).center();

    QTest::keyClick(page, Qt::Key_Plus);
    EXPECT_DOUBLE_EQ(page->zoom().m11(), FilerViewerPage::kKeyZoom);
    EXPECT_NEAR(page->zoom().map(middle).x(), middle.x(), 1e-6);
    EXPECT_NEAR(page->zoom().map(middle).y(), middle.y(), 1e-6);
    QTest::keyClick(page, Qt::Key_Equal); // + without Shift on most keyboards
    // Steps multiply, they do not add.
    EXPECT_DOUBLE_EQ(page->zoom().m11(), FilerViewerPage::kKeyZoom * FilerViewerPage::kKeyZoom);

    QTest::keyClick(page, Qt::Key_Minus);
    QTest::keyClick(page, Qt::Key_Minus);
    // Two steps in and two out must give the exact identity, with no trace left by rounding.
    EXPECT_TRUE(page->zoom().isIdentity());
    QTest::keyClick(page, Qt::Key_Minus); // never smaller than the whole picture
    EXPECT_TRUE(page->zoom().isIdentity());
    for (int i = 0; i < 20; ++i)
        QTest::keyClick(page, Qt::Key_Plus);
    // Compared exactly: the last step has to stop at the limit itself, not just short of it or
    // beyond.
    EXPECT_EQ(page->zoom().m11(), 8.0);
}

TEST_F(FilerViewerPageTest, TheWheelZoomsAboutThePointerWithinLimitsAndADragPans)
{
    FilerViewerPage* page = open(itemOf(QStringLiteral("photo.jpg")));
    ASSERT_NE(page, nullptr);
    // The full picture is not waited for here: zooming works on whatever the area shows at the
    // time.
    QWidget* area = page->picture()->parentWidget();
    const QPoint at(200, 150);
    auto wheel = [&](int delta) {
        // The pixel delta is left empty and the angle delta carries the movement; 120 is one notch
        // of an ordinary mouse wheel.
        QWheelEvent event(QPointF(at), area->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(area, &event);
    };

    const QPointF before = pictureFractionAt(page, at);
    wheel(120);
    EXPECT_GT(page->zoom().m11(), 1.1);
    EXPECT_NEAR(page->zoom().map(QPointF(at)).x(), at.x(), 1e-6);
    // Wider than for the double click because widget geometry is in whole pixels, and the factor
    // of a wheel step need not land on them.
    EXPECT_NEAR(pictureFractionAt(page, at).x(), before.x(), 0.005);

    // Well past the limit: at more than 1.1 a notch, about 22 notches are enough to reach a factor
    // of 8.
    for (int i = 0; i < 40; ++i)
        wheel(120);
    EXPECT_EQ(page->zoom().m11(), 8.0);

    // A drag moves the zoomed picture with the pointer.
    const QTransform zoomed = page->zoom();
    QTest::mousePress(area, Qt::LeftButton, {}, at);
    // The pointer moves with the left button held, which is told by the buttons argument; the
    // event itself has no button.
    QMouseEvent move(QEvent::MouseMove, QPointF(at + QPoint(-30, -20)),
                     area->mapToGlobal(QPointF(at + QPoint(-30, -20))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(area, &move);
    QTest::mouseRelease(area, Qt::LeftButton, {}, at + QPoint(-30, -20));
    // At a factor of 8 about (200, 150) the offset is 200 - 1600 = -1400 across and 150 - 1200 =
    // -1050 down. There is ample picture beyond every edge, so the drag is followed in full, to
    // -1430 and -1070.
    EXPECT_EQ(page->zoom().dx(), zoomed.dx() - 30);
    EXPECT_EQ(page->zoom().dy(), zoomed.dy() - 20);

    // More notches out than went in, so the lower limit is reached from the dragged position and
    // the offset of the drag has to vanish too.
    for (int i = 0; i < 60; ++i)
        wheel(-120);
    // Never smaller than the whole picture, and then exactly unzoomed.
    EXPECT_TRUE(page->zoom().isIdentity());
    EXPECT_EQ(page->picture()->geometry(), area->rect());
}

struct Actions
{
    const char* file;
    // The labels expected on the bar followed by those in the menu, in order. Edit is not among
    // them because this fixture installs no editors.
    QStringList labels;

    friend void PrintTo(const Actions& actions, std::ostream* out) { *out << actions.file; }
};

class FilerViewerActionsTest : public FilerViewerPageTest,
                               public ::testing::WithParamInterface<Actions>
{
};

TEST_P(FilerViewerActionsTest, CopyIsOfferedForPhotosOnly)
{
    FilerViewerPage* page = open(itemOf(QString::fromLatin1(GetParam().file)));
    ASSERT_NE(page, nullptr);
    // Bar and menu are joined so that the result does not depend on how many actions find room on
    // the bar.
    QStringList labels = page->appBar()->barActionLabels() + page->appBar()->menuLabels();
    EXPECT_EQ(labels, GetParam().labels);
    EXPECT_EQ(page->shareButton()->text(), QStringLiteral("Share"));
    EXPECT_TRUE(page->shareButton()->isVisible());
    // A video's player finishes loading before the page goes, so that no
    // media plug-in is still being loaded while the test process ends.
    if (auto* video = qobject_cast<FilerVideo*>(page->picture()))
        EXPECT_TRUE(
            test::waitUntil([&] { return video->player() && video->player()->isReady(); }, 20s));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FilerViewerActionsTest,
    ::testing::Values(Actions{"photo.jpg", {"Copy", "Share", "Show hints"}},
                      Actions{"clip.mp4", {"Share", "Show hints"}}),
    [](const ::testing::TestParamInfo<Actions>& info) {
        // The file name itself will not do as a test name, because GoogleTest does not allow the
        // dot.
        return QString::fromLatin1(info.param.file).endsWith(QLatin1String(".mp4")) ? "AVideo"
                                                                                    : "APhoto";
    });

TEST_F(FilerViewerPageTest, AVideoPlaysInlineWholeInsideTheArea)
{
    FilerViewerPage* page = open(itemOf(QStringLiteral("clip.mp4")));
    ASSERT_NE(page, nullptr);
    auto* video = qobject_cast<FilerVideo*>(page->picture());
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->fit(), FilerVideo::Fit::contain);
    auto* placeholder = qobject_cast<FilerThumbnail*>(video->placeholder());
    ASSERT_NE(placeholder, nullptr);
    // The still asked for a video has the same size as the thumbnail asked for a photo.
    EXPECT_EQ(placeholder->size(), 1600);
    // Also lets the player finish loading before the page is closed by TearDown.
    ASSERT_TRUE(
        test::waitUntil([&] { return video->player() && video->player()->isReady(); }, 20s));
}

TEST_F(FilerViewerPageTest, APhoneVideoTurnedByARotateTagStandsUprightBeforeAndWhileItPlays)
{
    test::makeTurnedClip(dir.path(QStringLiteral("tag.mkv")), test::TurnKept::rotateTag, 90);
    const LibraryItem item = itemOf(QStringLiteral("tag.mkv"));
    test::GatedLibrary gated(dir.path());
    MediaLibrary::setInstance(&gated);
    // The still stands in while the video loads.
    gated.holdFile(item.id);
    FilerViewerPage* page = open(item);
    ASSERT_NE(page, nullptr);
    // For a video the page's picture is the video control, which in turn holds the still as its
    // placeholder.
    auto* video = qobject_cast<FilerVideo*>(page->picture());
    ASSERT_NE(video, nullptr);
    auto* still = qobject_cast<FilerThumbnail*>(video->placeholder());
    ASSERT_NE(still, nullptr);
    // Only the file is held back, so the still can arrive while the video cannot yet start.
    ASSERT_TRUE(test::waitUntil([&] { return still->isLoaded(); }, 20s));
    EXPECT_TRUE(test::standsUpright(still->picture()));

    gated.releaseFile(item.id);
    // The still gives way once the player has a frame, so what is grabbed from here on is the
    // playing video.
    ASSERT_TRUE(test::waitUntil([&] { return !still->isVisible(); }, 20s));
    // The seek bar lies over the lowest tenth.
    EXPECT_TRUE(test::standsUpright(
        test::containedIn(video, QSizeF(test::kUprightWidth, test::kUprightHeight)), 0.8));
    // The page and its player go before the library they ask.
    navigator.pop();
    // The gated library is a local and goes at the end of this test, before TearDown runs; the
    // page therefore has to be deleted here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

struct CopyCase
{
    const char* name;
    const char* file;
    // The exact text the user is shown. The test also reads from it whether a picture should have
    // reached the clipboard.
    const char* message;

    friend void PrintTo(const CopyCase& value, std::ostream* out) { *out << value.name; }
};

class FilerViewerCopyTest : public FilerViewerPageTest,
                            public ::testing::WithParamInterface<CopyCase>
{
};

TEST_P(FilerViewerCopyTest, CopyTellsHowItWent)
{
    // A known content to compare with, so that a failed copy can be shown to have left the
    // clipboard alone.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    const QString file = QString::fromLatin1(GetParam().file);
    // The removed file is no longer in the folder to be looked up, so its item comes from the
    // fixture.
    FilerViewerPage* page = open(file == QStringLiteral("gone.jpg") ? gone : itemOf(file));
    ASSERT_NE(page, nullptr);
    QToolButton* copy = barButton(page, QStringLiteral("Copy"));
    ASSERT_NE(copy, nullptr);

    QTest::mouseClick(copy, Qt::LeftButton);

    EXPECT_EQ(test::waitForMessage(10s), QString::fromLatin1(GetParam().message));
    const bool copied =
        QString::fromLatin1(GetParam().message).startsWith(QStringLiteral("Copied"));
    if (copied) {
        const QImage pasted = QGuiApplication::clipboard()->image();
        ASSERT_FALSE(pasted.isNull());
        // The full size of the file and not that of the thumbnail or of the picture as scaled on
        // the page.
        EXPECT_EQ(pasted.size(), QSize(640, 480));
        // One point in the upper left quarter and one in the lower right, which also shows that
        // the picture was not turned or mirrored.
        EXPECT_TRUE(test::near(pasted.pixelColor(100, 100), QColor(220, 30, 30)));
        EXPECT_TRUE(test::near(pasted.pixelColor(540, 380), QColor(230, 230, 30)));
    } else {
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FilerViewerCopyTest,
    ::testing::Values(CopyCase{"jpeg", "photo.jpg", "Copied: paste it anywhere."},
                      CopyCase{"fileGone", "gone.jpg", "Could not open it to copy."},
                      // The file is there but holds no picture: the clipboard gets nothing.
                      CopyCase{"notAPicture", "broken.jpg", "Could not copy it."}),
    [](const ::testing::TestParamInfo<CopyCase>& info) { return std::string(info.param.name); });

// A clipboard that refuses whatever it is handed, as a desktop's may when
// another program holds it.
class RefusingClipboard : public Clipboard
{
public:
    bool writeImagePng(const QByteArray&, QString* error) override
    {
        // The caller may pass null when it does not want the reason.
        if (error)
            *error = QStringLiteral("the clipboard is held by another program");
        return false;
    }
    bool hasText() const override { return false; }
};

TEST_F(FilerViewerPageTest, ACopyTheClipboardRefusesIsToldAsNotCopied)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    // Has to be in the registry before Copy is pressed. The photo is readable here, so a failure
    // can only come from the clipboard.
    ServiceRegistry::instance().put<Clipboard>(std::make_unique<RefusingClipboard>());
    FilerViewerPage* page = open(itemOf(QStringLiteral("photo.jpg")));
    ASSERT_NE(page, nullptr);
    QTest::mouseClick(barButton(page, QStringLiteral("Copy")), Qt::LeftButton);
    // The clipboard's own reason is not part of the message, unlike that of a file that cannot be
    // read.
    EXPECT_EQ(test::waitForMessage(10s), QStringLiteral("Could not copy it."));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
}

TEST_F(FilerViewerPageTest, ACopyOfAFileThatCannotBeReadSaysWhy)
{
    // File modes do not hold back a superuser, so the test first makes sure that it runs as a user
    // to whom they apply.
    test::PlainUser user(dir.path());
    ASSERT_TRUE(user.permissionsApply());
    const QByteArray file = QFile::encodeName(dir.path(QStringLiteral("photo.jpg")));
    ASSERT_EQ(::chmod(file.constData(), 0000), 0);
    FilerViewerPage* page = open(itemOf(QStringLiteral("photo.jpg")));
    ASSERT_NE(page, nullptr);
    QTest::mouseClick(barButton(page, QStringLiteral("Copy")), Qt::LeftButton);
    // Waited for before the mode is put back, or the copy might still find the file readable.
    const QString said = test::waitForMessage(10s);
    ::chmod(file.constData(), 0644);
    EXPECT_TRUE(said.startsWith(QStringLiteral("Could not copy it: "))) << said.toStdString();
    // The first letter is left out so that either case of it passes.
    EXPECT_TRUE(said.contains(QStringLiteral("ermission denied"))) << said.toStdString();
}

TEST_F(FilerViewerPageTest, ShareHandsTheFileToTheShareService)
{
    const LibraryItem item = itemOf(QStringLiteral("photo.jpg"));
    FilerViewerPage* page = open(item);
    ASSERT_NE(page, nullptr);

    QTest::mouseClick(page->shareButton(), Qt::LeftButton);

    // This desktop has no share facility: the service puts the file on the
    // clipboard, and the user is told so.
    EXPECT_EQ(test::waitForMessage(),
              QStringLiteral("The file is on the clipboard, ready to paste."));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    // Exactly one address, that of the original file: the file itself is shared, not a copy of its
    // picture.
    EXPECT_EQ(data->urls(), QList<QUrl>{QUrl::fromLocalFile(MediaLibrary::pathOfFileId(item.id))});
}

TEST_F(FilerViewerPageTest, ShareOfAnItemWithoutAFileSaysSo)
{
    FilerViewerPage* page = open(gone);
    ASSERT_NE(page, nullptr);
    // Goes through the bar's action here, where the test above uses the page's own Share button.
    QToolButton* share = barButton(page, QStringLiteral("Share"));
    ASSERT_NE(share, nullptr);

    QTest::mouseClick(share, Qt::LeftButton);

    EXPECT_EQ(test::waitForMessage(), QStringLiteral("Could not open it to share."));
}

TEST_F(FilerViewerPageTest, NoMessageOnceThePageIsClosed)
{
    // Emptied first, so that the check at the end for a missing picture says something about this
    // copy.
    QGuiApplication::clipboard()->clear();
    const LibraryItem item = itemOf(QStringLiteral("photo.jpg"));
    test::GatedLibrary gated(dir.path());
    MediaLibrary::setInstance(&gated);
    gated.holdFile(item.id);
    FilerViewerPage* page = open(item);
    ASSERT_NE(page, nullptr);
    QToolButton* copy = barButton(page, QStringLiteral("Copy"));
    ASSERT_NE(copy, nullptr);
    // Turns null when the page is deleted, which proves that the page was gone before the file is
    // released.
    QPointer<FilerViewerPage> watched(page);

    // The copy waits for the file; the page is closed meanwhile.
    QTest::mouseClick(copy, Qt::LeftButton);
    navigator.pop();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(watched);
    gated.releaseFile(item.id);
    // Waiting for this answer makes sure that the copy had its chance to go on; without it the
    // silence checked below would prove nothing.
    ASSERT_TRUE(test::waitUntil([&] { return gated.filesAnswered == 1; }));
    // The copy's every step (the read and the conversion off the UI thread,
    // their results here) has had its turn: a message would be there by now.
    ASSERT_TRUE(test::waitUntilQuiet());
    EXPECT_TRUE(NotificationBar::lastMessage().isEmpty())
        << NotificationBar::lastMessage().toStdString();
    EXPECT_TRUE(QGuiApplication::clipboard()->image().isNull());
    // The library outlives its answers.
    ASSERT_TRUE(test::waitUntil([&] { return gated.answered == 1; }, 10s));
}

/**
 * @brief Editors whose answer the test decides: a new file, the source
 * itself, none or a failure; an answer may be held until released.
 */
class ScriptedEditors : public MediaEditors
{
public:
    // Gets the path of the video and returns that of the result: the same path means nothing was
    // changed, no value that the user left the editor. It must be set before a video is edited, as
    // calling an empty function throws.
    std::function<std::optional<QString>(QString path)> video;
    std::function<std::optional<QByteArray>(QByteArray bytes)> photo;
    // One entry for each request: the path for a video, the word photo for a photo. It is added
    // before the wait at the gate, so a test can see that the editor is open while its answer is
    // held.
    QStringList opened;
    QList<QByteArray> photosGiven;

    // Applies to edits that begin after this call; one already under way has passed the gate.
    void hold()
    {
        m_gate = std::make_shared<QPromise<void>>();
        m_gate->start();
    }
    void release()
    {
        // The gate is taken out before it is finished, so a further call finds null and does
        // nothing. TearDown relies on this when it calls release() without knowing whether
        // anything is held.
        if (auto gate = std::exchange(m_gate, nullptr))
            gate->finish();
    }

    QCoro::Task<std::optional<QString>> editVideo(QWidget*, QString path) override
    {
        opened << path;
        QCoro::Task<void> waiting = gate();
        co_await std::move(waiting);
        // Runs after the gate has opened. An exception thrown by the script leaves through the
        // task, just as a failing editor's would.
        co_return video(path);
    }

    QCoro::Task<std::optional<QByteArray>> editPhoto(QWidget*, QByteArray bytes) override
    {
        opened << QStringLiteral("photo");
        photosGiven << bytes;
        QCoro::Task<void> waiting = gate();
        co_await std::move(waiting);
        co_return photo(bytes);
    }

private:
    QCoro::Task<void> gate()
    {
        // A copy of the shared pointer keeps the promise alive while an edit waits on it, even
        // though release() has already cleared the member. Without a gate the task completes at
        // once.
        if (auto gate = m_gate) {
            QFuture<void> opened = gate->future();
            co_await opened;
        }
    }

    std::shared_ptr<QPromise<void>> m_gate;
};

class FilerViewerEditTest : public FilerViewerPageTest
{
protected:
    void SetUp() override
    {
        FilerViewerPageTest::SetUp();
        // Comes before any page is opened: the Edit button exists only on pages made while editors
        // are installed.
        MediaEditors::install(&editors);
        // Gives the filer its list of items now, so that a test can count them before and after an
        // edit.
        test::runSync(filer.refresh());
    }

    void TearDown() override
    {
        // An edit still waiting at the gate is let go first, then the pages are closed, and the
        // editors are withdrawn last, when no page is left to use them.
        editors.release();
        FilerViewerPageTest::TearDown();
        MediaEditors::install(nullptr);
    }

    static QByteArray read(const QString& path)
    {
        QFile file(path);
        // A file that is missing or cannot be opened reads as empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The files of the library's Camera folder, where saved edits go.
    QStringList saved() const
    {
        // The list is also empty when the folder does not exist yet.
        return QDir(dir.path(QStringLiteral("Camera"))).entryList(QDir::Files);
    }

    static QByteArray redJpeg()
    {
        // Another size and colour than photo.jpg, so the edited bytes cannot be taken for the
        // original's.
        QImage red(64, 48, QImage::Format_RGB32);
        red.fill(QColor(200, 20, 20));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        red.save(&buffer, "JPG");
        return bytes;
    }

    // Presses Edit and waits for the editor to be asked and the edit to end.
    void runEdit(FilerViewerPage* page)
    {
        const qsizetype before = editors.opened.size();
        QTest::mouseClick(page->editButton(), Qt::LeftButton);
        // Both conditions are needed: the page is also not busy before the press has taken effect.
        // A failed ASSERT leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(test::waitUntil(
            [&] { return editors.opened.size() > before && !page->isBusy(); }, 10s));
    }

    static QString savedMessage() { return QStringLiteral("Saved as a new copy. The original is as it was."); }

    ScriptedEditors editors;
};

TEST_F(FilerViewerEditTest, EditStandsFirstOnTheBarAndBeforeShareOnlyWhenEditorsAreInstalled)
{
    FilerViewerPage* page = open(itemOf(QStringLiteral("photo.jpg")));
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->editButton(), nullptr);
    EXPECT_EQ(page->editButton()->text(), QStringLiteral("Edit"));
    // No overlap: the right edge of Edit lies before the left edge of Share.
    EXPECT_LT(page->editButton()->geometry().right(), page->shareButton()->geometry().left());
    EXPECT_EQ(page->editButton()->width(), page->shareButton()->width());
    // value(0) gives an empty string for an empty list, so a missing action fails the comparison
    // instead of stopping the test.
    EXPECT_EQ(page->appBar()->barActionLabels().value(0), QStringLiteral("Edit"));
    navigator.pop();

    // The new setting counts for the page opened next; the one before was made while the editors
    // were installed.
    MediaEditors::install(nullptr);
    page = open(itemOf(QStringLiteral("photo.jpg")));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->editButton(), nullptr);
    EXPECT_FALSE(page->appBar()->barActionLabels().contains(QStringLiteral("Edit")));
    EXPECT_EQ(barButton(page, QStringLiteral("Edit")), nullptr);
}

TEST_F(FilerViewerEditTest, APhotoEditIsKeptAsANewCopyAndTheOriginalStaysAsItWas)
{
    const QString source = dir.path(QStringLiteral("photo.jpg"));
    const QByteArray original = read(source);
    const QByteArray edited = redJpeg();
    editors.photo = [&](QByteArray) { return edited; };
    const qsizetype before = filer.items().size();

    FilerViewerPage* page = open(itemOf(QStringLiteral("photo.jpg")));
    ASSERT_NE(page, nullptr);
    runEdit(page);

    EXPECT_EQ(test::waitForMessage(), savedMessage());
    // The editor was given the photo's own bytes.
    ASSERT_EQ(editors.photosGiven.size(), 1);
    EXPECT_EQ(editors.photosGiven.front(), original);
    // One new photo, named as the library names camera photos, holding the
    // editor's bytes; the filer lists it from its own refresh.
    const QStringList files = saved();
    ASSERT_EQ(files.size(), 1);
    // The prefix IMG, then eight digits and six digits, as in IMG_20240131_142530.jpg.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^IMG_\\d{8}_\\d{6}\\.jpg$")).match(files.front()).hasMatch())
        << files.front().toStdString();
    // Byte for byte the same, so the result was stored as the editor gave it and not encoded
    // again.
    EXPECT_EQ(read(dir.path(QStringLiteral("Camera/")) + files.front()), edited);
    // runEdit() has waited for the page to be idle, and by then the filer must have taken in the
    // new photo without a refresh from the test.
    EXPECT_EQ(filer.items().size(), before + 1);
    EXPECT_EQ(read(source), original);
    EXPECT_TRUE(page->editButton()->isEnabled());
}

TEST_F(FilerViewerEditTest, AVideoEditSavesTheNewVideoAndNothingNewSavesNothing)
{
    const QString source = dir.path(QStringLiteral("clip.mp4"));
    const QByteArray original = read(source);
    dir.folder(QStringLiteral("work"));
    // Made outside the Camera folder, so it counts as saved only once the page has put it there.
    const QString made = test::makeClip(dir.path(QStringLiteral("work/edited-1.mp4")), 160, 120, 1.0);
    const struct
    {
        const char* name;
        std::function<std::optional<QString>(QString)> answer;
        // The number of files in the Camera folder after this case, counted over all cases so far.
        // This works because the one case that saves is the last.
        int savedAfter;
        QString message;
    } cases[] = {
        {"left the editor", [](QString) { return std::nullopt; }, 0, QString()},
        {"nothing changed", [](QString path) { return path; }, 0, QString()},
        {"a new video", [&](QString) { return made; }, 1, savedMessage()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what an earlier case may have left, so that the message read below belongs to
        // this one.
        NotificationBar::dismissCurrent();
        editors.video = c.answer;
        FilerViewerPage* page = open(itemOf(QStringLiteral("clip.mp4")));
        ASSERT_NE(page, nullptr);
        runEdit(page);
        EXPECT_EQ(editors.opened.last(), QFileInfo(source).absoluteFilePath());
        if (c.message.isEmpty()) {
            // That no message came can be said only once everything in progress has finished.
            ASSERT_TRUE(test::waitUntilQuiet());
            EXPECT_TRUE(NotificationBar::lastMessage().isEmpty());
        } else {
            EXPECT_EQ(test::waitForMessage(), c.message);
        }
        EXPECT_EQ(saved().size(), c.savedAfter);
        EXPECT_FALSE(page->editButton()->findChild<NorvoBusyDot*>()->isVisible());
        navigator.pop();
    }
    // The saved video keeps the file name the editor gave it.
    EXPECT_EQ(saved(), QStringList{QStringLiteral("edited-1.mp4")});
    EXPECT_EQ(read(source), original);
}

TEST_F(FilerViewerEditTest, WhileTheEditorIsOpenEditSpinsAndASecondPressDoesNothing)
{
    editors.photo = [](QByteArray) { return std::nullopt; };
    editors.hold();
    FilerViewerPage* page = open(itemOf(QStringLiteral("photo.jpg")));
    ASSERT_NE(page, nullptr);
    // Edit is offered twice, on the bar and as a button of the page, and both have to follow the
    // busy state.
    QToolButton* barEdit = barButton(page, QStringLiteral("Edit"));
    ASSERT_NE(barEdit, nullptr);

    QTest::mouseClick(page->editButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return editors.opened.size() == 1; }));
    ASSERT_TRUE(page->isBusy());
    auto* spinner = page->editButton()->findChild<NorvoBusyDot*>();
    ASSERT_NE(spinner, nullptr);
    EXPECT_TRUE(spinner->isVisible());
    // The spinner takes the place of the icon, which has to come back when the edit ends.
    EXPECT_TRUE(page->editButton()->icon().isNull());
    EXPECT_FALSE(page->editButton()->isEnabled());
    EXPECT_FALSE(barEdit->isEnabled());
    // Called directly because a disabled button would swallow the click. The call has to return at
    // once while an edit is running; if it opened a second editor, that one would wait at the
    // closed gate.
    test::runSync(page->edit());
    EXPECT_EQ(editors.opened.size(), 1);

    // Leaving the editor without a result: no message, and Edit is back.
    editors.release();
    ASSERT_TRUE(test::waitUntil([&] { return !page->isBusy(); }));
    // The busy state ends before it is certain that no message follows, so the silence is checked
    // after everything has settled.
    ASSERT_TRUE(test::waitUntilQuiet());
    EXPECT_TRUE(NotificationBar::lastMessage().isEmpty());
    EXPECT_FALSE(spinner->isVisible());
    EXPECT_FALSE(page->editButton()->icon().isNull());
    EXPECT_TRUE(page->editButton()->isEnabled());
    EXPECT_TRUE(barEdit->isEnabled());
    EXPECT_TRUE(saved().isEmpty());
}

TEST_F(FilerViewerEditTest, FailuresAreToldInTheMessageBar)
{
    FilerViewerPage* page = open(gone);
    ASSERT_NE(page, nullptr);
    // Not done through runEdit(), which waits for an editor to be asked; here the file cannot be
    // opened and no editor is reached.
    QTest::mouseClick(page->editButton(), Qt::LeftButton);
    EXPECT_EQ(test::waitForMessage(), QStringLiteral("Could not open it to edit."));
    EXPECT_TRUE(editors.opened.isEmpty());
    navigator.pop();
    // Otherwise the next wait could be answered by the message of the first failure.
    NotificationBar::dismissCurrent();

    editors.video = [](QString) -> std::optional<QString> {
        // Thrown from inside the editor's task; the page has to catch it and put its text after
        // its own words.
        throw CameraMediaException(QStringLiteral("Could not make the video."));
    };
    page = open(itemOf(QStringLiteral("clip.mp4")));
    ASSERT_NE(page, nullptr);
    runEdit(page);
    EXPECT_EQ(test::waitForMessage(),
              QStringLiteral("Could not save the edit: Could not make the video."));
    // A failure must also end the busy state, so that the user can try again.
    EXPECT_TRUE(page->editButton()->isEnabled());
    EXPECT_TRUE(saved().isEmpty());
}

} // namespace
} // namespace norvo
