#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "dialog_fixture.h"
#include "norvo_ui/dialogs/norvo_text_dialog.h"

namespace norvo::test {
namespace {

class AskTextTest : public DialogFixture
{
protected:
    std::shared_ptr<Started<std::optional<QString>>> ask(AskTextOptions options = {})
    {
        auto answer = start(askText(page, QStringLiteral("Rename"), QStringLiteral("Rename file"), options));
        waitForOverlay();
        return answer;
    }

    QLineEdit* field() const { return overlay() ? overlay()->findChild<QLineEdit*>() : nullptr; }
    QPushButton* ok() const { return qobject_cast<QPushButton*>(button(QStringLiteral("Rename"))); }
    QLabel* error() const { return overlay()->findChild<QLabel*>(QStringLiteral("norvoFieldError")); }
    QString shownError() const { return error()->isVisible() ? error()->text() : QString(); }
};

TEST_F(AskTextTest, TypingThenEnterGivesTheTrimmedText)
{
    auto answer = ask();
    ASSERT_NE(field(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), field());
    QTest::keyClicks(field(), QStringLiteral("  holiday notes \t"));
    QTest::keyClick(field(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return answer->done; }));
    EXPECT_EQ(answer->value->value_or(QStringLiteral("<nothing>")), QStringLiteral("holiday notes"));
}

TEST_F(AskTextTest, TabCompletesWhenTheQuestionCompletesAndMovesOnWhenItDoesNot)
{
    AskTextOptions options;
    options.complete = [](const QString& typed) {
        return typed == QStringLiteral("/ho") ? QStringLiteral("/home/") : typed;
    };
    auto answer = ask(options);
    QTest::keyClicks(field(), QStringLiteral("/ho"));
    QTest::keyClick(field(), Qt::Key_Tab);
    EXPECT_EQ(field()->text(), QStringLiteral("/home/"));
    EXPECT_EQ(QApplication::focusWidget(), field());
    QTest::keyClick(field(),
                    Qt::Key_Tab); // nothing more to complete: the text stays, so does the focus
    EXPECT_EQ(field()->text(), QStringLiteral("/home/"));
    EXPECT_EQ(QApplication::focusWidget(), field());
    QTest::keyClick(field(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return answer->done; }));
    EXPECT_EQ(answer->value->value_or(QString()), QStringLiteral("/home/"));

    // Without completion Tab moves the focus on, as in any dialog.
    auto plain = ask();
    ASSERT_EQ(QApplication::focusWidget(), field());
    QTest::keyClick(field(), Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), field());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return plain->done; }));
}

TEST_F(AskTextTest, OnlySpacesDisablesConfirmingAndDoneShowsTypeSomething)
{
    AskTextOptions options;
    options.initial = QStringLiteral("   ");
    auto answer = ask(options);
    ASSERT_NE(ok(), nullptr);
    EXPECT_FALSE(ok()->isEnabled());
    EXPECT_EQ(shownError(), QString());
    QTest::keyClick(field(), Qt::Key_Return);
    EXPECT_EQ(shownError(), QStringLiteral("Type something."));
    EXPECT_FALSE(answer->done);
    QTest::keyClicks(field(), QStringLiteral("x"));
    EXPECT_TRUE(ok()->isEnabled());
    EXPECT_EQ(shownError(), QString());
    QTest::mouseClick(ok(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return answer->done; }));
    EXPECT_EQ(answer->value->value_or(QString()), QStringLiteral("x"));
}

TEST_F(AskTextTest, InitialSelectionFollowsSelectTo)
{
    struct Case
    {
        std::optional<int> selectTo;
        QString selected;
        int cursor;
    };
    const QString name = QStringLiteral("report.txt");
    const Case cases[] = {
        {std::nullopt, name, 10},
        {6, QStringLiteral("report"), 6},
        {99, name, 10},
        {0, QString(), 0},
        {-3, QString(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selectTo.value_or(-100));
        AskTextOptions options;
        options.initial = name;
        options.selectTo = c.selectTo;
        auto answer = ask(options);
        ASSERT_NE(field(), nullptr);
        EXPECT_EQ(field()->selectedText(), c.selected);
        EXPECT_EQ(field()->cursorPosition(), c.cursor);
        EXPECT_TRUE(ok()->isEnabled());
        EXPECT_EQ(shownError(), QString());
        QTest::keyClick(field(), Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return answer->done; }));
        EXPECT_FALSE(answer->value->has_value());
    }
}

TEST_F(AskTextTest, ValidationMessageShowsUnderTheFieldAndBlocksUntilValid)
{
    AskTextOptions options;
    options.initial = QStringLiteral("notes");
    std::vector<QString> checked;
    options.validate = [&checked](const QString& text) -> std::optional<QString> {
        checked.push_back(text);
        if (text.contains(QLatin1Char('/')))
            return QStringLiteral("A name cannot contain \"/\".");
        return std::nullopt;
    };
    auto answer = ask(options);
    ASSERT_NE(field(), nullptr);
    QTest::keyClicks(field(), QStringLiteral("/"));
    EXPECT_EQ(shownError(), QStringLiteral("A name cannot contain \"/\"."));
    EXPECT_FALSE(ok()->isEnabled());
    // The message sits under the field.
    EXPECT_GT(error()->mapTo(overlay(), QPoint()).y(), field()->mapTo(overlay(), QPoint(0, field()->height())).y() - 1);
    QTest::keyClick(field(), Qt::Key_Return);
    EXPECT_FALSE(answer->done);
    field()->setText(QStringLiteral("  new notes  "));
    EXPECT_TRUE(ok()->isEnabled());
    EXPECT_EQ(shownError(), QString());
    EXPECT_EQ(checked.back(), QStringLiteral("new notes"));
    QTest::mouseClick(ok(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return answer->done; }));
    EXPECT_EQ(answer->value->value_or(QString()), QStringLiteral("new notes"));
}

TEST_F(AskTextTest, CancelTapOutsideAndEscapeGiveNothing)
{
    const std::function<void()> dismissals[] = {
        [this] { QTest::mouseClick(button(QStringLiteral("Cancel")), Qt::LeftButton); },
        [this] { clickBarrier(); },
        [this] { QTest::keyClick(field(), Qt::Key_Escape); },
    };
    int i = 0;
    for (const auto& dismiss : dismissals) {
        SCOPED_TRACE(i++);
        AskTextOptions options;
        options.initial = QStringLiteral("kept");
        auto answer = ask(options);
        ASSERT_NE(field(), nullptr);
        dismiss();
        ASSERT_TRUE(waitUntil([&] { return answer->done; }));
        EXPECT_FALSE(answer->value->has_value());
        EXPECT_EQ(navigator->routes().size(), 1u);
    }
}

TEST_F(AskTextTest, WithoutAPageStackGivesNothing)
{
    QWidget loose;
    EXPECT_FALSE(runSync(askText(&loose, QStringLiteral("OK"), QStringLiteral("Name"))).has_value());
}

} // namespace
} // namespace norvo::test
