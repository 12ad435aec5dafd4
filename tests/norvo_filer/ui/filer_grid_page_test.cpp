/*
 * Checks a photo grid page by driving it with real clicks, presses and painted pixels, over real
 * picture files in a temporary folder. A fixture stacks the page on a navigator in a shown window,
 * and a wrapper around the folder library records the thumbnail requests and can hold their
 * answers back. Pictures have to be written before the filer loads, and the filer loaded before a
 * grid opens, since each step reads what the one before left. Tests then act through the page's
 * own widgets and compare the bar text, the model roles, the filer's decisions and the colours on
 * screen. Parameterised suites repeat a test for both kinds of grid, or for a table of sizes,
 * buttons or widths.
 */
#include <chrono>
#include <memory>
#include <ostream>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFuture>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPromise>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <QCoroFuture>

#include <gtest/gtest.h>

#include "norvo_filer/services/photo_filer.h"
#include "norvo_filer/ui/filer_grid_page.h"
#include "norvo_filer/ui/filer_viewer_page.h"
#include "norvo_filer/ui/photo_filer_page.h"
#include "norvo_media_library/folder_media_library.h"
#include "norvo_media_library/media_fixtures.h"
#include "norvo_ui/bars/norvo_app_bar.h"
#include "norvo_ui/controls/norvo_motion.h"
#include "norvo_ui/dialogs/modal_overlay.h"
#include "norvo_ui/navigation/navigator.h"
#include "norvo_ui/theme/icon_font.h"
#include "norvo_ui/theme/theme_controller.h"
#include "platform/preferences.h"
#include "support/icon_font_file.h"
#include "support/run_sync.h"
#include "support/test_dir.h"

namespace norvo {
namespace {

using namespace std::chrono_literals;
using test::runSync;
using test::waitUntil;

// Test pictures are filled with this colour unless told otherwise, so a tile whose pixels come
// near it has painted its thumbnail and not its waiting fill.
const QColor kPictureColour(30, 160, 90);

/**
 * @brief A real folder library with a counter on its thumbnails, and a gate
 * that holds their answers back while a test looks at the tiles waiting.
 */
class CountingLibrary : public MediaLibrary
{
public:
    // The wrapped library is held by reference and has to outlive this one.
    explicit CountingLibrary(MediaLibrary& real) : m_real(real) {}

    // Item ids in the order they were asked for, repeats included, noted before the gate so that
    // held requests are listed too.
    QStringList asked;
    // Requests begun and not yet ended; teardown waits for this to fall to zero.
    int unanswered = 0;

    // Thumbnails asked for from now on wait until `release`.
    void hold()
    {
        // Each hold makes a fresh promise. Requests wait on its future, so one finish lets go of
        // all those that came in since the hold.
        m_gate = std::make_shared<QPromise<void>>();
        m_gate->start();
    }
    void release()
    {
        // Without a hold there is no gate and this does nothing, so teardown can call it after any
        // test.
        if (m_gate)
            m_gate->finish();
        // With the gate gone, later requests go straight through to the real library.
        m_gate.reset();
    }

    // Listing, file lookup, moving and deleting are passed on unrecorded and never wait at the
    // gate; the thumbnail requests alone do.
    QCoro::Task<QList<LibraryItem>> everything() override
    {
        auto listing = m_real.everything();
        co_return co_await std::move(listing);
    }
    // The request is recorded first, then waits at the gate if there is one, and then asks the
    // real library. The item comes by value, so it lives in the coroutine's frame and is still
    // there after the wait.
    QCoro::Task<std::optional<QByteArray>> thumbnail(LibraryItem item, int size) override
    {
        asked.append(item.id);
        sizes.append(size);
        // Counted until the request ends, however it ends (its asker gone too).
        ++unanswered;
        // The guard is a named local in the coroutine's frame, so its destructor runs both when
        // the answer is returned and when a waiting coroutine is destroyed. An unnamed temporary
        // would count down again at once.
        struct Ended
        {
            int& count;
            ~Ended() { --count; }
        } ended{unanswered};
        if (m_gate) {
            // The future is taken before waiting and shares the promise's state, so a release that
            // drops the promise meanwhile still wakes this request.
            QFuture<void> opened = m_gate->future();
            co_await opened;
        }
        auto making = m_real.thumbnail(std::move(item), size);
        co_return co_await std::move(making);
    }
    QCoro::Task<std::optional<QString>> file(LibraryItem item) override
    {
        auto finding = m_real.file(std::move(item));
        co_return co_await std::move(finding);
    }
    QCoro::Task<int> moveTo(QList<LibraryItem> items, QString folder) override
    {
        auto moving = m_real.moveTo(std::move(items), std::move(folder));
        co_return co_await std::move(moving);
    }
    QCoro::Task<QSet<QString>> deleteItems(QList<LibraryItem> items) override
    {
        auto deleting = m_real.deleteItems(std::move(items));
        co_return co_await std::move(deleting);
    }

    // Pixel sizes asked for, entry by entry alongside `asked`.
    QList<int> sizes;

private:
    MediaLibrary& m_real;
    std::shared_ptr<QPromise<void>> m_gate;
};

// Sets up the window, navigator, theme, library and filer that the tests share, with helpers that
// find tiles and buttons and act on them. Members are built in the order declared and destroyed in
// reverse: the preferences need the store's path, the wrapper needs the folder library, and the
// filer needs the preferences.
class FilerGridTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // With animations off, menus, pages and tiles reach their final look without frames in
        // between, which the pixel checks and the short waits count on.
        ModalOverlay::setAnimationsEnabled(false);
        NorvoMotion::setEnabledForTesting(false);
        // The font is loaded once for the whole process; later tests find it there and skip this.
        if (!IconFont::isLoaded()) {
            IconFont::load(test::iconFontFile());
        }
        m_theme = std::make_unique<ThemeController>(nullptr, nullptr);
        m_theme->apply(*qApp);
        // The wrapper is installed as the shared library before any page exists, so thumbnails
        // asked for through that instance are counted from the first one.
        MediaLibrary::setInstance(&library);
        window = std::make_unique<QWidget>();
        navigator = new Navigator(window.get());
        resizeWindow(800, 600);
        // An empty page lies at the bottom of the stack, so a grid is opened over another page and
        // is not the first route.
        navigator->pushPage([] { return new QWidget; });
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    void TearDown() override
    {
        // The window goes first and takes the navigator and its pages with it. Requests they leave
        // behind can then end while the library is still installed.
        window.reset();
        // Answers held back by a test are let go, so that every thumbnail
        // request ends before the library does.
        library.release();
        // Waiting here keeps a late answer from reaching the wrapper or the folder library after
        // the fixture has destroyed them.
        EXPECT_TRUE(waitUntil([&] { return library.unanswered == 0; }, 10s));
        MediaLibrary::setInstance(nullptr);
        // Pending preference writes are finished while the store's folder still exists.
        runSync(prefs.flush());
        m_theme.reset();
        NorvoMotion::setEnabledForTesting(true);
    }

    void resizeWindow(int width, int height)
    {
        window->resize(width, height);
        // No layout manages the navigator, so resizing the window alone would leave it at its old
        // size.
        navigator->setGeometry(0, 0, width, height);
    }

    // A real picture file; `bytes` pads it with trailing data (which decoders
    // skip) so that the library reports exactly that size.
    QString picture(const QString& name, qint64 bytes = 0, QColor colour = kPictureColour)
    {
        // The path is inside the folder the library serves, so the picture is listed at the next
        // load.
        const QString path = test::makePicture(dir.path(name), 12, 8, colour);
        if (bytes > 0) {
            // Padding works by appending zero bytes up to the target: a picture of 200 bytes asked
            // to be 2048 gets 1848 more. One already larger than asked throws, since the size
            // total under test would be wrong. The file closes at the end of this block, which
            // writes out what was buffered before the path is returned.
            QFile file(path);
            if (!file.open(QIODevice::Append) || file.size() > bytes)
                throw std::runtime_error("picture larger than the size asked for");
            file.write(QByteArray(bytes - file.size(), '\0'));
        }
        return path;
    }

    // Blocks until the load has finished, so a grid opened next already has its items.
    void loadFiler() { runSync(filer.load()); }

    // The grid page as the home page opens it: on the page stack, shown.
    FilerGridPage* openGrid(bool filedView = false)
    {
        // The lambdas copy this pointer, so both the provider and the page work on the fixture's
        // own filer. The provider is a function and not a list, which lets the page read the items
        // again after a decision.
        PhotoFiler* f = &filer;
        FilerGridPage::Provider items = filedView ? FilerGridPage::Provider([f] { return f->filedItems(); })
                                                  : FilerGridPage::Provider([f] { return f->unfiled(); });
        const QString title = filedView ? QStringLiteral("Keep") : QStringLiteral("Unfiled");
        navigator->pushPage([=] { return new FilerGridPage(title, items, *f, filedView); });
        auto* page = qobject_cast<FilerGridPage*>(navigator->top()->widget());
        EXPECT_TRUE(waitUntil([page] { return page->isVisible(); }));
        // Events still queued once the page shows are handled here, before a test measures or
        // clicks its tiles.
        QApplication::processEvents();
        return page;
    }

    // Looks through the filer's whole list, which still holds items that have been filed or
    // deleted, so tests can use it after a decision too. An unknown name fails the test and yields
    // an empty item.
    LibraryItem itemNamed(const QString& name) const
    {
        for (const LibraryItem& item : filer.items()) {
            if (item.name() == name)
                return item;
        }
        ADD_FAILURE() << "no item " << name.toStdString();
        return {};
    }

    static QModelIndex tileIndex(FilerGridPage* page, int row) { return page->grid()->model()->index(row, 0); }

    // Where a tile shows, in the grid's viewport: its cell less the gap before it.
    static QRect tileRect(FilerGridPage* page, int row)
    {
        const QRect cell = page->grid()->visualRect(tileIndex(page, row));
        // A cell includes the gap on its left and top, so trimming those two sides leaves the
        // painted square. Its centre is a sure place to click, and its corners are what the badge
        // and mark positions are measured from.
        return cell.adjusted(FilerGridPage::kGap, FilerGridPage::kGap, 0, 0);
    }

    static void tapTile(FilerGridPage* page, int row)
    {
        QTest::mouseClick(page->grid()->viewport(), Qt::LeftButton, {}, tileRect(page, row).center());
    }

    static void longPressTile(FilerGridPage* page, int row)
    {
        const QPoint at = tileRect(page, row).center();
        QTest::mousePress(page->grid()->viewport(), Qt::LeftButton, {}, at);
        // The button stays down until the page itself enters selection mode, so the hold lasts as
        // long as the page needs. Releasing earlier would make this a tap.
        EXPECT_TRUE(waitUntil([page] { return page->isSelecting(); }, 3s));
        QTest::mouseRelease(page->grid()->viewport(), Qt::LeftButton, {}, at);
    }

    // The bar's icon button with that tooltip, while it shows.
    static QToolButton* barButton(FilerGridPage* page, const QString& tooltip)
    {
        // Hidden buttons are passed over, so a null result means that the bar does not offer the
        // action at this moment. Tests use that to check that "Done" has gone.
        for (QToolButton* button : page->appBar()->findChildren<QToolButton*>()) {
            if (button->toolTip() == tooltip && button->isVisible())
                return button;
        }
        return nullptr;
    }

    static void press(QAbstractButton* button)
    {
        // A failed assertion here leaves this helper but not the test that called it, so the test
        // goes on and may report more failures after this one.
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }

    // Unlike the lookup in the top bar this ignores visibility, because the selection bar keeps
    // its buttons while it is hidden.
    static QAbstractButton* bottomButton(FilerGridPage* page, const QString& label)
    {
        for (QAbstractButton* button : page->selectionBar()->findChildren<QAbstractButton*>()) {
            if (button->text() == label)
                return button;
        }
        return nullptr;
    }

    // Labels come in the order of the bar's children, and the tests compare that order as well as
    // the words.
    static QStringList bottomLabels(FilerGridPage* page)
    {
        QStringList labels;
        for (QAbstractButton* button : page->selectionBar()->findChildren<QAbstractButton*>())
            labels << button->text();
        return labels;
    }

    static bool selected(FilerGridPage* page, int row)
    {
        return tileIndex(page, row).data(FilerGridPage::SelectedRole).toBool();
    }

    // The menu sheet over the page, once it shows: its title and tile labels.
    QWidget* waitForMenu() const
    {
        QWidget* sheet = nullptr;
        // The result of the wait is dropped; the sheet keeps what the last look found. If no sheet
        // came to the top it is null, which callers check before using it.
        waitUntil([&] {
            Route* top = navigator->top();
            sheet = top && top->kind() == Route::Kind::sheet ? top->widget() : nullptr;
            return sheet && sheet->isVisible();
        });
        return sheet;
    }
    static QStringList menuLabels(QWidget* sheet)
    {
        QStringList labels;
        for (QAbstractButton* tile : sheet->findChildren<QAbstractButton*>(QStringLiteral("norvoMenuTile")))
            labels << tile->text();
        return labels;
    }
    void choose(QWidget* sheet, const QString& label) const
    {
        for (QAbstractButton* tile : sheet->findChildren<QAbstractButton*>(QStringLiteral("norvoMenuTile"))) {
            if (tile->text() == label) {
                QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
                return;
            }
        }
        ADD_FAILURE() << "no menu tile " << label.toStdString();
    }

    // Grabs the whole viewport for one pixel. Tests that look at several points take one image and
    // read them all from it, so that they see the same moment.
    static QColor pixel(FilerGridPage* page, QPoint at)
    {
        return page->grid()->viewport()->grab().toImage().pixelColor(at);
    }
    static bool near(const QColor& a, const QColor& b, int tolerance = 12)
    {
        // Adds up the differences of the three channels and ignores alpha. With the default of 12,
        // (30, 160, 90) and (34, 156, 94) differ by 4 + 4 + 4 and still match; one step further
        // does not.
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <=
               tolerance;
    }
    // Counts matching pixels so that a test can ask for "enough" of a colour where a glyph's
    // exact, smoothed shape is not known. Both edges of the area are included, as QRect's right
    // and bottom are its last pixels.
    static int pixelsNear(const QImage& image, const QRect& area, const QColor& colour)
    {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x)
                count += near(image.pixelColor(x, y), colour, 30) ? 1 : 0;
        }
        return count;
    }

    test::TestDir dir;
    test::TestDir store;
    Preferences prefs{store.path(QStringLiteral("preferences.json"))};
    FolderMediaLibrary folderLibrary{dir.path()};
    CountingLibrary library{folderLibrary};
    PhotoFiler filer{&prefs};
    std::unique_ptr<QWidget> window;
    Navigator* navigator = nullptr;

private:
    std::unique_ptr<ThemeController> m_theme;
};

// Both kinds of grid where one differs from the other.
class FilerGridKindTest : public FilerGridTest, public testing::WithParamInterface<bool>
{
};

// With no items there is nothing to select or go through, so the bar keeps just its hints entry.
TEST_P(FilerGridKindTest, AnEmptyListSaysNothingHereAndOffersNoActions)
{
    loadFiler();
    FilerGridPage* page = openGrid(GetParam());
    EXPECT_TRUE(page->emptyLabel()->isVisible());
    EXPECT_EQ(page->emptyLabel()->text(), QStringLiteral("Nothing here."));
    EXPECT_FALSE(page->grid()->isVisible());
    EXPECT_EQ(page->barText(), QString(page->title() + QStringLiteral(" (0)")));
    EXPECT_EQ(page->appBar()->barActionLabels(), QStringList{QStringLiteral("Show hints")});
    EXPECT_FALSE(page->selectionBar()->isVisible());
}

TEST_P(FilerGridKindTest, ActionsAndMenuFollowTheKindOfGrid)
{
    const bool filedView = GetParam();
    for (const char* name : {"a.png", "b.png"})
        picture(QString::fromLatin1(name));
    loadFiler();
    // For the Keep grid everything is filed before the page opens, or its list would be empty.
    if (filedView)
        filer.fileAll(filer.items());
    FilerGridPage* page = openGrid(filedView);
    ASSERT_EQ(page->grid()->model()->rowCount(), 2);
    EXPECT_EQ(page->barText(), QString(page->title() + QStringLiteral(" (2)")));

    // "One at a time" belongs to the unfiled grid alone, as it walks through items that still need
    // a decision.
    const QStringList bar = page->appBar()->barActionLabels();
    EXPECT_EQ(bar.contains(QStringLiteral("One at a time")), !filedView);
    EXPECT_TRUE(bar.contains(QStringLiteral("Select")));
    EXPECT_EQ(bottomLabels(page), filedView ? (QStringList{QStringLiteral("Unfile"), QStringLiteral("Delete")})
                                            : (QStringList{QStringLiteral("File"), QStringLiteral("Delete")}));

    // Outside selection mode a tap opens the menu for that tile; the heading proves that it is for
    // the second row and not the first.
    tapTile(page, 1);
    QWidget* sheet = waitForMenu();
    ASSERT_NE(sheet, nullptr);
    auto* heading = sheet->findChild<QLabel*>(QStringLiteral("norvoMenuSheetTitle"));
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->text(), QStringLiteral("b.png"));
    EXPECT_EQ(menuLabels(sheet), filedView ? (QStringList{QStringLiteral("View"), QStringLiteral("Back to Unfiled"),
                                                          QStringLiteral("Delete")})
                                           : (QStringList{QStringLiteral("View"), QStringLiteral("File"),
                                                          QStringLiteral("Delete")}));

    // The decision shows at once: as soon as the menu's answer is in, the
    // filer's notice has redrawn the grid without the tile.
    choose(sheet, filedView ? QStringLiteral("Back to Unfiled") : QStringLiteral("File"));
    // Only the events already posted are handled, with no waiting loop, so a grid that redrew
    // itself some time later would fail the count below.
    ASSERT_TRUE(test::handlePosted());
    ASSERT_EQ(page->grid()->model()->rowCount(), 1);
    EXPECT_EQ(tileIndex(page, 0).data(Qt::DisplayRole).toString(), QStringLiteral("a.png"));
    EXPECT_EQ(page->barText(), QString(page->title() + QStringLiteral(" (1)")));
    // The same choice has opposite results: "File" puts the item among the filed ones, "Back to
    // Unfiled" takes it out.
    EXPECT_EQ(filer.filed().contains(itemNamed(QStringLiteral("b.png")).id), !filedView);
}

INSTANTIATE_TEST_SUITE_P(UnfiledAndKeep, FilerGridKindTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Keep" : "Unfiled"; });

// Compares the rows the page builds for each kind of grid, field by field, without opening a menu.
TEST_F(FilerGridTest, MenuRowsCarryTheirSubtitlesIconsColoursAndValues)
{
    struct Row
    {
        const char* label;
        // A missing subtitle is told apart from an empty one: "Back to Unfiled" has to carry none
        // at all.
        std::optional<QString> subtitle;
        const char* icon;
        QRgb colour;
        const char* value;
        bool danger;
    };
    const std::vector<Row> unfiled{
        {"View", QStringLiteral("Zoom in, and Edit"), "zoom_in", 0xFF1E88E5, "view", false},
        {"File", QStringLiteral("Kept where it is"), "check_circle", 0xFF2E7D32, "file", false},
        {"Delete", QStringLiteral("Into Trash, for a week"), "delete", 0xFFD32F2F, "delete", true},
    };
    const std::vector<Row> keep{
        {"View", QStringLiteral("Zoom in, and Edit"), "zoom_in", 0xFF1E88E5, "view", false},
        {"Back to Unfiled", std::nullopt, "inbox", 0xFF546E7A, "unfile", false},
        {"Delete", QStringLiteral("Into Trash, for a week"), "delete", 0xFFD32F2F, "delete", true},
    };
    for (const bool filedView : {false, true}) {
        SCOPED_TRACE(filedView ? "keep" : "unfiled");
        const std::vector<NorvoMenuItem> items = FilerGridPage::menuItems(filedView);
        const std::vector<Row>& expected = filedView ? keep : unfiled;
        // The sizes have to match before the loop, which indexes both lists by the same number.
        ASSERT_EQ(items.size(), expected.size());
        for (size_t i = 0; i < items.size(); ++i) {
            SCOPED_TRACE(expected[i].label);
            EXPECT_EQ(items[i].label, QString::fromLatin1(expected[i].label));
            EXPECT_EQ(items[i].subtitle, expected[i].subtitle);
            EXPECT_EQ(items[i].icon, QString::fromLatin1(expected[i].icon));
            // Compared with alpha included, so a half-transparent icon colour would fail.
            EXPECT_EQ(items[i].colour.rgba(), expected[i].colour);
            EXPECT_EQ(items[i].value.toString(), QString::fromLatin1(expected[i].value));
            EXPECT_EQ(items[i].danger, expected[i].danger);
        }
    }
}

// A set of file sizes in bytes and the total the bar should show for them.
struct SizeCase
{
    const char* name;
    std::vector<qint64> bytes;
    const char* shown;
};

// GoogleTest finds this by argument lookup and uses it to print the parameter in its messages;
// without it a struct is shown as raw bytes.
void PrintTo(const SizeCase& c, std::ostream* out)
{
    *out << c.name;
}

class FilerGridSizeTest : public FilerGridTest, public testing::WithParamInterface<SizeCase>
{
};

// Every picture but one is chosen, so a total that took in the whole grid would be 5000 bytes too
// high.
TEST_P(FilerGridSizeTest, TheBottomBarTotalsTheSelectedItems)
{
    const SizeCase& c = GetParam();
    for (size_t i = 0; i < c.bytes.size(); ++i)
        picture(QStringLiteral("p%1.png").arg(i), c.bytes[i]);
    picture(QStringLiteral("unchosen.png"), 5000);
    loadFiler();
    FilerGridPage* page = openGrid();
    ASSERT_EQ(page->grid()->model()->rowCount(), int(c.bytes.size()) + 1);

    // "Select" starts with nothing: no size, and buttons that cannot act yet.
    press(barButton(page, QStringLiteral("Select")));
    // Starting from the button leaves selection mode on with nothing chosen, whereas deselecting
    // the last chosen tile ends it.
    EXPECT_TRUE(page->isSelecting());
    EXPECT_EQ(page->barText(), QStringLiteral("0 selected"));
    EXPECT_TRUE(page->selectionBar()->isVisible());
    EXPECT_EQ(page->selectionBar()->height(), FilerGridPage::kSelectionBarHeight);
    EXPECT_FALSE(page->sizeLabel()->isVisible());
    for (const char* label : {"File", "Delete"})
        EXPECT_FALSE(bottomButton(page, QString::fromLatin1(label))->isEnabled()) << label;

    // Tiles are picked by name, so the test does not depend on where the extra picture sorts.
    // Tapping toggles a tile here and opens no menu, because the page is already selecting.
    for (int row = 0; row < page->grid()->model()->rowCount(); ++row) {
        if (tileIndex(page, row).data(Qt::DisplayRole).toString() != QStringLiteral("unchosen.png"))
            tapTile(page, row);
    }
    EXPECT_EQ(page->barText(), QStringLiteral("%1 selected").arg(c.bytes.size()));
    EXPECT_TRUE(page->sizeLabel()->isVisible());
    EXPECT_EQ(page->sizeLabel()->text(), QString::fromLatin1(c.shown));
    for (const char* label : {"File", "Delete"})
        EXPECT_TRUE(bottomButton(page, QString::fromLatin1(label))->isEnabled()) << label;
}

// The sum is taken in bytes and then rounded: 614400 + 716800 + 102400 = 1433600, which over
// 1048576 is 1.37, shown as 1.4 MB. 300 bytes are 0.29 KB and round to 0. The unit is chosen
// before rounding, so 1048575 bytes stay in kilobytes and round up to 1024, while one byte more
// reads 1.0 MB.
INSTANTIATE_TEST_SUITE_P(Totals, FilerGridSizeTest,
                         testing::Values(SizeCase{"ThreeMakeOnePointFourMegabytes", {614400, 716800, 102400}, "1.4 MB"},
                                         SizeCase{"ThreeHundredBytesAreZeroKilobytes", {300}, "0 KB"},
                                         SizeCase{"JustUnderAMegabyteStaysInKilobytes", {1048575}, "1024 KB"},
                                         SizeCase{"OneMegabyte", {1048576}, "1.0 MB"}),
                         [](const testing::TestParamInfo<SizeCase>& info) { return info.param.name; });

TEST_F(FilerGridTest, ALongPressStartsSelectingAndDeselectingTheOnlyOneEndsIt)
{
    for (const char* name : {"a.png", "b.png", "c.png"})
        picture(QString::fromLatin1(name), 2048);
    loadFiler();
    FilerGridPage* page = openGrid();

    longPressTile(page, 1);
    // The release that ends the long press is not also a tap.
    ASSERT_TRUE(test::handlePosted());
    // Had the release counted as a tap, it would have deselected the only chosen tile and ended
    // selection mode before this point.
    EXPECT_TRUE(page->isSelecting());
    EXPECT_TRUE(selected(page, 1));
    EXPECT_FALSE(selected(page, 0));
    EXPECT_EQ(page->barText(), QStringLiteral("1 selected"));
    EXPECT_NE(barButton(page, QStringLiteral("Done")), nullptr);
    EXPECT_EQ(page->appBar()->barActionLabels(),
              (QStringList{QStringLiteral("Select all"), QStringLiteral("Show hints")}));
    EXPECT_EQ(page->sizeLabel()->text(), QStringLiteral("2 KB"));
    EXPECT_EQ(navigator->top()->widget(), page) << "a long press opens no menu";

    // Taking away the last chosen tile leaves selection mode, and the bar returns to the title
    // with the count and its usual actions.
    tapTile(page, 1);
    EXPECT_FALSE(page->isSelecting());
    EXPECT_EQ(page->barText(), QStringLiteral("Unfiled (3)"));
    EXPECT_EQ(barButton(page, QStringLiteral("Done")), nullptr);
    EXPECT_FALSE(page->selectionBar()->isVisible());
    EXPECT_EQ(page->appBar()->barActionLabels(),
              (QStringList{QStringLiteral("One at a time"), QStringLiteral("Select"), QStringLiteral("Show hints")}));
}

TEST_F(FilerGridTest, SelectAllThenATapLeavesTheOthersSelected)
{
    for (const char* name : {"a.png", "b.png", "c.png", "d.png"})
        picture(QString::fromLatin1(name));
    loadFiler();
    FilerGridPage* page = openGrid();
    press(barButton(page, QStringLiteral("Select")));
    press(barButton(page, QStringLiteral("Select all")));
    EXPECT_EQ(page->barText(), QStringLiteral("4 selected"));

    // One of four is taken away, so three remain and selecting goes on.
    tapTile(page, 2);
    EXPECT_TRUE(page->isSelecting());
    EXPECT_EQ(page->barText(), QStringLiteral("3 selected"));
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(selected(page, row), row != 2) << row;

    press(barButton(page, QStringLiteral("Done")));
    EXPECT_FALSE(page->isSelecting());
    // "Done" also clears what was chosen, so no tile keeps its mark in the normal view.
    EXPECT_FALSE(selected(page, 0));
    EXPECT_EQ(page->barText(), QStringLiteral("Unfiled (4)"));
}

// A bottom button together with the kind of grid that offers it.
struct BottomCase
{
    const char* name;
    bool filedView;
    const char* button;
};

void PrintTo(const BottomCase& c, std::ostream* out)
{
    *out << c.name;
}

class FilerGridBottomTest : public FilerGridTest, public testing::WithParamInterface<BottomCase>
{
};

TEST_P(FilerGridBottomTest, TheButtonActsOnTheChosenItemsAndEndsSelecting)
{
    const BottomCase& c = GetParam();
    for (const char* name : {"a.png", "b.png", "c.png"})
        picture(QString::fromLatin1(name));
    loadFiler();
    if (c.filedView)
        filer.fileAll(filer.items());
    FilerGridPage* page = openGrid(c.filedView);
    // The first and third tiles are chosen and the second is left between them, so an action on a
    // whole range would show up as a missing tile.
    longPressTile(page, 0);
    tapTile(page, 2);
    ASSERT_EQ(page->barText(), QStringLiteral("2 selected"));

    press(bottomButton(page, QString::fromLatin1(c.button)));
    EXPECT_FALSE(page->isSelecting());
    EXPECT_FALSE(page->selectionBar()->isVisible());
    // Both chosen tiles left this grid; the third stayed as it was.
    ASSERT_EQ(page->grid()->model()->rowCount(), 1);
    EXPECT_EQ(tileIndex(page, 0).data(Qt::DisplayRole).toString(), QStringLiteral("b.png"));
    // The bystander keeps the state its grid implies: filed in Keep, undecided in Unfiled, and not
    // deleted in either.
    const PhotoFiler::Step untouched = filer.stepOf(itemNamed(QStringLiteral("b.png")));
    EXPECT_EQ(untouched.filed, c.filedView);
    EXPECT_FALSE(untouched.deleted.has_value());
    for (const char* name : {"a.png", "c.png"}) {
        const PhotoFiler::Step step = filer.stepOf(itemNamed(QString::fromLatin1(name)));
        const bool deleting = QString::fromLatin1(c.button) == QStringLiteral("Delete");
        EXPECT_EQ(step.deleted.has_value(), deleting) << name;
        // An item counts as filed after "File" alone. Deleting from Keep therefore has to clear
        // the filed mark as well as set the deletion, and "Unfile" leaves neither.
        EXPECT_EQ(step.filed, QString::fromLatin1(c.button) == QStringLiteral("File")) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Buttons, FilerGridBottomTest,
                         testing::Values(BottomCase{"FileFromUnfiled", false, "File"},
                                         BottomCase{"DeleteFromUnfiled", false, "Delete"},
                                         BottomCase{"UnfileFromKeep", true, "Unfile"},
                                         BottomCase{"DeleteFromKeep", true, "Delete"}),
                         [](const testing::TestParamInfo<BottomCase>& info) { return info.param.name; });

// The selection is kept by id and the grid by what the filer lists, so the two can drift apart.
// The count follows the ids, while the size and the action follow the items still listed.
TEST_F(FilerGridTest, SelectedIdsOutliveTheirTilesButOnlyListedItemsAreActedOn)
{
    picture(QStringLiteral("a.png"), 3072);
    picture(QStringLiteral("b.png"), 5120);
    picture(QStringLiteral("c.png"), 1024);
    loadFiler();
    FilerGridPage* page = openGrid();
    longPressTile(page, 0);
    tapTile(page, 1);
    // 3072 + 5120 = 8192 bytes, which is 8 KB.
    ASSERT_EQ(page->sizeLabel()->text(), QStringLiteral("8 KB"));

    // Filed elsewhere while chosen here: its tile goes, its id stays counted.
    filer.file(itemNamed(QStringLiteral("a.png")));
    EXPECT_EQ(page->grid()->model()->rowCount(), 2);
    EXPECT_EQ(page->barText(), QStringLiteral("2 selected"));
    // The count stays at two but the size falls to the 5120 bytes of the picture still in the
    // list.
    EXPECT_EQ(page->sizeLabel()->text(), QStringLiteral("5 KB"));

    press(bottomButton(page, QStringLiteral("Delete")));
    EXPECT_TRUE(filer.stepOf(itemNamed(QStringLiteral("b.png"))).deleted.has_value());
    // The item filed elsewhere keeps that decision: deleting the selection does not reach an item
    // that is no longer in this grid.
    const PhotoFiler::Step filedOne = filer.stepOf(itemNamed(QStringLiteral("a.png")));
    EXPECT_TRUE(filedOne.filed);
    EXPECT_FALSE(filedOne.deleted.has_value());
    EXPECT_EQ(page->barText(), QStringLiteral("Unfiled (1)"));
}

TEST_F(FilerGridTest, OneAtATimeReplacesTheGridWithTheCards)
{
    picture(QStringLiteral("a.png"));
    loadFiler();
    // Replacing the page may destroy it, and a QPointer turns null then, where a plain pointer
    // would dangle.
    QPointer<FilerGridPage> page = openGrid();
    const size_t depth = navigator->routes().size();
    press(barButton(page, QStringLiteral("One at a time")));
    // The same depth shows that the cards took the grid's place. Had they been pushed on top, the
    // stack would be one deeper and going back would lead to the grid.
    EXPECT_EQ(navigator->routes().size(), depth);
    EXPECT_NE(qobject_cast<PhotoFilerPage*>(navigator->top()->widget()), nullptr);
    for (Route* route : navigator->routes())
        EXPECT_NE(route->widget(), page.data());
}

TEST_F(FilerGridTest, ViewOpensTheViewerOnTheItem)
{
    picture(QStringLiteral("a.png"));
    picture(QStringLiteral("b.png"));
    loadFiler();
    FilerGridPage* page = openGrid();
    tapTile(page, 1);
    QWidget* sheet = waitForMenu();
    ASSERT_NE(sheet, nullptr);
    choose(sheet, QStringLiteral("View"));
    // The viewer opens some time after the menu has closed, so the top of the stack is polled and
    // not read once.
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<FilerViewerPage*>(navigator->top()->widget()) != nullptr; }));
    EXPECT_EQ(qobject_cast<FilerViewerPage*>(navigator->top()->widget())->item().name(), QStringLiteral("b.png"));
    EXPECT_EQ(page->grid()->model()->rowCount(), 2) << "viewing decides nothing";
}

// A window width and the number of tiles that should fit in one row.
struct ColumnsCase
{
    int width;
    int columns;
};

void PrintTo(const ColumnsCase& c, std::ostream* out)
{
    *out << c.width << " wide";
}

class FilerGridColumnsTest : public FilerGridTest, public testing::WithParamInterface<ColumnsCase>
{
};

// Measures the layout first and the painting after it. Fourteen pictures and one clip give fifteen
// tiles, enough for a second row at every width tested.
TEST_P(FilerGridColumnsTest, SquareTilesFillTheWidthWithFourPixelGaps)
{
    const ColumnsCase& c = GetParam();
    for (int i = 0; i < 14; ++i)
        picture(QStringLiteral("p%1.png").arg(i, 2, 10, QLatin1Char('0')));
    test::makeClip(dir.path(QStringLiteral("v.mp4")), 64, 48);
    loadFiler();
    // The width is set before the page opens, so its first layout is the one measured.
    resizeWindow(c.width, 700);
    // Held thumbnails keep the tiles in their plain waiting fill, which the colour checks below
    // need.
    library.hold();
    FilerGridPage* page = openGrid();
    const int count = page->grid()->model()->rowCount();
    ASSERT_EQ(count, 15);

    const QRect first = tileRect(page, 0);
    EXPECT_EQ(first.topLeft(), QPoint(FilerGridPage::kGap, FilerGridPage::kGap));
    EXPECT_EQ(first.width(), first.height());
    int columns = 0;
    // Counts the tiles that share the first one's top edge. The bound on the count stops the walk
    // if all of them were in one row.
    while (columns < count && tileRect(page, columns).y() == first.y())
        ++columns;
    EXPECT_EQ(columns, c.columns);
    // QRect's right and bottom are the last pixels inside, so one more is taken off to get the
    // empty pixels between two tiles.
    EXPECT_EQ(tileRect(page, 1).left() - first.right() - 1, FilerGridPage::kGap);
    EXPECT_EQ(tileRect(page, columns).top() - first.bottom() - 1, FilerGridPage::kGap);
    // The columns share the width: beside the outer space, what whole pixels
    // cannot split (less than a pixel a column) is shared by both sides.
    QWidget* viewport = page->grid()->viewport();
    const QRect area = page->grid()->contentsRect();
    const int scrollBar = page->grid()->verticalScrollBar()->isVisible() ? page->grid()->verticalScrollBar()->width() : 0;
    // Both edges are mapped into the grid's coordinates, since the viewport may sit inset within
    // it; a visible scroll bar's width does not count as outer space.
    const int left = viewport->mapTo(page->grid(), first.topLeft()).x() - area.left();
    const int right = area.right() - scrollBar - viewport->mapTo(page->grid(), tileRect(page, columns - 1).topRight()).x();
    EXPECT_GE(left, FilerGridPage::kGap);
    EXPECT_GE(right, FilerGridPage::kGap);
    EXPECT_LE(std::abs(left - right), 1) << left << " vs " << right;
    // Dividing the width among the columns leaves over fewer pixels than there are columns. With a
    // gap of 4 and 6 columns the two sides may add up to 13 at most; 14 would mean that each tile
    // could have been a pixel wider.
    EXPECT_LT(left + right, 2 * FilerGridPage::kGap + columns);

    // Waiting tiles wear the container colour; gaps show the page behind them.
    const ColorScheme scheme = ThemeController::current().scheme;
    EXPECT_TRUE(near(pixel(page, first.center()), scheme.surfaceContainerHighest));
    // Three pixels past the tile's last column is still inside the four-pixel gap.
    EXPECT_FALSE(near(pixel(page, QPoint(first.right() + 3, first.center().y())), scheme.surfaceContainerHighest));

    // The clip's tile carries the white camera 4 in from its bottom-right corner.
    int clip = 0;
    while (clip < count && !tileIndex(page, clip).data(FilerGridPage::VideoRole).toBool())
        ++clip;
    ASSERT_LT(clip, count);
    const QImage shot = page->grid()->viewport()->grab().toImage();
    const QRect clipTile = tileRect(page, clip);
    // The tile's last pixel is at right(), so leaving 4 pixels free puts the badge's last one at
    // right() - 4 and its first, 18 wide, at right() - 21.
    const QRect badge(clipTile.right() - 3 - 18, clipTile.bottom() - 3 - 18, 18, 18);
    EXPECT_GT(pixelsNear(shot, badge, Qt::white), 20);
    // A tile that is not the clip must show no white at all, which proves that the white counted
    // above is the badge and not part of every tile.
    EXPECT_EQ(pixelsNear(shot, tileRect(page, clip == 0 ? 1 : 0), Qt::white), 0);

    // Now the held requests are answered, and the same tile must change from its waiting fill to
    // the picture.
    library.release();
    ASSERT_TRUE(waitUntil([&] { return tileIndex(page, 0).data(FilerGridPage::ThumbnailRole).isValid(); }));
    EXPECT_TRUE(near(pixel(page, tileRect(page, 0).center()), kPictureColour));
}

// Width 1003 holds the same six columns as 1000 and checks how the extra pixels are spread over
// the two sides.
INSTANTIATE_TEST_SUITE_P(Widths, FilerGridColumnsTest,
                         testing::Values(ColumnsCase{400, 3}, ColumnsCase{1000, 6}, ColumnsCase{1003, 6}),
                         [](const testing::TestParamInfo<ColumnsCase>& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // numbers are built into words, as in Window400WideHolds3Columns.
                             return "Window" + std::to_string(info.param.width) + "WideHolds" +
                                    std::to_string(info.param.columns) + "Columns";
                         });

TEST_F(FilerGridTest, ThumbnailsAreAskedForTheVisibleTilesOnly)
{
    constexpr int kItems = 2000;
    // The picture is encoded once, in a folder of its own so that it is not listed with the
    // others, and its bytes are then written under all the names.
    const QByteArray png = [] {
        test::TestDir scratch;
        const QString path = test::makePicture(scratch.path(QStringLiteral("x.png")), 12, 8, kPictureColour);
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    for (int i = 0; i < kItems; ++i)
        dir.file(QStringLiteral("p%1.png").arg(i, 4, 10, QLatin1Char('0')), png);
    loadFiler();
    FilerGridPage* page = openGrid();
    QListView* grid = page->grid();
    ASSERT_EQ(grid->model()->rowCount(), kItems);

    // Every tile on screen gets its picture...
    const int columns = grid->viewport()->width() / grid->visualRect(tileIndex(page, 0)).width();
    // The extra one counts the row cut off by the lower edge: a view 500 high with cells of 130
    // has 3 whole rows and shows part of a fourth.
    const int rowsShown = grid->viewport()->height() / grid->visualRect(tileIndex(page, 0)).height() + 1;
    const int onScreen = columns * rowsShown;
    ASSERT_TRUE(waitUntil([&] {
        for (int row = 0; row < onScreen; ++row) {
            if (!tileIndex(page, row).data(FilerGridPage::ThumbnailRole).isValid())
                return false;
        }
        return true;
    }));
    // The second tile of the second row stands for the others here: its picture is painted as well
    // as present in the model.
    EXPECT_TRUE(near(pixel(page, tileRect(page, columns + 1).center()), kPictureColour));
    // ...and no more than a row either side of them is asked for. The row
    // below the screen is asked for last: once its pictures are in, every ask
    // for this view has been made.
    ASSERT_TRUE(waitUntil([&] {
        for (int row = onScreen; row < onScreen + columns; ++row) {
            if (!tileIndex(page, row).data(FilerGridPage::ThumbnailRole).isValid())
                return false;
        }
        return true;
    }));
    EXPECT_GE(library.asked.size(), onScreen);
    // Allows one row of look-ahead on each side. With 5 columns and 4 rows showing, between 20 and
    // 30 requests pass.
    EXPECT_LE(library.asked.size(), onScreen + 2 * columns);
    // A set drops repeats, so equal sizes mean that no item was asked for twice, however often its
    // tile was painted.
    EXPECT_EQ(library.asked.size(), QSet<QString>(library.asked.begin(), library.asked.end()).size());
    for (int size : library.sizes)
        EXPECT_EQ(size, FilerGridPage::kThumbnailSize);
    EXPECT_FALSE(library.asked.contains(tileIndex(page, kItems - 1).data(FilerGridPage::IdRole).toString()));

    // A taller window shows more rows of the same tiles, and they come too.
    resizeWindow(800, 1000);
    // The width has not changed, so the column count still holds and just the rows are counted
    // again.
    const int taller = columns * (grid->viewport()->height() / grid->visualRect(tileIndex(page, 0)).height() + 1);
    ASSERT_GT(taller, onScreen);
    EXPECT_TRUE(waitUntil(
        [&] { return tileIndex(page, taller - 1).data(FilerGridPage::ThumbnailRole).isValid(); }));

    // At the end of the list, the last tiles come; the thousands between never do.
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
    // The jump to the end goes past the rows between without stopping on them, so their tiles
    // never come into view.
    ASSERT_TRUE(waitUntil(
        [&] { return tileIndex(page, kItems - 1).data(FilerGridPage::ThumbnailRole).isValid(); }));
    EXPECT_FALSE(library.asked.contains(tileIndex(page, kItems / 2).data(FilerGridPage::IdRole).toString()));
    // Leaves room for two views with their look-ahead rows, the one at the top and the one at the
    // end; 2000 items would go far beyond it.
    EXPECT_LE(library.asked.size(), 2 * (taller + 2 * columns));
}

TEST_F(FilerGridTest, ATileWhosePictureCannotBeMadeShowsTheBrokenPictureIcon)
{
    dir.file(QStringLiteral("broken.jpg"), QByteArray("not a picture at all"));
    picture(QStringLiteral("fine.png"));
    loadFiler();
    FilerGridPage* page = openGrid();
    // The broken file is found by name, so the order of the two rows does not matter; with rows 0
    // and 1, the good one is then at 1 - broken.
    int broken = tileIndex(page, 0).data(Qt::DisplayRole).toString() == QStringLiteral("broken.jpg") ? 0 : 1;
    // A tile is marked broken once its thumbnail request has come back without a usable picture,
    // so this has to be waited for.
    ASSERT_TRUE(waitUntil([&] { return tileIndex(page, broken).data(FilerGridPage::BrokenRole).toBool(); }));
    ASSERT_TRUE(waitUntil([&] { return tileIndex(page, 1 - broken).data(FilerGridPage::ThumbnailRole).isValid(); }));
    // One failure must not mark its neighbour.
    EXPECT_FALSE(tileIndex(page, 1 - broken).data(FilerGridPage::BrokenRole).toBool());

    const ColorScheme scheme = ThemeController::current().scheme;
    const QImage shot = page->grid()->viewport()->grab().toImage();
    const QRect tile = tileRect(page, broken);
    EXPECT_TRUE(near(shot.pixelColor(tile.topLeft() + QPoint(3, 3)), scheme.surfaceContainerHighest));
    // A 32-pixel square around the centre, where the icon is drawn. More than 20 pixels in its
    // colour show a glyph there without fixing its shape.
    const QRect middle(tile.center() - QPoint(16, 16), QSize(32, 32));
    EXPECT_GT(pixelsNear(shot, middle, scheme.onSurfaceVariant), 20);
}

TEST_F(FilerGridTest, TheSelectionMarkIsARingUntilChosenThenADimmedCheck)
{
    picture(QStringLiteral("a.png"));
    picture(QStringLiteral("b.png"));
    loadFiler();
    // The pictures never arrive in this test, so both tiles keep a flat fill to compare with.
    // Teardown lets the requests go.
    library.hold();
    FilerGridPage* page = openGrid();
    longPressTile(page, 0);
    const QImage shot = page->grid()->viewport()->grab().toImage();
    const ColorScheme scheme = ThemeController::current().scheme;
    // The mark's circle is centred 4 + 12 in from the tile's corner, radius about 10.
    const QPoint chosenCentre = tileRect(page, 0).topLeft() + QPoint(16, 16);
    const QPoint otherCentre = tileRect(page, 1).topLeft() + QPoint(16, 16);
    // Eight pixels above the centre is inside the filled circle but clear of the check in its
    // middle, so the circle's own colour shows.
    EXPECT_TRUE(near(shot.pixelColor(chosenCentre + QPoint(0, -8)), scheme.primary, 30));
    // Nine pixels to the left lies on the ring's line, close to its radius. The tolerance is wider
    // because a thin line's smoothed edge blends with the fill behind it.
    EXPECT_TRUE(near(shot.pixelColor(otherCentre + QPoint(-9, 0)), Qt::white, 40));
    // The chosen tile is dimmed; the other keeps its fill away from its mark.
    const QPoint farCorner(-10, -10);
    const QColor dimmed = shot.pixelColor(tileRect(page, 0).bottomRight() + farCorner);
    const QColor plain = shot.pixelColor(tileRect(page, 1).bottomRight() + farCorner);
    EXPECT_TRUE(near(plain, scheme.surfaceContainerHighest));
    // Lightness runs from 0 to 255, and the chosen tile has to be more than 40 darker, which a
    // slight tint would not reach.
    EXPECT_LT(dimmed.lightness(), plain.lightness() - 40);
}

} // namespace
} // namespace norvo
