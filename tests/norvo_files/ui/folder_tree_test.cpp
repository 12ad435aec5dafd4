/*
 * Checks the folder tree at two levels: the pure functions that turn roots and a state into rows
 * or a path into a chain of folders, and the FolderTree widget that shows them. A FolderTreeState
 * holds the cached listings and the set of expanded paths. The widget works on the caller's state,
 * so a test may fill it after the tree is built and then call rebuild to have the rows follow.
 * Clicks may start a listing from disk, so tests that click wait for the rows to appear.
 */
#include <QListView>
#include <QTest>

#include <gtest/gtest.h>

#include "files_ui_fixture.h"
#include "norvo_files/ui/folder_tree.h"

using namespace norvo;
using namespace norvo::test;

namespace {

// These paths need not exist on disk, because the rows are built from the state's cached listings
// alone.
QList<FileRoot> twoRoots()
{
    return {{"/r1", "One"}, {"/r2", "Two"}};
}

TEST(FolderTreeRows, DepthFirstThroughExpandedCachedFolders)
{
    // Both roots and both folders of /r1 have listings from the start, so what a case shows is
    // decided by its expanded set. With /r1 and /r1/a open, the walk gives One, a, x, b, Two; y
    // stays out because b is closed.
    FolderTreeState state;
    state.children.insert("/r1", {{"/r1/a", "a"}, {"/r1/b", "b"}});
    state.children.insert("/r1/a", {{"/r1/a/x", "x"}});
    state.children.insert("/r1/b", {{"/r1/b/y", "y"}});
    state.children.insert("/r2", {{"/r2/z", "z"}});
    const struct
    {
        QSet<QString> expanded;
        QStringList labels;
        QList<int> depths;
    } cases[] = {
        {{}, {"One", "Two"}, {0, 0}},
        {{"/r1"}, {"One", "a", "b", "Two"}, {0, 1, 1, 0}},
        {{"/r1", "/r1/a"}, {"One", "a", "x", "b", "Two"}, {0, 1, 2, 1, 0}},
        // a closed parent hides an open child
        {{"/r1/a", "/r2"}, {"One", "Two", "z"}, {0, 0, 1}},
        // expanded without a cached listing shows nothing below
        {{"/r1", "/r1/a", "/r1/b", "/r1/a/x"}, {"One", "a", "x", "b", "y", "Two"}, {0, 1, 2, 1, 2, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.labels.join(",").toStdString());
        state.expanded = c.expanded;
        QStringList labels;
        QList<int> depths;
        for (const TreeRow& row : FolderTreeRows::rows(twoRoots(), state)) {
            labels.append(row.label);
            depths.append(row.depth);
            // The root flag must agree with the depth: set at depth 0 and nowhere below.
            EXPECT_EQ(row.root, row.depth == 0);
        }
        EXPECT_EQ(labels, c.labels);
        EXPECT_EQ(depths, c.depths);
    }
}

// The chain lists the folders to open from the chosen root down to the path. A root matches by
// whole path parts, so /home/meat is not under /home/me and starts at "/". Two roots with the same
// path give one chain, and doubled or trailing slashes are dropped.
TEST(FolderTreeRows, RevealChainStartsAtTheDeepestRootHoldingThePath)
{
    const QList<FileRoot> roots = {{"/", "Computer"}, {"/home/me", "Home"}, {"/home/me", "Again"}};
    const struct
    {
        const char* path;
        QStringList chain;
    } cases[] = {
        {"/home/me/a/b", {"/home/me", "/home/me/a", "/home/me/a/b"}},
        {"/home/me", {"/home/me"}},
        {"/etc//ssl/", {"/", "/etc", "/etc/ssl"}},
        {"/home/meat", {"/", "/home", "/home/meat"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FolderTreeRows::revealChain(QString::fromUtf8(c.path), roots), c.chain);
    }
    // With no root above the path there is nothing to reveal, and the chain is empty.
    EXPECT_TRUE(FolderTreeRows::revealChain("/x", {{"/home", "Home"}}).isEmpty());
}

QStringList labels(const FolderTree& tree)
{
    QStringList out;
    for (const TreeRow& row : tree.treeRows())
        out.append(row.label);
    return out;
}

// The chevron moves with the row's depth, so its place is asked for with that depth. A tap on the
// row itself lands 20 pixels from the right edge, away from the chevron.
void clickRow(FolderTree& tree, int row, bool onChevron)
{
    const QModelIndex index = tree.model()->index(row, 0);
    const QRect rect = tree.visualRect(index);
    const QPoint at = onChevron ? FolderTree::chevronRect(rect, tree.treeRows().at(row).depth).center()
                                : QPoint(rect.right() - 20, rect.center().y());
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, at);
}

TEST(FolderTree, TapSelectsAndExpandsOnlyTheChevronCollapses)
{
    FilesRoots roots;
    roots.dir.folder("home/Music/Live");
    roots.dir.folder("home/Photos");
    // Declared before the tree that uses it, so it is destroyed after the tree.
    FolderTreeState state;
    FolderTree tree(state);
    tree.resize(300, 400);
    tree.show();
    tree.setRoots({{roots.home(), "Home"}});
    QStringList selected;
    // A tap only asks for a selection; whoever listens has to call setSelected. Without that call
    // the tree's selected path would not follow the taps.
    QObject::connect(&tree, &FolderTree::selectRequested, [&](const QString& p) {
        selected.append(p);
        tree.setSelected(p);
    });

    clickRow(tree, 0, false);
    // The first opening of a folder reads its subfolders in the background, so the row count is
    // awaited before labels are compared.
    ASSERT_TRUE(waitUntil([&] { return labels(tree).size() == 3; }));
    EXPECT_EQ(labels(tree), QStringList({"Home", "Music", "Photos"}));
    EXPECT_EQ(selected, QStringList({roots.home()}));

    clickRow(tree, 1, false); // Music: selected and opened
    ASSERT_TRUE(waitUntil([&] { return labels(tree).size() == 4; }));
    EXPECT_EQ(labels(tree), QStringList({"Home", "Music", "Live", "Photos"}));
    clickRow(tree, 1, false); // again: only selected
    EXPECT_EQ(labels(tree), QStringList({"Home", "Music", "Live", "Photos"}));
    // Home once and Music twice: a tap on the selected row asks again. The chevron click that
    // follows adds nothing to this count and leaves Music selected.
    EXPECT_EQ(selected.size(), 3);
    clickRow(tree, 1, true); // its chevron closes it
    EXPECT_EQ(labels(tree), QStringList({"Home", "Music", "Photos"}));
    EXPECT_EQ(selected.size(), 3);
    EXPECT_EQ(tree.selected(), roots.home("Music"));
}

// Asked while the tree is hidden, or before the row is listed, the row comes
// into view once both are there.
TEST(FolderTree, ARowBroughtIntoViewIsShownOnceTheTreeAndTheRowAreThere)
{
    FolderTreeState state;
    FolderTree tree(state);
    tree.resize(200, 300);
    tree.setRoots({{"/r", "Root"}});
    state.expanded.insert("/r");
    const QString last = "/r/f59";
    // The order of the calls is the point here: the row is asked for while the tree is hidden and
    // has no such row. The tree is then shown, and only after that does the listing arrive.
    tree.setSelected(last);
    tree.bringIntoView(last);
    tree.show();
    QList<TreeFolder> folders;
    // Paths are padded and labels are not, so /r/f09 is labelled f9. Rows are looked up by path,
    // and the label is only shown.
    for (int i = 0; i < 60; ++i)
        folders.append({QStringLiteral("/r/f%1").arg(i, 2, 10, QChar(u'0')), QStringLiteral("f%1").arg(i)});
    state.children.insert("/r", folders);
    tree.rebuild();
    ASSERT_TRUE(handlePosted());
    ASSERT_EQ(tree.treeRows().size(), 61);
    EXPECT_EQ(tree.treeRows().last().path, last);
    // One root and 60 folders make 61 rows, so the last has index 60.
    const QRect row = tree.visualRect(tree.model()->index(60, 0));
    EXPECT_TRUE(tree.viewport()->rect().contains(row)) << row.y() << " in " << tree.viewport()->height();
}

TEST(FolderTree, ALongLabelMakesTheTreeScrollSideways)
{
    FolderTreeState state;
    FolderTree tree(state);
    tree.resize(200, 300);
    tree.show();
    const QString longName(120, QChar(u'W'));
    tree.setRoots({{"/r", "Root"}});
    state.expanded.insert("/r");
    state.children.insert("/r", {{"/r/" + longName, longName}});
    tree.rebuild();
    QCoreApplication::processEvents();
    // The expected 1000 pixels come to little more than 8 for each of the 120 letters, and are far
    // beyond the tree's width of 200.
    EXPECT_GT(tree.contentWidth(), 1000);
    EXPECT_GT(tree.horizontalScrollBar()->maximum(), 0);
}

} // namespace
