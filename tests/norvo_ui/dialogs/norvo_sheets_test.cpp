#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "dialog_fixture.h"
#include "norvo_ui/dialogs/modal_route.h"
#include "norvo_ui/dialogs/norvo_menu_sheet.h"
#include "norvo_ui/dialogs/norvo_sheets.h"
#include "norvo_ui/theme/norvo_tint.h"

namespace norvo::test {
namespace {

class NorvoSheetsTest : public DialogFixture
{
protected:
    static QWidget* twoButtons()
    {
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        for (const char* name : {"First", "Second"}) {
            auto* b = new QPushButton(QString::fromLatin1(name), body);
            QObject::connect(b, &QPushButton::clicked, b,
                             [b] { closeNorvoRoute(b, b->text().toUpper()); });
            column->addWidget(b);
        }
        return body;
    }

    std::vector<NorvoMenuItem> items() const
    {
        const ColorScheme s = ThemeController::current().scheme;
        return {
            {QStringLiteral("content_copy"), s.primary, QStringLiteral("Copy"), std::nullopt, 1, false},
            {QStringLiteral("delete"), s.primary, QStringLiteral("Delete"), QStringLiteral("Moves it to the Trash"), 2, true},
        };
    }

    /** Pixels of `widget` whose colour is within a few steps of `colour`. */
    static int pixelsNear(QWidget* widget, const QColor& colour)
    {
        const QImage image = widget->grab().toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                        std::abs(c.blue() - colour.blue()) < 30)
                    ++count;
            }
        }
        return count;
    }
};

TEST_F(NorvoSheetsTest, SheetRestsOnTheBottomEdgeAndClosesWithItsContentsValue)
{
    auto result = start(norvoSheet(page, &NorvoSheetsTest::twoButtons));
    ASSERT_NE(waitForOverlay(), nullptr);
    EXPECT_EQ(navigator->top()->kind(), Route::Kind::sheet);
    const QRect panel = overlay()->panel()->geometry();
    EXPECT_EQ(panel.bottom(), navigator->rect().bottom());
    EXPECT_EQ(panel.center().x(), navigator->rect().center().x());
    EXPECT_LE(panel.width(), ModalOverlay::kSheetMaxWidth);
    EXPECT_EQ(overlay()->findChild<QWidget*>(QStringLiteral("norvoDragHandle")), nullptr);
    QTest::mouseClick(button(QStringLiteral("Second")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return result->done; }));
    EXPECT_EQ(result->value->toString(), QStringLiteral("SECOND"));
}

TEST_F(NorvoSheetsTest, TappingAboveEscapeAndNoPageStackGiveNothing)
{
    const std::function<void()> dismissals[] = {
        [this] { clickBarrier(); },
        [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); },
    };
    for (const auto& dismiss : dismissals) {
        auto result = start(norvoSheet(page, &NorvoSheetsTest::twoButtons, true));
        ASSERT_NE(waitForOverlay(), nullptr);
        EXPECT_NE(overlay()->findChild<QWidget*>(QStringLiteral("norvoDragHandle")), nullptr);
        dismiss();
        ASSERT_TRUE(waitUntil([&] { return result->done; }));
        EXPECT_FALSE(result->value->isValid());
    }
    QWidget loose;
    EXPECT_FALSE(runSync(norvoSheet(&loose, &NorvoSheetsTest::twoButtons)).isValid());
    EXPECT_FALSE(runSync(showNorvoMenuSheet(&loose, items(), QStringLiteral("x"))).isValid());
}

TEST_F(NorvoSheetsTest, SheetSlidesUpFromTheBottomWhenAnimationsAreOn)
{
    ModalOverlay::setAnimationsEnabled(true);
    auto result = start(norvoSheet(page, &NorvoSheetsTest::twoButtons));
    ASSERT_NE(waitForOverlay(), nullptr);
    const QRect rest = overlay()->panelRestingGeometry();
    EXPECT_GT(overlay()->panel()->y(), rest.y());
    EXPECT_TRUE(waitUntil([&] { return overlay()->panel()->geometry() == rest; }, std::chrono::seconds(2)));
    overlay()->dismiss();
    ASSERT_TRUE(waitUntil([&] { return result->done; }));
}

TEST_F(NorvoSheetsTest, MenuSheetTileGivesItsValueAndDangerTilesUseTheErrorColour)
{
    auto result = start(showNorvoMenuSheet(page, items(), QStringLiteral("holiday.mp4")));
    ASSERT_NE(waitForOverlay(), nullptr);
    EXPECT_NE(overlay()->findChild<QWidget*>(QStringLiteral("norvoDragHandle")), nullptr);
    auto* title = overlay()->findChild<QLabel*>(QStringLiteral("norvoMenuSheetTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("holiday.mp4"));
    QAbstractButton* copy = button(QStringLiteral("Copy"));
    QAbstractButton* erase = button(QStringLiteral("Delete"));
    ASSERT_TRUE(copy && erase);
    // The danger tile's circle and label are drawn in the error colour even
    // though its own colour is the primary one; the normal tile has none.
    const ColorScheme s = ThemeController::current().scheme;
    EXPECT_GT(pixelsNear(erase, s.error), 40);
    EXPECT_EQ(pixelsNear(copy, s.error), 0);
    EXPECT_GT(pixelsNear(copy, NorvoTint::inkOn(ThemeController::current(), s.primary)), 20);
    QTest::mouseClick(erase, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return result->done; }));
    EXPECT_EQ(result->value->toInt(), 2);
}

} // namespace
} // namespace norvo::test
