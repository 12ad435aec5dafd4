/*
 * Drives a real PhotoFilerPage inside a Navigator window and checks what it does to the PhotoFiler
 * behind it. The PhotoFilerPageTest fixture sets a fixed clock, a temporary media folder and
 * temporary preferences; a test adds pictures or clips, calls load(), and then open() to push the
 * page. Input comes from drags by Pointer, button clicks or arrow keys, and the results are read
 * from the page's position, its labels and the filer's filed, deleted and seen sets. Files must be
 * added before load(), because the page is filled from what the filer has loaded by then.
 * FilerSwipeTest stands apart and checks the pure hint and angle functions without a window.
 */
#include <cctype>
#include <chrono>
#include <memory>
#include <string>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <norvo/services/service_registry.h>
#include <norvo/services/video_player.h>

#include "norvo_filer/services/photo_filer.h"
#include "norvo_filer/ui/filer_grid_page.h"
#include "norvo_filer/ui/filer_video.h"
#include "norvo_filer/ui/filer_viewer_page.h"
#include "norvo_filer/ui/photo_filer_page.h"
#include "norvo_filer/ui/private/filer_card.h"
#include "norvo_filer/ui/private/filer_full_image.h"
#include "norvo_filer/ui/private/filer_swipe.h"
#include "norvo_filer/ui/private/filer_up_next.h"
#include "norvo_media_library/folder_media_library.h"
#include "norvo_media_library/media_fixtures.h"
#include "norvo_ui/controls/norvo_motion.h"
#include "norvo_ui/hints/hint.h"
#include "norvo_ui/hints/hints_finder.h"
#include "norvo_ui/navigation/navigator.h"
#include "norvo_ui/theme/theme_controller.h"
#include "platform/clock.h"
#include "platform/preferences.h"
#include "plugins/plugin_test_support.h"
#include "support/run_sync.h"
#include "support/test_dir.h"
#include "video_player_plugin.h"

namespace norvo {
namespace {

using test::handlePosted;
using test::runSync;
using test::waitUntil;

// The one day on which the tests take place: the clock, the pictures' times and the filer's start
// are all built from it. kToday is the same day as text and must change together with it.
const QDate kDay(2026, 3, 5);
const QString kToday = QStringLiteral("2026-03-05");

// Flat colours far from every hint colour, so a hint's pixels can be counted.
const QColor kPictureColours[] = {QColor(40, 90, 200), QColor(40, 170, 90), QColor(230, 200, 60),
                                  QColor(90, 60, 140)};

// Joins the names with commas, so that a failed comparison prints the whole order of a list in one
// string.
QString names(const QList<LibraryItem>& items)
{
    QStringList result;
    for (const LibraryItem& item : items)
        result.append(item.name());
    return result.join(QLatin1Char(','));
}

// Compares the id as well as the three marks, so a step only matches one taken from the same item.
bool sameStep(const PhotoFiler::Step& a, const PhotoFiler::Step& b)
{
    return a.id == b.id && a.filed == b.filed && a.deleted == b.deleted && a.seen == b.seen;
}

// How many pixels of the picture lie within a small distance of the colour.
int pixelsNear(const QImage& picture, const QColor& colour)
{
    // Format_RGB32 stores one QRgb per pixel, which is what makes the cast of each scan line below
    // valid.
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (std::abs(qRed(line[x]) - colour.red()) <= 3 &&
                std::abs(qGreen(line[x]) - colour.green()) <= 3 &&
                std::abs(qBlue(line[x]) - colour.blue()) <= 3)
                ++count;
    }
    return count;
}

// A pointer held down over whatever widget is under it, as a user's would be:
// events go to that widget and travel up to the card.
class Pointer
{
public:
    // childAt finds the innermost widget at the point, and the point is then translated into that
    // widget's own coordinates. m_at is computed from m_target, so m_target has to stay declared
    // first: members are initialised in the order of declaration.
    Pointer(QWidget* root, QPoint at)
        : m_target(root->childAt(at)), m_at(m_target ? m_target->mapFrom(root, at) : at)
    {
        EXPECT_NE(m_target, nullptr) << "nothing under the pointer";
        if (m_target)
            QTest::mousePress(m_target, Qt::LeftButton, {}, m_at);
    }
    // The offset counts from where the press happened, not from the last move: moveBy({-80, 0})
    // followed by moveBy({-150, 0}) ends 150 left of the press, not 230.
    void moveBy(QPoint offset)
    {
        if (m_target)
            QTest::mouseMove(m_target, m_at + offset);
    }
    void releaseAt(QPoint offset)
    {
        if (m_target)
            QTest::mouseRelease(m_target, Qt::LeftButton, {}, m_at + offset);
    }

private:
    // A QPointer, because a gesture can outlive the widget it began on; once the widget is gone,
    // further moves and the release do nothing.
    QPointer<QWidget> m_target;
    QPoint m_at;
};

class PhotoFilerPageTest : public testing::Test
{
protected:
    // Everything set here outside the fixture's own members is global to the process, so TearDown
    // has to put back the library and the motion setting.
    void SetUp() override
    {
        // The tests read positions, labels and pixels straight after an input, without waiting for
        // an animation to end.
        NorvoMotion::setEnabledForTesting(false);
        // The expected texts depend on this locale, for example "1 of 1,204" and "Mar 5, 2026,
        // 2:30 PM".
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        MediaLibrary::setInstance(&library);
        // The filer has been filing since the morning, so the day's pictures are in its queue.
        prefs.setString(QStringLiteral("filer.state"),
                        QStringLiteral("{\"since\": %1}")
                            .arg(QDateTime(kDay, QTime(0, 0)).toMSecsSinceEpoch()));
        navigator.resize(720, 900);
        // An empty page at the bottom of the stack, which stays when the filer page is popped or
        // replaced. It counts in routes(): 1 is this page alone, 2 is with the filer page, 3 is
        // with a sheet on top.
        navigator.pushPage([] { return new QWidget; });
        navigator.show();
        navigator.activateWindow();
        // Keyboard focus is only given to widgets in an active window, and several tests send keys
        // or check the focus widget.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&navigator));
    }
    void TearDown() override
    {
        // The order matters: pages go first, while the filer and library they use are alive, and
        // their deferred deletion is forced through at once. Only then are the registry and the
        // library instance cleared, and the preferences are flushed before their directory is
        // removed with the fixture.
        while (navigator.canPop())
            navigator.pop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // After the pages: their players came from the registry's factory.
        ServiceRegistry::instance().clear();
        MediaLibrary::setInstance(nullptr);
        runSync(prefs.flush());
        NorvoMotion::setEnabledForTesting(true);
    }

    // Real pictures of the morning, a minute apart; the filer's queue lists them newest first.
    void addPhotos(int count, const QString& folder = QStringLiteral("Camera"),
                   QSize size = {64, 48})
    {
        // m_made runs on across calls, so names, times and colours continue instead of starting
        // again. addPhotos(1) and then addPhotos(1, "Screenshots") give Camera/p00.png taken at
        // 9:00 and Screenshots/p01.png taken at 9:01. The colours repeat after four pictures.
        dir.folder(folder);
        for (int i = 0; i < count; ++i) {
            const QString name = QStringLiteral("p%1.png").arg(m_made, 2, 10, QLatin1Char('0'));
            const QString path =
                test::makePicture(dir.path(folder + QLatin1Char('/') + name), size.width(),
                                  size.height(), kPictureColours[m_made % 4]);
            test::setTaken(path, QDateTime(kDay, QTime(9, 0).addSecs(60 * m_made)));
            ++m_made;
        }
    }
    void addClip(const QString& relative, QTime taken)
    {
        // The folder is created from the relative path's own directory part, so "Camera/clip.mp4"
        // creates Camera first.
        dir.folder(QFileInfo(relative).path());
        test::setTaken(test::makeClip(dir.path(relative), 64, 48), QDateTime(kDay, taken));
    }
    void load() { runSync(filer.load()); }

    // Pushes the page and returns once it is visible and pending events have run. The navigator
    // owns the page, so the pointer is dead after a pop and a later look needs a QPointer. Without
    // a provider the page takes the filer's daily queue; a provider's list is used even when it is
    // empty.
    PhotoFilerPage* open(FilerGridPage::Provider items = {}, bool marksReviewed = false)
    {
        // The builder captures a plain pointer to the filer rather than the fixture, and passes it
        // on as a reference; the filer outlives the page because TearDown removes the pages first.
        PhotoFiler* f = &filer;
        navigator.pushPage([f, items, marksReviewed] {
            return new PhotoFilerPage(QStringLiteral("Photo Filer"), items, *f, marksReviewed);
        });
        auto* page = qobject_cast<PhotoFilerPage*>(navigator.top()->widget());
        EXPECT_TRUE(waitUntil([page] { return page->isVisible(); }));
        QCoreApplication::processEvents();
        return page;
    }
    // Hands the page the filer's queue as an explicit list, evaluated when the page asks for it
    // and not when this is called.
    FilerGridPage::Provider toFile()
    {
        PhotoFiler* f = &filer;
        return [f] { return f->toFile(); };
    }

    static FilerCard* card(PhotoFilerPage* page) { return page->findChild<FilerCard*>(); }
    // Uses the centre of the card's face rather than of the whole widget, and maps it to the page
    // because Pointer looks its target up from the page.
    static QPoint cardCentre(PhotoFilerPage* page)
    {
        FilerCard* c = card(page);
        return c->mapTo(page, c->face().center());
    }
    // Gives an empty string when the label is missing or hidden, so comparing with QString() tests
    // that no counter is on show. isVisibleTo asks about the label relative to the page, whatever
    // the state of the window.
    static QString counter(PhotoFilerPage* page)
    {
        auto* label = page->findChild<QLabel*>(QStringLiteral("filerCounter"));
        return label && label->isVisibleTo(page) ? label->text() : QString();
    }
    static QString doneText(PhotoFilerPage* page)
    {
        auto* label = page->findChild<QLabel*>(QStringLiteral("filerDoneText"));
        return label && label->isVisibleTo(page) ? label->text() : QString();
    }
    // The text must match exactly, so "Undo" does not find "Undo (3)"; this lets a test check the
    // number of steps through the label. Hidden buttons are passed over. The page's Grid control
    // is a QToolButton and is not found here.
    static QPushButton* button(QWidget* root, const QString& text)
    {
        for (QPushButton* each : root->findChildren<QPushButton*>())
            if (each->text() == text && each->isVisibleTo(root))
                return each;
        return nullptr;
    }
    static void click(QAbstractButton* target)
    {
        // A failed ASSERT in a helper returns from the helper only: the test is marked as failed
        // but carries on after the missing button.
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    }
    // Presses on the card's centre, moves halfway, then the full way, and releases there. The
    // check before the release requires the page to report the whole distance from the press, with
    // nothing taken off for the movement that started the drag.
    static void drag(PhotoFilerPage* page, QPoint by)
    {
        Pointer pointer(page, cardCentre(page));
        pointer.moveBy(by / 2);
        pointer.moveBy(by);
        EXPECT_EQ(page->drag(), QPointF(by));
        pointer.releaseAt(by);
    }
    static QWidget* dragLayer(PhotoFilerPage* page)
    {
        return page->findChild<QWidget*>(QStringLiteral("filerDragLayer"));
    }

    // Evening of the same day, after every picture and clip the tests create. The order of these
    // members matters, since they are destroyed in reverse: the navigator goes before the library
    // and filer, the filer before its preferences, and the directories after what uses them. The
    // clock reads now, so now comes before it.
    QDateTime now = QDateTime(kDay, QTime(21, 0));
    Clock::Override clock{[this] { return now; }};
    test::TestDir dir;
    test::TestDir store;
    Preferences prefs{store.path(QStringLiteral("preferences.json"))};
    PhotoFiler filer{&prefs};
    FolderMediaLibrary library{dir.path()};
    Navigator navigator;
    int m_made = 0;
};

// ---- Drags ------------------------------------------------------------------

enum class Outcome { deleted, left, filed, undone, stays };

// One row of the drag table: a gesture from the card's centre and what must have become of the
// card after the release.
struct DragCase
{
    const char* what;
    QPoint drag;
    // A card is filed with the button first, so there is a step to undo.
    bool stepFirst;
    Outcome outcome;
};

class PhotoFilerDragTest : public PhotoFilerPageTest, public testing::WithParamInterface<DragCase>
{
};

// Runs each row on a fresh page with three pictures. With stepFirst the File button moves the page
// to position 1 beforehand, so an undo has somewhere to go back to.
TEST_P(PhotoFilerDragTest, AFinishedDragDecidesByItsLongerSideAndSpringsBackShortOfTheThreshold)
{
    const DragCase& c = GetParam();
    addPhotos(3);
    load();
    PhotoFilerPage* page = open();
    const QList<LibraryItem> items = page->items();
    ASSERT_EQ(items.size(), 3);
    if (c.stepFirst)
        click(button(page, QStringLiteral("File")));
    // Taken after the optional first step, so the expectations are relative: a decision gives
    // before + 1, an undo before - 1, and a spring back leaves both the position and the filer's
    // saved text as they were.
    const qsizetype before = page->position();
    const LibraryItem shown = items[before];
    const QString stateBefore = filer.stateText();

    drag(page, c.drag);

    EXPECT_EQ(page->drag(), QPointF());
    EXPECT_FALSE(dragLayer(page)->isVisible()) << "the card is back in its place";
    // The decisions act on the card that was shown, while an undo acts on the one before it, which
    // is why that case looks at items[0] instead of shown.
    switch (c.outcome) {
    case Outcome::deleted:
        EXPECT_EQ(page->position(), before + 1);
        EXPECT_TRUE(filer.deleted().contains(shown.id));
        EXPECT_FALSE(filer.filed().contains(shown.id));
        break;
    case Outcome::left:
        EXPECT_EQ(page->position(), before + 1);
        EXPECT_TRUE(filer.seen().contains(shown.id));
        EXPECT_FALSE(filer.deleted().contains(shown.id));
        break;
    case Outcome::filed:
        EXPECT_EQ(page->position(), before + 1);
        EXPECT_TRUE(filer.filed().contains(shown.id));
        break;
    case Outcome::undone:
        EXPECT_EQ(page->position(), before - 1);
        EXPECT_EQ(page->steps(), 0);
        EXPECT_FALSE(filer.filed().contains(items[0].id));
        EXPECT_EQ(counter(page), QStringLiteral("1 of 3"));
        break;
    case Outcome::stays:
        EXPECT_EQ(page->position(), before);
        EXPECT_EQ(filer.stateText(), stateBefore);
        EXPECT_TRUE(card(page)->findChild<QWidget*>(QStringLiteral("filerCardFace"))->isVisible());
        break;
    }
}

// The numbers sit close to the limits. A drag of 100 springs back and one of 110 files, so the
// distance needed lies between them. The longer side picks the direction: {-150, -170} goes up
// because 170 exceeds 150, and {110, 109} goes right by a single pixel. Down does something only
// when there is a step to undo.
INSTANTIATE_TEST_SUITE_P(
    Drags, PhotoFilerDragTest,
    testing::Values(
        DragCase{"left and a little down deletes", {-150, 40}, false, Outcome::deleted},
        DragCase{"further up than left leaves unfiled", {-150, -170}, false, Outcome::left},
        DragCase{"further down than left undoes", {-150, 170}, true, Outcome::undone},
        DragCase{"short of the threshold springs back", {-100, 0}, false, Outcome::stays},
        DragCase{"right just wider than tall files", {110, 109}, false, Outcome::filed},
        DragCase{"down with nothing to undo springs back", {0, 120}, false, Outcome::stays},
        DragCase{"down after a step undoes it", {0, 120}, true, Outcome::undone}),
    // Named by what the drag does: "left and a little down deletes" is LeftAndALittleDownDeletes.
    [](const testing::TestParamInfo<DragCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in a parameter name, and the
        // names must differ within the suite. Only spaces are removed here, so a description with
        // a comma or hyphen would not give a valid name.
        std::string name;
        bool wordStart = true;
        for (const char* c = info.param.what; *c; ++c) {
            if (*c == ' ') {
                wordStart = true;
                continue;
            }
            // The cast to unsigned char is needed because toupper is undefined for a negative
            // char.
            name += wordStart ? char(std::toupper(static_cast<unsigned char>(*c))) : *c;
            wordStart = false;
        }
        return name;
    });

TEST_F(PhotoFilerPageTest, WhileDraggingTheCardShowsWhatLettingGoWouldDo)
{
    addPhotos(2);
    load();
    PhotoFilerPage* page = open();
    const QColor error = ThemeController::current().scheme.error;
    QWidget* deck = page->findChild<QWidget*>(QStringLiteral("filerDeck"));
    // A baseline: the resting deck has no pixel in the error colour, so any counted later belong
    // to the hint.
    ASSERT_EQ(pixelsNear(deck->grab().toImage(), error), 0);

    Pointer pointer(page, cardCentre(page));
    // Sixty pixels are enough for a hint but too few for a decision, so the card is caught between
    // the two limits.
    pointer.moveBy({-60, 10});
    ASSERT_TRUE(page->hint().has_value());
    EXPECT_EQ(page->hint()->label, QStringLiteral("Delete"));
    EXPECT_EQ(page->hint()->colour, error);
    EXPECT_EQ(page->hint()->icon, QStringLiteral("delete"));
    // The red border and pill are on screen: a border 4 wide round the card
    // alone is thousands of pixels.
    EXPECT_GT(pixelsNear(deck->grab().toImage(), error), 4000);

    // The same press continues, now straight down: the hint must follow the current offset and
    // take its border and pill away again.
    pointer.moveBy({0, 60});
    EXPECT_FALSE(page->hint().has_value()) << "nothing to undo, so down hints nothing";
    EXPECT_EQ(pixelsNear(deck->grab().toImage(), error), 0);
    pointer.releaseAt({0, 60});
    EXPECT_EQ(page->position(), 0);
}

// Checks the limits without any widget. A hint starts at 55 on the longer side: {-55, 0} has one
// and {-54, 0} has none. When both sides are equal the vertical one wins, so {-70, -70} says
// "Leave unfiled" and {55, 55} counts as down, which without a step to undo hints nothing.
TEST(FilerSwipeTest, HintsFollowTheDecisionsAtHalfTheDistance)
{
    const ColorScheme scheme = AppTheme::light().scheme;
    struct Case
    {
        QPointF drag;
        bool canUndo;
        std::optional<QString> label;
        QColor colour;
    } cases[] = {
        {{-55, 0}, false, QStringLiteral("Delete"), scheme.error},
        {{-54, 0}, false, std::nullopt, {}},
        {{55, 54}, false, QStringLiteral("File"), scheme.primary},
        {{55, 55}, false, std::nullopt, {}},
        {{-70, -70}, false, QStringLiteral("Leave unfiled"), scheme.tertiary},
        {{0, 55}, true, QStringLiteral("Undo"), scheme.secondary},
        {{0, 55}, false, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("(%1, %2)").arg(c.drag.x()).arg(c.drag.y()).toStdString());
        const auto hint = FilerSwipe::hintOf(c.drag, c.canUndo, scheme);
        // An ASSERT, because the label is dereferenced below and both must be present or absent
        // together.
        ASSERT_EQ(hint.has_value(), c.label.has_value());
        if (hint) {
            EXPECT_EQ(hint->label, *c.label);
            EXPECT_EQ(hint->colour, c.colour);
        }
    }
    // White reads on the light theme's deep colours; the dark theme's are pale.
    EXPECT_EQ(FilerSwipe::hintOf({-60, 0}, false, scheme)->ink, QColor(Qt::white));
    const ColorScheme dark = AppTheme::dark().scheme;
    EXPECT_EQ(FilerSwipe::hintOf({-60, 0}, false, dark)->ink, dark.onError);
    EXPECT_EQ(FilerSwipe::hintOf({0, -60}, false, dark)->ink, dark.onTertiary);
    // The turn comes from the sideways part of the drag alone and takes its sign: 120 to the right
    // gives 18 degrees, and 120 to the left gives -18 even with 30 down added.
    EXPECT_NEAR(FilerSwipe::turnOf({120, 0}) * 180 / M_PI, 18.0, 1e-9);
    EXPECT_NEAR(FilerSwipe::turnOf({-120, 30}) * 180 / M_PI, -18.0, 1e-9);
}

// ---- Deciding and undoing ---------------------------------------------------

TEST_F(PhotoFilerPageTest, ThreeDecisionsThenThreeUndosBringBackTheFirstCardAndTheStates)
{
    addPhotos(4);
    load();
    PhotoFilerPage* page = open();
    const QList<LibraryItem> items = page->items();
    ASSERT_EQ(items.size(), 4);
    // The marks of the first three items are recorded before anything is decided, so each undo is
    // compared with the real earlier state and not merely with "not filed".
    std::vector<PhotoFiler::Step> before;
    for (int i = 0; i < 3; ++i)
        before.push_back(filer.stepOf(items[i]));

    // Three decisions through three kinds of input, a drag, a button and a key, all landing on one
    // list of steps; the label then reads "Undo (3)".
    drag(page, {-150, 0});
    click(button(page, QStringLiteral("Leave")));
    QTest::keyClick(page, Qt::Key_Right);
    EXPECT_TRUE(filer.deleted().contains(items[0].id));
    EXPECT_TRUE(filer.seen().contains(items[1].id));
    EXPECT_TRUE(filer.filed().contains(items[2].id));
    EXPECT_EQ(counter(page), QStringLiteral("4 of 4"));
    EXPECT_NE(button(page, QStringLiteral("Undo (3)")), nullptr);

    // The undos use the three kinds of input as well and run newest first: items[2], then
    // items[1], then items[0]. Each one both moves the counter back and restores that item's
    // marks.
    drag(page, {0, 150});
    EXPECT_EQ(counter(page), QStringLiteral("3 of 4"));
    EXPECT_TRUE(sameStep(filer.stepOf(items[2]), before[2]));
    click(button(page, QStringLiteral("Undo (2)")));
    EXPECT_EQ(counter(page), QStringLiteral("2 of 4"));
    EXPECT_TRUE(sameStep(filer.stepOf(items[1]), before[1]));
    QTest::keyClick(page, Qt::Key_Down);
    EXPECT_EQ(counter(page), QStringLiteral("1 of 4"));
    EXPECT_EQ(card(page)->item(), items[0]);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(sameStep(filer.stepOf(items[i]), before[i])) << i;

    // With no steps left the button stays visible, loses its number and is disabled, and the Down
    // key must change neither the position nor the saved state.
    QPushButton* undo = button(page, QStringLiteral("Undo"));
    ASSERT_NE(undo, nullptr);
    EXPECT_FALSE(undo->isEnabled());
    const QString state = filer.stateText();
    QTest::keyClick(page, Qt::Key_Down);
    EXPECT_EQ(page->position(), 0);
    EXPECT_EQ(filer.stateText(), state);
}

TEST_F(PhotoFilerPageTest, ArrowKeysSwipeTheCard)
{
    addPhotos(3);
    load();
    PhotoFilerPage* page = open();
    const QList<LibraryItem> items = page->items();
    QTest::keyClick(page, Qt::Key_Left);
    QTest::keyClick(page, Qt::Key_Up);
    QTest::keyClick(page, Qt::Key_Right);
    EXPECT_TRUE(filer.deleted().contains(items[0].id));
    EXPECT_TRUE(filer.seen().contains(items[1].id));
    EXPECT_TRUE(filer.filed().contains(items[2].id));
    EXPECT_EQ(doneText(page), QStringLiteral("All done: 3 gone through."));
    // Down also works from the done screen, where no card is showing, and brings the last card
    // back undecided.
    QTest::keyClick(page, Qt::Key_Down);
    EXPECT_EQ(counter(page), QStringLiteral("3 of 3"));
    EXPECT_FALSE(filer.filed().contains(items[2].id));

    // A focused button must not take the arrows for moving the focus.
    QPushButton* leave = button(page, QStringLiteral("Leave"));
    leave->setFocus();
    QTest::keyClick(leave, Qt::Key_Right);
    EXPECT_TRUE(filer.filed().contains(items[2].id));
}

TEST_F(PhotoFilerPageTest, TheCardAndEveryButtonUnderItExplainThemselvesInTheHints)
{
    addPhotos(2);
    load();
    PhotoFilerPage* page = open();
    // Lets whatever opening the page has queued run before the hints are collected.
    ASSERT_TRUE(handlePosted());
    QStringList messages;
    for (const Hint& hint : HintsFinder::find(page))
        messages << hint.message;
    // Each control's tooltip must be non-empty and also appear among the messages found on the
    // page, so the hint and the tooltip cannot drift apart.
    std::vector<QWidget*> controls{card(page)};
    for (const char* label : {"Delete", "Leave", "File", "Edit", "Share"})
        controls.push_back(button(page, QString::fromLatin1(label)));
    for (QWidget* control : controls) {
        ASSERT_NE(control, nullptr);
        SCOPED_TRACE(control->metaObject()->className());
        EXPECT_FALSE(control->toolTip().isEmpty());
        EXPECT_TRUE(messages.contains(control->toolTip())) << messages.join(" | ").toStdString();
    }
}

// ---- Counter, done screen, review -------------------------------------------

TEST_F(PhotoFilerPageTest, TheCounterCountsUpAndGoesOnTheDoneScreen)
{
    addPhotos(3);
    load();
    PhotoFilerPage* page = open(toFile());
    EXPECT_EQ(counter(page), QStringLiteral("1 of 3"));
    click(button(page, QStringLiteral("File")));
    EXPECT_EQ(counter(page), QStringLiteral("2 of 3"));
    click(button(page, QStringLiteral("Delete")));
    EXPECT_EQ(counter(page), QStringLiteral("3 of 3"));
    click(button(page, QStringLiteral("Leave")));
    // After the third decision there is no fourth card: the counter is hidden rather than reading
    // "4 of 3".
    EXPECT_EQ(counter(page), QString());
    EXPECT_EQ(doneText(page), QStringLiteral("All done: 3 gone through."));
}

TEST_F(PhotoFilerPageTest, TheCounterGroupsThousands)
{
    // The 1204 items point to files that do not exist, which avoids making pictures; counting and
    // swiping must work without a readable file.
    QList<LibraryItem> many;
    for (int i = 0; i < 1204; ++i)
        many.append(
            LibraryItem{MediaLibrary::fileIdOf(dir.path(QStringLiteral("gone%1.jpg").arg(i))),
                        CameraKind::image, QDateTime(kDay, QTime(8, 0)), dir.path(), QString(), 0, QString()});
    load();
    PhotoFilerPage* page = open([many] { return many; });
    EXPECT_EQ(counter(page), QStringLiteral("1 of 1,204"));
    QTest::keyClick(page, Qt::Key_Up);
    QTest::keyClick(page, Qt::Key_Up);
    EXPECT_EQ(counter(page), QStringLiteral("3 of 1,204"));
}

TEST_F(PhotoFilerPageTest, AfterTheLastOfTwelveTheDoneScreenCountsThemAllAndUndoBringsTheLastBack)
{
    addPhotos(12);
    load();
    PhotoFilerPage* page = open(toFile());
    ASSERT_EQ(page->items().size(), 12);
    // The keys take turns deleting, leaving and filing, and all three count as gone through. The
    // twelfth press has i = 11 and 11 % 3 = 2, so it is Right, and the last item is the filed one
    // that the undo below must clear.
    const Qt::Key keys[] = {Qt::Key_Left, Qt::Key_Up, Qt::Key_Right};
    for (int i = 0; i < 12; ++i)
        QTest::keyClick(page, keys[i % 3]);
    EXPECT_EQ(doneText(page), QStringLiteral("All done: 12 gone through."));
    click(button(page, QStringLiteral("Undo (12)")));
    EXPECT_EQ(counter(page), QStringLiteral("12 of 12"));
    EXPECT_FALSE(filer.filed().contains(page->items()[11].id));

    QTest::keyClick(page, Qt::Key_Up);
    EXPECT_EQ(doneText(page), QStringLiteral("All done: 12 gone through."));
    QPointer<PhotoFilerPage> alive(page);
    click(button(page, QStringLiteral("Done")));
    // Done pops the page and leaves only the empty one at the bottom. The deletion is a posted
    // event, so it is delivered by hand before the check that the page is gone.
    EXPECT_EQ(navigator.routes().size(), 1u);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive);
}

TEST_F(PhotoFilerPageTest, AnEmptyDailyQueueSaysNothingNewAndStillCountsAsTheDaysReview)
{
    load();
    // Made but never shown: no frame, so no review yet.
    {
        // Marks the day when shown, yet is only constructed here: having run its posted events it
        // must still not have recorded a review.
        PhotoFilerPage unseen(QStringLiteral("Photo Filer"), {}, filer, true);
        // Whatever the making of it queued has run.
        ASSERT_TRUE(handlePosted());
        EXPECT_EQ(filer.reviewedDay(), QString());
    }
    PhotoFilerPage* page = open({}, true);
    EXPECT_EQ(doneText(page), QStringLiteral("Nothing new to file."));
    EXPECT_EQ(counter(page), QString());
    // An empty queue has no Undo button at all, unlike a list whose steps have all been undone,
    // where a disabled one stays.
    EXPECT_EQ(button(page, QStringLiteral("Undo")), nullptr) << "no undo without steps";
    // The review is recorded some time after the page appears, hence the wait; from then on the
    // filer is no longer due for that day.
    EXPECT_TRUE(waitUntil([&] { return filer.reviewedDay() == kToday; }));
    EXPECT_FALSE(filer.due());
}

TEST_F(PhotoFilerPageTest, AnEmptyListFromTheGridSaysNothingHereAndLeavesTheDayOpen)
{
    addPhotos(2);
    load();
    // An empty list is the list: the daily queue does not stand in for it.
    PhotoFilerPage* page = open([] { return QList<LibraryItem>(); });
    EXPECT_EQ(doneText(page), QStringLiteral("Nothing here."));
    // A frame is on screen, and what it queued has run.
    page->repaint();
    ASSERT_TRUE(handlePosted());
    EXPECT_EQ(filer.reviewedDay(), QString());
}

TEST_F(PhotoFilerPageTest, TheListIsTakenOnceAndDoesNotFollowTheFiler)
{
    addPhotos(3);
    load();
    int asked = 0;
    PhotoFiler* f = &filer;
    // Counts how often the page asks for its list. Between two decisions the filer is refreshed,
    // and the total must remain 3 with the provider called just once.
    PhotoFilerPage* page = open([f, &asked] {
        ++asked;
        return f->toFile();
    });
    QTest::keyClick(page, Qt::Key_Right);
    runSync(filer.refresh());
    QTest::keyClick(page, Qt::Key_Right);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(counter(page), QStringLiteral("3 of 3"));
}

// ---- What the card shows ----------------------------------------------------

TEST_F(PhotoFilerPageTest, TheCardNamesTheKindAndTimeAndAVideoGetsAPlayerOfItsOwn)
{
    // The times set the order, newest first: 14:30, 10:05, 9:01 and 9:00. The Screenshots folder
    // decides the caption before the file type does, so recording.mp4 is called a screenshot and
    // still gets a player.
    addPhotos(1);
    addClip(QStringLiteral("Camera/clip.mp4"), QTime(10, 5));
    addClip(QStringLiteral("Screenshots/recording.mp4"), QTime(14, 30));
    addPhotos(1, QStringLiteral("Screenshots"));
    load();
    PhotoFilerPage* page = open(toFile());
    struct Expected
    {
        const char* name;
        const char* caption;
        bool video;
    } expected[] = {
        {"recording.mp4", "Screenshot · Mar 5, 2026, 2:30 PM", true},
        {"clip.mp4", "Video · Mar 5, 2026, 10:05 AM", true},
        {"p01.png", "Screenshot · Mar 5, 2026, 9:01 AM", false},
        {"p00.png", "Photo · Mar 5, 2026, 9:00 AM", false},
    };
    ASSERT_EQ(names(page->items()), QStringLiteral("recording.mp4,clip.mp4,p01.png,p00.png"));
    QPointer<FilerVideo> previous;
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.name);
        // The captions hold a character outside ASCII, so they are read as UTF-8.
        EXPECT_EQ(card(page)->caption()->text(), QString::fromUtf8(e.caption));
        // The previous card's player is removed by a deferred delete; delivering it here keeps it
        // from being counted with the current card's.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QList<FilerVideo*> players = card(page)->findChildren<FilerVideo*>();
        if (e.video) {
            ASSERT_EQ(players.size(), 1);
            EXPECT_EQ(players[0]->item().name(), QString::fromLatin1(e.name));
            EXPECT_EQ(players[0]->fit(), FilerVideo::Fit::cover);
            // The same player handed on to the next video would still be alive in previous and
            // make this fail; a deleted one leaves previous null.
            EXPECT_NE(players[0], previous.data());
            previous = players[0];
        } else {
            EXPECT_TRUE(players.isEmpty());
        }
        QTest::keyClick(page, Qt::Key_Up);
    }
}

TEST_F(PhotoFilerPageTest, AVideosButtonsKeepTheirTapsButADragFromThemStillMovesTheCard)
{
    // Registers the real player plugin, since this test needs a video that truly plays and pauses.
    // TearDown clears the registry only after the page and its player are gone.
    test::registerPlugin(NorvoVideoPlayerPluginRegisterWithRegistrar, "video_player");
    addPhotos(1);
    addClip(QStringLiteral("Camera/clip.mp4"), QTime(10, 0));
    load();
    PhotoFilerPage* page = open(toFile());
    const LibraryItem clip = page->items()[0];
    ASSERT_EQ(clip.kind, CameraKind::video);
    auto* video = card(page)->findChild<FilerVideo*>();
    ASSERT_NE(video, nullptr);
    ASSERT_TRUE(waitUntil([&] { return video->player() && video->player()->isPlaying(); },
                          std::chrono::seconds(15)));
    auto* play = video->findChild<QAbstractButton*>(QStringLiteral("videoPlay"));
    ASSERT_NE(play, nullptr);
    ASSERT_TRUE(play->isVisible());
    // The card's bottom line sits on the seek bar instead of hiding it.
    auto* seekBar = video->findChild<QWidget*>(QStringLiteral("videoSeekBar"));
    ASSERT_NE(seekBar, nullptr);
    // QRect::bottom() is the last row inside the rectangle, so one is added to get the first row
    // below it, where the seek bar must begin.
    EXPECT_EQ(card(page)->caption()->geometry().bottom() + 1,
              seekBar->mapTo(video, QPoint(0, 0)).y());

    // A tap on the button is the button's: the video pauses and no viewer opens.
    const QPoint onPlay = play->mapTo(page, play->rect().center());
    {
        Pointer pointer(page, onPlay);
        pointer.releaseAt({});
    }
    EXPECT_TRUE(waitUntil([&] { return !video->player()->isPlaying(); }));
    ASSERT_TRUE(handlePosted()); // what the tap queued has run
    EXPECT_EQ(navigator.top()->widget(), page);

    // A drag that starts on it moves the card, and the button does not click.
    {
        // Starts on the same spot as the tap. Once the drag has taken over, the button must no
        // longer be held down, or the release would click it as well as deleting the clip.
        Pointer pointer(page, onPlay);
        pointer.moveBy({-80, 0});
        pointer.moveBy({-150, 0});
        EXPECT_EQ(page->drag(), QPointF(-150, 0));
        EXPECT_FALSE(play->isDown());
        pointer.releaseAt({-150, 0});
    }
    EXPECT_TRUE(filer.deleted().contains(clip.id));
    EXPECT_EQ(counter(page), QStringLiteral("2 of 2"));
}

TEST_F(PhotoFilerPageTest, APhotoShowsItsFullPictureDecodedNoLargerThanTheCardNeeds)
{
    addPhotos(1, QStringLiteral("Camera"), {2400, 1600});
    load();
    PhotoFilerPage* page = open();
    auto* picture = card(page)->findChild<FilerFullImage*>();
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !picture->picture().isNull(); }));
    // The card's size in device pixels. The decoded picture has to cover it in both directions,
    // with one pixel allowed for rounding, while staying below the file's full width of 2400.
    const QSizeF needed = QSizeF(card(page)->face().size()) * picture->devicePixelRatioF();
    EXPECT_LT(picture->picture().width(), 2400);
    EXPECT_GE(picture->picture().width(), needed.width() - 1);
    EXPECT_GE(picture->picture().height(), needed.height() - 1);
    const QImage shown = card(page)->grab().toImage();
    // The centre pixel must be exactly the flat colour of the first picture made, so nothing may
    // be drawn over the middle of the card.
    EXPECT_EQ(QColor(shown.pixel(shown.rect().center())).rgb(), kPictureColours[0].rgb());
}

TEST_F(PhotoFilerPageTest, TheNextPhotoIsReadyAheadSoASwipeNeverShowsThePreviousPicture)
{
    addPhotos(3, QStringLiteral("Camera"), {640, 480});
    load();
    PhotoFilerPage* page = open(toFile());
    const QList<LibraryItem> items = page->items();
    auto* picture = card(page)->findChild<FilerFullImage*>();
    ASSERT_NE(picture, nullptr);
    // Waits for both the shown picture and the one after it, as the swipe below gives no time for
    // loading.
    ASSERT_TRUE(waitUntil(
        [&] { return !picture->picture().isNull() && picture->isReadyAhead(items[1].id); }));

    QTest::keyClick(page, Qt::Key_Right);
    // At once, with no turn of the event loop for a lookup or a decode.
    const QImage shown = card(page)->grab().toImage();
    // The middle of three pictures is the second one made, so its colour is kPictureColours[1].
    EXPECT_EQ(QColor(shown.pixel(shown.rect().center())).rgb(), kPictureColours[1].rgb());
    // After the swipe, preparation moves on to the item that is now next.
    EXPECT_TRUE(waitUntil([&] { return picture->isReadyAhead(items[2].id); }));
}

TEST_F(PhotoFilerPageTest, TheStripShowsUpToFourNextItemsAndGoesAtTheLast)
{
    addPhotos(6);
    load();
    PhotoFilerPage* page = open(toFile());
    const QList<LibraryItem> items = page->items();
    auto* strip = page->findChild<FilerUpNext*>();
    ASSERT_NE(strip, nullptr);
    // At position 0 the strip holds items 1 to 4. Four decisions later, at position 4, only item 5
    // remains, and at the last item the strip is empty and hidden.
    EXPECT_EQ(strip->shown(), items.mid(1, 4));
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(page, Qt::Key_Up);
    EXPECT_EQ(strip->shown(), items.mid(5, 1));
    QTest::keyClick(page, Qt::Key_Up);
    EXPECT_TRUE(strip->shown().isEmpty());
    EXPECT_FALSE(strip->isVisibleTo(page));
}

// ---- Leaving the card -------------------------------------------------------

TEST_F(PhotoFilerPageTest, GridReplacesThePageWithTheSameTitle)
{
    addPhotos(2);
    load();
    PhotoFilerPage* page = open();
    QPointer<PhotoFilerPage> alive(page);
    QToolButton* grid = nullptr;
    // The button is found by its accessible name, as it is not one of the QPushButtons that
    // button() searches.
    for (QToolButton* each : page->findChildren<QToolButton*>())
        if (each->accessibleName() == QStringLiteral("Grid"))
            grid = each;
    ASSERT_NE(grid, nullptr);
    click(grid);
    // Still two routes: the grid takes the filer page's place instead of lying on top of it, so
    // going back does not return to the card.
    ASSERT_EQ(navigator.routes().size(), 2u);
    auto* gridPage = qobject_cast<FilerGridPage*>(navigator.top()->widget());
    ASSERT_NE(gridPage, nullptr);
    EXPECT_EQ(gridPage->title(), QStringLiteral("Photo Filer"));
    EXPECT_FALSE(gridPage->isFiledView());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive);
}

TEST_F(PhotoFilerPageTest, ALongPressOffersEditAndShareAndATapOpensTheViewer)
{
    addPhotos(2);
    load();
    PhotoFilerPage* page = open();
    const LibraryItem first = page->items()[0];
    {
        Pointer pointer(page, cardCentre(page));
        // The pointer is held down while the event loop runs, which is what lets the press become
        // a long one and open the sheet.
        ASSERT_TRUE(waitUntil([&] { return navigator.top()->kind() == Route::Kind::sheet; }));
        pointer.releaseAt({});
    }
    EXPECT_EQ(navigator.routes().size(), 3u);
    // Dismissing the menu decides nothing, and the release after the long press is no tap.
    navigator.pop();
    ASSERT_TRUE(handlePosted()); // the menu's empty answer has reached the page
    EXPECT_EQ(navigator.top()->widget(), page);
    EXPECT_EQ(page->position(), 0);
    // The arrow keys work again once the menu is gone.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : page, Qt::Key_Up);
    EXPECT_EQ(page->position(), 1);
    QTest::keyClick(page, Qt::Key_Down);
    ASSERT_EQ(page->position(), 0);

    {
        Pointer pointer(page, cardCentre(page));
        // A release two pixels across and one down from the press still counts as a tap, not a
        // drag.
        pointer.releaseAt({2, 1});
    }
    ASSERT_TRUE(waitUntil(
        [&] { return qobject_cast<FilerViewerPage*>(navigator.top()->widget()) != nullptr; }));
    EXPECT_EQ(qobject_cast<FilerViewerPage*>(navigator.top()->widget())->item(), first);
    navigator.pop();
    // The focus must return to the page itself after the viewer closes, or the arrow keys would
    // stop reaching it.
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == page; }));
    QTest::keyClick(page, Qt::Key_Up);
    EXPECT_EQ(page->position(), 1);
}

} // namespace
} // namespace norvo
