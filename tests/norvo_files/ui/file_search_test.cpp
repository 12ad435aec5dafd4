/*
 * Checks the search by name below the open folder of a files view: the rows and places it shows,
 * its caption, the delay after typing, the limit on results and the ways a search ends. Each test
 * fills a temporary home and opens a FilesView on it. It then searches through setQuery, which
 * waits a moment before it starts, or through search, whose task is run to its end directly.
 */
#include <QLabel>

#include <gtest/gtest.h>

#include "files_ui_fixture.h"
#include "norvo_files/services/file_search.h"
#include "norvo_files/ui/file_search.h"
#include "norvo_files/ui/files_view.h"
#include "support/timed_look.h"

using namespace norvo;
using namespace norvo::test;

namespace {

class FileSearchTest : public ::testing::Test
{
protected:
    std::unique_ptr<FilesView> openView()
    {
        auto view = std::make_unique<FilesView>(false);
        view->resize(900, 600);
        view->show();
        EXPECT_TRUE(
            waitUntil([&] { return view->folder() == roots.home() && !view->isLoading(); }));
        return view;
    }
    // A hidden label counts as no caption, whatever text it still holds.
    static QString caption(const FilesView& view)
    {
        auto* label = view.findChild<QLabel*>("filesSearchCaption");
        return label->isVisible() ? label->text() : QString();
    }
    // Both conditions are needed: right after setQuery the search has not started, so isSearching
    // alone could already be false while the plain listing is still shown.
    static bool done(const FilesView& view)
    {
        return waitUntil([&] { return view.showsFound() && !view.isSearching(); });
    }

    FilesRoots roots;
};

TEST_F(FileSearchTest, FindsByNameBelowTheFolderAndSaysWhere)
{
    roots.dir.file("home/Photos/my_photo.jpg", "j");
    roots.dir.file("home/Photos/2024/PHOTO-1.png", "p");
    roots.dir.file("home/photo notes.txt", "t");
    roots.dir.file("home/.cache/photo.tmp", "h");
    roots.dir.file("home/other.txt", "o");
    auto view = openView();
    view->setQuery("  PHOTO ");
    ASSERT_TRUE(done(*view));
    // The query is trimmed and matched without regard to case. The folder comes first, then the
    // files by name, again ignoring case. The photo.tmp below .cache is missing because hidden
    // entries are left out at this point.
    EXPECT_EQ(rowNames(*view->model()),
              QStringList({"Photos", "my_photo.jpg", "photo notes.txt", "PHOTO-1.png"}));
    const QStringList lines = rowLines(*view->model());
    EXPECT_TRUE(lines[0].endsWith(" · here")) << lines[0].toStdString();
    EXPECT_EQ(lines[1], "1 B · in Photos");
    EXPECT_EQ(lines[2], "1 B · here");
    EXPECT_EQ(lines[3], "1 B · in Photos/2024");
    EXPECT_EQ(caption(*view), "4 found here and in the folders inside");
    // The found folder gets its total like any listed folder.
    EXPECT_TRUE(
        waitUntil([&] { return rowLines(*view->model()).first() == "2 B · 2 files · here"; }));

    FilesSettings::instance().setHideHidden(false);
    ASSERT_TRUE(waitUntil([&] { return rowNames(*view->model()).contains("photo.tmp"); }));

    // Only spaces: the results and their caption go at once, ticks too.
    view->model()->setTicked({roots.home("other.txt")});
    view->setQuery("   ");
    EXPECT_FALSE(view->showsFound());
    EXPECT_EQ(caption(*view), "");
    EXPECT_TRUE(view->model()->ticked().isEmpty());
    // This is the plain listing of home again. It now has .cache in it because the setting for
    // hidden entries was switched off above.
    EXPECT_EQ(rowNames(*view->model()),
              QStringList({".cache", "Photos", "other.txt", "photo notes.txt"}));
}

TEST_F(FileSearchTest, TypingIsDebouncedIntoOneSearchForTheLastText)
{
    roots.dir.file("home/red.txt", "r");
    roots.dir.file("home/report.txt", "r");
    auto view = openView();
    int resets = 0;
    QObject::connect(view->model(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    // Due just before the search, so it looks first however busy the machine is.
    TimedLook<bool> justBefore([&] { return view->showsFound(); });
    justBefore.start(std::chrono::milliseconds(FileSearch::kDebounceMs - 10));
    view->setQuery("re");
    // This text arrives before the wait for the first one is over. A search for "re" would also
    // have found red.txt, so a single report.txt shows that the last text was used.
    view->setQuery("rep");
    ASSERT_TRUE(waitUntil([&] { return view->showsFound(); }));
    EXPECT_EQ(justBefore.seen(), false);
    ASSERT_TRUE(done(*view));
    EXPECT_EQ(rowNames(*view->model()), QStringList({"report.txt"}));
    EXPECT_EQ(resets, 2); // emptied when the one search started, filled when it ended
}

TEST_F(FileSearchTest, StopsAtFiveHundredResults)
{
    const struct
    {
        int files;
        int rows;
        const char* caption;
    } cases[] = {
        {499, 499, "499 found here and in the folders inside"},
        {520, 500, "The first 500 found here and in the folders inside"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.files);
        // Each case gets a home of its own, so the files of the first do not add to the count of
        // the second. The view opens this home and not the fixture's.
        FilesRoots fresh;
        for (int i = 0; i < c.files; ++i)
            fresh.dir.file(QStringLiteral("home/d%1/hit%2.txt").arg(i % 7).arg(i), "x");
        auto view = std::make_unique<FilesView>(false);
        view->show();
        ASSERT_TRUE(
            waitUntil([&] { return view->folder() == fresh.home() && !view->isLoading(); }));
        runSync(view->search("hit"));
        ASSERT_FALSE(view->isSearching());
        EXPECT_EQ(view->model()->rowCount(), c.rows);
        EXPECT_EQ(caption(*view), c.caption);
    }
}

TEST_F(FileSearchTest, AStaleSearchNeverShowsItsResults)
{
    for (int i = 0; i < 300; ++i)
        roots.dir.folder(QStringLiteral("home/many/f%1/g").arg(i));
    roots.dir.file("home/many/f7/needle.txt", "n");
    auto view = openView();
    QList<QStringList> shown;
    QObject::connect(view->model(), &QAbstractItemModel::modelReset,
                     [&] { shown.append(rowNames(*view->model())); });
    // Both searches are started before either is run to its end, and the newer is finished first.
    // The older one then comes back late, which is when it could overwrite the newer rows.
    auto older = view->search("g"); // would find 300 folders
    auto newer = view->search("needle");
    runSync(std::move(newer));
    runSync(std::move(older));
    ASSERT_TRUE(done(*view));
    EXPECT_EQ(rowNames(*view->model()), QStringList({"needle.txt"}));
    for (const QStringList& rows : shown)
        EXPECT_FALSE(rows.contains("g")) << "the older search showed its rows";

    // Stopped on the walk's thread too, not only when it comes back.
    std::atomic<int> pass{1};
    // The walk is given number 0 while the shared counter already stands at 1, so it counts as
    // overtaken from the start and stops with nothing found.
    const auto outcome = FileSearch::walk(roots.home(), "g", true, pass, 0);
    EXPECT_TRUE(outcome.stopped);
    EXPECT_TRUE(outcome.found.isEmpty());
}

TEST_F(FileSearchTest, OpeningAnotherFolderEndsTheSearch)
{
    roots.dir.file("home/Docs/doc.txt", "d");
    auto view = openView();
    int cleared = 0;
    QObject::connect(view.get(), &FilesView::clearQueryRequested, [&] { ++cleared; });
    view->setQuery("doc");
    ASSERT_TRUE(done(*view));
    runSync(view->open(roots.home("Docs")));
    EXPECT_EQ(cleared, 1);
    EXPECT_FALSE(view->showsFound());
    // The search had matched the Docs folder as well, so doc.txt alone shows that these rows come
    // from the listing of Docs.
    EXPECT_EQ(rowNames(*view->model()), QStringList({"doc.txt"}));
}

} // namespace
