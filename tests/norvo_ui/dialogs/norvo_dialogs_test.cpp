#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include "dialog_fixture.h"
#include "norvo_ui/controls/pop_button.h"
#include "norvo_ui/dialogs/norvo_dialog_frame.h"
#include "norvo_ui/dialogs/norvo_dialogs.h"

namespace norvo::test {
namespace {

class NorvoDialogsTest : public DialogFixture
{
protected:
    QStringList visibleTexts() const
    {
        QStringList texts;
        for (auto* label : overlay()->findChildren<QLabel*>()) {
            if (label->isVisible())
                texts << (label->accessibleName().isEmpty() ? label->text() : label->accessibleName());
        }
        return texts;
    }

    static std::function<QWidget*()> text(const QString& t)
    {
        return [t] { return NorvoDialogFrame::textContent(t); };
    }

    static NorvoDialogButton action(const QString& label, const QVariant& value,
                                    NorvoDialogButton::Look look = NorvoDialogButton::Look::text)
    {
        NorvoDialogButton b;
        b.label = label;
        b.value = value;
        b.look = look;
        return b;
    }
};

TEST_F(NorvoDialogsTest, ConfirmIsTrueOnlyForDeleteForever)
{
    struct Case
    {
        const char* name;
        std::function<void()> answer;
        bool expected;
    };
    const Case cases[] = {
        {"Delete forever", [this] { QTest::mouseClick(button(QStringLiteral("Delete forever")), Qt::LeftButton); }, true},
        {"Enter presses the default button", [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }, true},
        {"Cancel", [this] { QTest::mouseClick(button(QStringLiteral("Cancel")), Qt::LeftButton); }, false},
        {"tap outside", [this] { clickBarrier(); }, false},
        {"Escape", [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto answer = start(norvoConfirm(page, QStringLiteral("Delete notes.txt forever?")));
        ASSERT_NE(waitForOverlay(), nullptr);
        EXPECT_EQ(navigator->top()->kind(), Route::Kind::dialog);
        EXPECT_TRUE(overlay()->isAncestorOf(QApplication::focusWidget()) ||
                    QApplication::focusWidget() == overlay());
        EXPECT_EQ(visibleTexts(), (QStringList{QStringLiteral("Delete notes.txt forever?"),
                                               QStringLiteral("This cannot be undone.")}));
        c.answer();
        ASSERT_TRUE(waitUntil([&] { return answer->done; }));
        EXPECT_EQ(*answer->value, c.expected);
        EXPECT_EQ(navigator->routes().size(), 1u);
    }
}

TEST_F(NorvoDialogsTest, TabStaysInsideAndPressesOnThePanelDoNotDismiss)
{
    auto answer = start(norvoConfirm(page, QStringLiteral("Delete notes.txt forever?")));
    ASSERT_NE(waitForOverlay(), nullptr);
    QSet<QWidget*> visited;
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(overlay()->panel()->isAncestorOf(focus));
        visited.insert(focus);
    }
    EXPECT_EQ(visited.size(), 2); // "Cancel" and "Delete forever", round and round
    // Enter answers for the focused button, not for the default one.
    while (QApplication::focusWidget() != button(QStringLiteral("Cancel")))
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::mouseClick(overlay(), Qt::LeftButton, {}, overlay()->panel()->geometry().topLeft() + QPoint(30, 10));
    EXPECT_FALSE(answer->done);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return answer->done; }));
    EXPECT_FALSE(*answer->value);
}

TEST_F(NorvoDialogsTest, ConfirmWithoutAPageStackIsFalseAndShowsNothing)
{
    QWidget loose;
    EXPECT_FALSE(runSync(norvoConfirm(&loose, QStringLiteral("Delete it forever?"))));
    EXPECT_EQ(navigator->routes().size(), 1u);
}

TEST_F(NorvoDialogsTest, ContentWinsOverChildrenAndButtonsCloseWithTheirValue)
{
    NorvoDialogOptions options;
    options.icon = QStringLiteral("folder");
    options.title = QStringLiteral("Title");
    options.content = text(QStringLiteral("The content"));
    options.children = {text(QStringLiteral("A child"))};
    options.actions = {action(QStringLiteral("Keep"), 7)};
    auto result = start(norvoDialog(page, options));
    ASSERT_NE(waitForOverlay(), nullptr);
    EXPECT_EQ(visibleTexts(), (QStringList{QStringLiteral("Title"), QStringLiteral("The content")}));
    auto* frame = overlay()->findChild<NorvoDialogFrame*>();
    ASSERT_NE(frame, nullptr);
    // With an icon, title and content are centred.
    EXPECT_TRUE(frame->titleLabel()->alignment() & Qt::AlignHCenter);
    EXPECT_EQ(frame->iconCircle()->size(), QSize(56, 56));
    QTest::mouseClick(button(QStringLiteral("Keep")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return result->done; }));
    EXPECT_EQ(result->value->toInt(), 7);
}

TEST_F(NorvoDialogsTest, ChildrenStackWhenThereIsNoContent)
{
    NorvoDialogOptions options;
    options.title = QStringLiteral("Title");
    options.children = {text(QStringLiteral("First")), text(QStringLiteral("Second"))};
    auto result = start(norvoDialog(page, options));
    ASSERT_NE(waitForOverlay(), nullptr);
    EXPECT_EQ(visibleTexts(),
              (QStringList{QStringLiteral("Title"), QStringLiteral("First"), QStringLiteral("Second")}));
    auto labels = overlay()->findChildren<QLabel*>();
    QLabel* first = nullptr;
    QLabel* second = nullptr;
    for (auto* l : labels) {
        if (l->accessibleName() == QLatin1String("First"))
            first = l;
        if (l->accessibleName() == QLatin1String("Second"))
            second = l;
    }
    ASSERT_TRUE(first && second);
    EXPECT_LT(first->mapTo(overlay(), QPoint()).y(), second->mapTo(overlay(), QPoint()).y());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return result->done; }));
    EXPECT_FALSE(result->value->isValid());
}

TEST_F(NorvoDialogsTest, TwoActionsSitSideBySideAndThreeStack)
{
    struct Case
    {
        int count;
        bool stacked;
    };
    for (const Case c : {Case{1, false}, Case{2, false}, Case{3, true}, Case{4, true}}) {
        SCOPED_TRACE(c.count);
        NorvoDialogOptions options;
        options.title = QStringLiteral("Pick");
        for (int i = 0; i < c.count; ++i)
            options.actions.push_back(action(QStringLiteral("Button %1").arg(i), i));
        auto result = start(norvoDialog(page, options));
        ASSERT_NE(waitForOverlay(), nullptr);
        std::vector<QRect> boxes;
        for (int i = 0; i < c.count; ++i) {
            QAbstractButton* b = button(QStringLiteral("Button %1").arg(i));
            ASSERT_NE(b, nullptr);
            EXPECT_GE(b->height(), 48);
            boxes.emplace_back(b->mapTo(overlay(), QPoint()), b->size());
        }
        for (int i = 1; i < c.count; ++i) {
            if (c.stacked) {
                EXPECT_EQ(boxes[i].x(), boxes[0].x());
                EXPECT_EQ(boxes[i].width(), boxes[0].width());
                EXPECT_EQ(boxes[i].top() - boxes[i - 1].bottom() - 1, 8);
            } else {
                EXPECT_EQ(boxes[i].y(), boxes[0].y());
                EXPECT_NEAR(boxes[i].width(), boxes[0].width(), 1);
                EXPECT_EQ(boxes[i].left() - boxes[i - 1].right() - 1, 12);
            }
        }
        QTest::mouseClick(button(QStringLiteral("Button 0")), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return result->done; }));
        EXPECT_EQ(result->value->toInt(), 0);
    }
}

TEST_F(NorvoDialogsTest, APopActionIsTheKitsPopButtonAndEnterPressesIt)
{
    NorvoDialogOptions options;
    options.title = QStringLiteral("Go on?");
    options.actions = {action(QStringLiteral("Cancel"), false),
                       action(QStringLiteral("Go"), 5, NorvoDialogButton::Look::pop)};
    auto result = start(norvoDialog(page, options));
    ASSERT_NE(waitForOverlay(), nullptr);
    auto* go = qobject_cast<PopButton*>(button(QStringLiteral("Go")));
    ASSERT_NE(go, nullptr);
    EXPECT_FALSE(go->isCompact());
    EXPECT_EQ(overlay()->findChild<NorvoDialogActions*>()->defaultButton(), go);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return result->done; }));
    EXPECT_EQ(result->value->toInt(), 5);
}

TEST_F(NorvoDialogsTest, FrameIsAtMost460WideKeeps24FromTheEdgesAndScrollsLongContent)
{
    NorvoDialogOptions options;
    options.title = QStringLiteral("Long");
    options.content = text(QStringLiteral("Many words in a row. ").repeated(400));
    options.actions = {action(QStringLiteral("OK"), 1, NorvoDialogButton::Look::filled)};
    auto result = start(norvoDialog(page, options));
    ASSERT_NE(waitForOverlay(), nullptr);
    QRect panel = overlay()->panel()->geometry();
    EXPECT_EQ(panel.width(), 460);
    EXPECT_EQ(panel.center().x(), navigator->rect().center().x());
    EXPECT_EQ(panel.top(), 24);
    EXPECT_EQ(navigator->height() - panel.bottom() - 1, 24);
    auto* scroll = overlay()->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
    // The buttons stay in view below the scrolling content.
    QAbstractButton* ok = button(QStringLiteral("OK"));
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(panel.contains(QRect(ok->mapTo(overlay(), QPoint()), ok->size())));

    window()->resize(300, 600);
    navigator->setGeometry(window()->rect());
    ASSERT_TRUE(waitUntil([&] { return overlay()->panel()->width() == 300 - 48; }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return result->done; }));
}

} // namespace
} // namespace norvo::test
