/*
 * Runs every style check in both brightnesses on real widgets. The fixture applies a theme to the
 * application and offers a window with a layout; a test adds widgets, sets the properties that
 * choose their looks, calls shot() and then reads sizes, fonts and single pixels. Expected colours
 * come from the scheme in use, so one set of checks fits both themes, and translucent ones are
 * first blended over what lies behind them. A few checks ask the style directly instead of showing
 * a window.
 */
#include <memory>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleHintReturnMask>
#include <QStyleOption>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "norvo_ui/theme/theme_controller.h"
#include "norvo_ui/theme/theme_style.h"
#include "pixels.h"

namespace norvo {
namespace {

using test::near;
using test::over;

// Works on a copy and replaces the alpha, whatever it was before.
QColor withOpacity(QColor c, qreal opacity)
{
    c.setAlphaF(static_cast<float>(opacity));
    return c;
}

/** @brief Reaches the style option QLineEdit paints with. */
struct FieldProbe : QLineEdit
{
    using QLineEdit::QLineEdit;
    using QLineEdit::initStyleOption;
};

class ThemeStyleTest : public testing::TestWithParam<Brightness>
{
protected:
    void SetUp() override
    {
        // Built without a desktop source, so the test parameter decides the brightness. The theme
        // is applied before the window exists, so the shots hold no cross-fade.
        controller = std::make_unique<ThemeController>(nullptr, nullptr);
        controller->setBrightness(GetParam());
        controller->apply(*qApp);
        window = std::make_unique<QWidget>();
        window->resize(360, 400);
        layout = new QVBoxLayout(window.get());
        // In the 360-wide window these margins leave 360 - 2 * 20 = 320 for a full-width widget,
        // the number the button test expects.
        layout->setContentsMargins(20, 20, 20, 20);
    }

    const ColorScheme& scheme() const { return controller->theme().scheme; }

    // Showing the window and running events polishes and lays out the widgets, so sizes and fonts
    // are read only after this call, and properties are set before it.
    QImage shot()
    {
        window->show();
        QApplication::processEvents();
        return window->grab().toImage();
    }

    /** A pixel of `widget` in its own coordinates, from a shot of the window. */
    static QColor pixel(const QImage& image, const QWidget* widget, QPoint at)
    {
        // Uses widget coordinates as image coordinates, which holds at a device pixel ratio of 1.
        const QPoint p = widget->mapTo(widget->window(), at);
        return image.pixelColor(p);
    }

    // Members are destroyed in reverse order, so the window goes before the controller that themes
    // it.
    std::unique_ptr<ThemeController> controller;
    std::unique_ptr<QWidget> window;
    // Owned by the window, as are the widgets added to it; tests therefore never delete them.
    QVBoxLayout* layout = nullptr;
};

TEST_P(ThemeStyleTest, PaletteCarriesTheSchemeRoles)
{
    const QPalette p = QApplication::palette();
    EXPECT_EQ(p.color(QPalette::Window), scheme().surface);
    EXPECT_EQ(p.color(QPalette::WindowText), scheme().onSurface);
    EXPECT_EQ(p.color(QPalette::Base), scheme().surfaceContainerLow);
    EXPECT_EQ(p.color(QPalette::Highlight), scheme().primary);
    EXPECT_EQ(p.color(QPalette::HighlightedText), scheme().onPrimary);
    EXPECT_EQ(p.color(QPalette::ToolTipBase), scheme().inverseSurface);
    // Only the colour is compared here, since rgb() drops the alpha.
    EXPECT_EQ(p.color(QPalette::PlaceholderText).rgb(), scheme().onSurfaceVariant.rgb());
    // Disabled text keeps 38 percent: 0.38 * 255 = 96.9, so 97.
    EXPECT_EQ(p.color(QPalette::Disabled, QPalette::Text).alpha(), qRound(0.38 * 255));
    // family() gives the requested name, not the font found, so this passes on a machine without
    // Roboto.
    EXPECT_EQ(QApplication::font().family(), QStringLiteral("Roboto"));
    EXPECT_EQ(QApplication::font().pixelSize(), 14);
}

TEST_P(ThemeStyleTest, StyleSheetHasEveryTokenFilled)
{
    const QString sheet = ThemeStyle::styleSheetOf(controller->theme());
    // An @ marks a token in the template, so one left over means a name that was not replaced. The
    // finished sheet can hold no @ for another purpose.
    EXPECT_FALSE(sheet.contains(QLatin1Char('@'))) << sheet.toStdString();
    EXPECT_EQ(qApp->styleSheet(), sheet);
    const QColor p = scheme().primary;
    EXPECT_TRUE(sheet.contains(
        QStringLiteral("rgba(%1, %2, %3, 255)").arg(p.red()).arg(p.green()).arg(p.blue())));
}

TEST_P(ThemeStyleTest, ButtonsOptIntoStadiumLooks)
{
    struct Case
    {
        const char* look;
        int height;
        QColor fill;      // just inside the left end, on the middle line
        QColor topMiddle; // on the outline, or the fill when there is none
        int weight;
    };
    const ColorScheme& s = scheme();
    // Looks without a fill of their own show the page's surface; the text look has no outline
    // either, so its top edge is surface too.
    const Case cases[] = {
        {"filled", 52, s.primary, s.primary, 600},
        {"outlined", 52, s.surface, s.outlineVariant, 500},
        {"text", 40, s.surface, s.surface, 500},
    };
    std::vector<QPushButton*> buttons;
    for (const Case& c : cases) {
        auto* button = new QPushButton(QStringLiteral("Go"));
        button->setProperty("norvoButton", QString::fromLatin1(c.look));
        layout->addWidget(button);
        buttons.push_back(button);
    }
    // Takes up the spare height, so that the buttons keep their own.
    layout->addStretch();
    const QImage image = shot();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        QPushButton* b = buttons[i];
        SCOPED_TRACE(c.look);
        EXPECT_EQ(b->height(), c.height);
        EXPECT_EQ(b->font().weight(), c.weight);
        // On the middle line the rounded end reaches furthest left, so 6 pixels in is already past
        // the outline but still before the text.
        const int mid = b->height() / 2;
        EXPECT_TRUE(near(pixel(image, b, {6, mid}), c.fill, 3))
            << test::describe(pixel(image, b, {6, mid})).toStdString();
        // A quarter of the width is clear of the curve: a 52-high button has ends of radius 26,
        // and a 320-wide one is sampled at 80.
        EXPECT_TRUE(near(pixel(image, b, {b->width() / 4, 0}), c.topMiddle, 3))
            << test::describe(pixel(image, b, {b->width() / 4, 0})).toStdString();
        // Stadium ends: the corner shows the page behind.
        EXPECT_TRUE(near(pixel(image, b, {1, 1}), s.surface, 3));
    }
    // Filled and outlined buttons take the full width.
    EXPECT_EQ(buttons[0]->width(), 320);
    EXPECT_EQ(buttons[1]->width(), 320);
}

TEST_P(ThemeStyleTest, FieldOutlineFollowsState)
{
    QLineEdit edit;
    edit.resize(200, 48);
    // The field is never shown, so it has to be polished by hand to get its style.
    edit.ensurePolished();
    const ColorScheme& s = scheme();
    struct Case
    {
        bool disabled, error, focused;
        QColor outline;
        bool thick;
    };
    // Error beats focus for the colour, while focus alone decides the thickness. Disabled
    // overrides both: the last case has error and focus set and still expects a thin,
    // half-transparent normal outline.
    const Case cases[] = {
        {false, false, false, s.outlineVariant, false},
        {false, false, true, s.primary, true},
        {false, true, false, s.error, false},
        {false, true, true, s.error, true},
        {true, true, true, withOpacity(s.outlineVariant, 0.5), false},
    };
    const QColor fill = s.surfaceContainerLow;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "disabled " << c.disabled << " error " << c.error
                                        << " focused " << c.focused);
        ThemeStyle::setFieldError(&edit, c.error);
        QStyleOptionFrame option;
        // Fills the option from the widget first; the rectangle and state are then replaced, so
        // focus and disabling are simulated without a real focused window. The error flag is not
        // part of the option and comes from the widget itself.
        option.initFrom(&edit);
        option.rect = QRect(0, 0, 200, 48);
        option.state = c.disabled ? QStyle::State_None : QStyle::State_Enabled;
        if (c.focused)
            option.state |= QStyle::State_HasFocus;
        QImage image(200, 48, QImage::Format_ARGB32);
        // A known backdrop, for the corners and for blending the translucent outline.
        image.fill(s.surface);
        QPainter painter(&image);
        edit.style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, &edit);
        painter.end();
        const QColor top = image.pixelColor(100, 0);
        // For an opaque outline the blend is the outline itself; only the disabled one mixes with
        // the surface.
        const QColor expected = over(c.outline, s.surface);
        EXPECT_TRUE(near(top, expected, 3)) << test::describe(top).toStdString();
        // A 1.6-wide stroke reaches into the second row; a 1-wide one does not.
        const QColor second = image.pixelColor(100, 1);
        // Of a stroke 1.6 wide that starts at the edge, 0.6 falls in this row and tints it visibly
        // away from the fill.
        if (c.thick)
            EXPECT_FALSE(near(second, fill, 8)) << test::describe(second).toStdString();
        else if (!c.disabled)
            EXPECT_TRUE(near(second, fill, 2)) << test::describe(second).toStdString();
        // Rounded corners of radius 16.
        EXPECT_TRUE(near(image.pixelColor(1, 1), s.surface, 2));
    }
}

TEST_P(ThemeStyleTest, FieldPlacesTextInsideThePaddingAndSearchBarIsAFixedPill)
{
    // The probe makes the protected initStyleOption callable, so the test can ask for the same
    // contents rectangle the field paints with.
    auto* field = new FieldProbe(QStringLiteral("text"));
    auto* search = new QLineEdit;
    search->setProperty("norvoField", QStringLiteral("search"));
    search->setPlaceholderText(QStringLiteral("Search"));
    layout->addWidget(field);
    layout->addWidget(search);
    layout->addStretch();
    const QImage image = shot();
    EXPECT_EQ(search->height(), 44);
    // The text starts 16 in from the outline (QLineEdit adds 2 of its own)
    // and sits 12 from the top and bottom.
    QStyleOptionFrame option;
    field->initStyleOption(&option);
    const QRect contents =
        field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field);
    EXPECT_EQ(contents.left() + field->textMargins().left() + 2, 16);
    const int textHeight = std::max(field->fontMetrics().height(), 14);
    // Twice 12 is 24, so a font 16 high gives 40. The floor of 14 follows QLineEdit, which counts
    // a text line as at least that high.
    EXPECT_EQ(field->sizeHint().height(), textHeight + 24);
    // The middle of the top edge lies on the outline, while (2, 2) below is outside the pill's
    // curve and shows the page.
    EXPECT_TRUE(near(pixel(image, search, {search->width() / 2, 0}), scheme().outlineVariant, 3));
    EXPECT_TRUE(near(pixel(image, search, {2, 2}), scheme().surface, 3));
    EXPECT_TRUE(
        near(pixel(image, field, {6, field->height() / 2}), scheme().surfaceContainerLow, 3));
}

TEST_P(ThemeStyleTest, CheckBoxIsARoundedSquare)
{
    auto* box = new QCheckBox(QStringLiteral("Show hidden files"));
    box->setChecked(true);
    layout->addWidget(box);
    layout->addStretch();
    const QImage image = shot();
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect indicator =
        box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    // Fatal, because the sample points below rely on this size: 9 is the middle of 18.
    ASSERT_EQ(indicator.size(), QSize(18, 18));
    const QPoint corner = indicator.topLeft();
    EXPECT_TRUE(near(pixel(image, box, corner), scheme().surface, 3));
    // The middles of the left and top edges, one pixel in, are filled and lie away from the check
    // mark.
    EXPECT_TRUE(near(pixel(image, box, corner + QPoint(1, 9)), scheme().primary, 3));
    EXPECT_TRUE(near(pixel(image, box, corner + QPoint(9, 1)), scheme().primary, 3));
}

TEST_P(ThemeStyleTest, TextStylesAndSurfacesByProperty)
{
    auto* title = new QLabel(QStringLiteral("Files"));
    title->setProperty("norvoText", QStringLiteral("appBarTitle"));
    auto* small = new QLabel(QStringLiteral("12 items"));
    small->setProperty("norvoText", QStringLiteral("bodySmall"));
    auto* tip = new QLabel(QStringLiteral("Back"));
    tip->setProperty("norvoSurface", QStringLiteral("tooltip"));
    for (QWidget* w :
         {static_cast<QWidget*>(title), static_cast<QWidget*>(small), static_cast<QWidget*>(tip)})
        layout->addWidget(w, 0, Qt::AlignLeft);
    layout->addStretch();
    const QImage image = shot();
    EXPECT_EQ(title->font().pixelSize(), 22);
    EXPECT_EQ(title->font().weight(), 600);
    EXPECT_EQ(title->palette().color(QPalette::WindowText), scheme().onSurface);
    EXPECT_EQ(small->font().pixelSize(), 12);
    EXPECT_EQ(tip->font().pixelSize(), 16);
    EXPECT_EQ(tip->font().weight(), 700);
    // Four pixels in on the middle line is inside the padding, left of the text.
    EXPECT_TRUE(near(pixel(image, tip, {4, tip->height() / 2}), scheme().inverseSurface, 3));
    EXPECT_TRUE(near(pixel(image, tip, {0, 0}), scheme().surface, 3));
    // At least 8 of padding above and below the text.
    EXPECT_GE(tip->height(), tip->fontMetrics().height() + 16);
}

TEST_P(ThemeStyleTest, ScrollbarsAreThinWithATrackAndThumb)
{
    auto* area = new QScrollArea;
    auto* content = new QWidget;
    // Ten times the area's height, which forces the vertical bar to appear.
    content->setMinimumSize(200, 2000);
    area->setWidget(content);
    area->setFixedHeight(200);
    layout->addWidget(area);
    const QImage image = shot();
    QScrollBar* bar = area->verticalScrollBar();
    // Without a visible bar the pixels read below would belong to something else.
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->width(), 4);
    const QColor behind = QApplication::palette().color(QPalette::Window);
    // Thumb at the top (2 in from the end), track near the bottom.
    const QColor thumb = pixel(image, bar, {1, 6});
    // The content is unscrolled and about ten times as tall as the view, so the thumb covers only
    // the first part and this point shows bare track.
    const QColor track = pixel(image, bar, {1, bar->height() - 6});
    // The thumb is blended over this result, not over the window: on-surface then makes up 1 -
    // 0.55 * 0.94, about 0.48, of its colour.
    const QColor trackColour = over(withOpacity(scheme().onSurface, 0.06), behind);
    // The thumb is drawn over the track.
    EXPECT_TRUE(near(thumb, over(withOpacity(scheme().onSurface, 0.45), trackColour), 3))
        << test::describe(thumb).toStdString();
    EXPECT_TRUE(near(track, trackColour, 3)) << test::describe(track).toStdString();
}

TEST_P(ThemeStyleTest, PopupsAreRoundedAndTooltipsWaitBriefly)
{
    QStyle* style = QApplication::style();
    // In milliseconds.
    EXPECT_EQ(style->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 300);
    for (const auto hint : {QStyle::SH_ToolTip_Mask, QStyle::SH_Menu_Mask}) {
        QStyleOption option;
        option.rect = QRect(0, 0, 200, 80);
        QStyleHintReturnMask mask;
        // The style has to return true and fill the mask. In the 200 by 80 rectangle the corner
        // point is cut away, while the middle of the top edge and a point 16 in from the left
        // stay.
        ASSERT_TRUE(style->styleHint(hint, &option, nullptr, &mask));
        EXPECT_FALSE(mask.region.contains(QPoint(1, 1)));
        EXPECT_TRUE(mask.region.contains(QPoint(100, 1)));
        EXPECT_TRUE(mask.region.contains(QPoint(16, 40)));
    }
}

INSTANTIATE_TEST_SUITE_P(Brightnesses, ThemeStyleTest,
                         testing::Values(Brightness::light, Brightness::dark),
                         [](const testing::TestParamInfo<Brightness>& info) {
                             // Becomes the suffix of each test's name, where GoogleTest allows
                             // only letters, digits and underscores.
                             return info.param == Brightness::light ? "Light" : "Dark";
                         });

} // namespace
} // namespace norvo
