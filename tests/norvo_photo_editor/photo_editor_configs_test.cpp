/*
 * Checks the two photo editor configurations in two ways. Their fixed values are compared
 * directly, and their hooks are called as an editor would call them: the highlighter's path
 * builder with points and a paint, the text hooks with a page on which the real sheet opens. For
 * the sheet, PhotoEditorTextTest starts the hook, waits for the overlay, reads or changes its
 * parts by object name and then presses a button, which finishes the pending answer with a
 * TextLayer or with nothing.
 */
#include <QAbstractButton>
#include <QLabel>
#include <QSlider>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include "norvo_photo_editor/ui/photo_editor_configs.h"
#include "norvo_ui/dialogs/dialog_fixture.h"

namespace norvo::test {
namespace {

using image_editor::ChromaSampling;
using image_editor::ImageEditorConfigs;
using image_editor::PaintMode;
using image_editor::SubEditor;
using image_editor::TextBackgroundMode;
using image_editor::TextLayer;

// These are the values of the sheet's swatches called Yellow and Red; the tests below count on
// finding those swatches checked.
const QColor kYellow = QColor::fromRgb(0xFFFDD835);
const QColor kRed = QColor::fromRgb(0xFFE53935);

TEST(PhotoEditorConfigs, TheCameraSetUpAddsTuneAndFilterToTheBase)
{
    const struct
    {
        const char* name;
        // A reference is enough, since both functions hand out one lasting object, as the address
        // checks at the end of the test show.
        const ImageEditorConfigs& configs;
        QList<SubEditor> editors;
    } cases[] = {
        {"base", photoEditorConfigs(), {SubEditor::text, SubEditor::cropRotate, SubEditor::paint}},
        {"camera", cameraPhotoEditorConfigs(),
         {SubEditor::text, SubEditor::cropRotate, SubEditor::paint, SubEditor::tune, SubEditor::filter}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ImageEditorConfigs& configs = c.configs;
        EXPECT_EQ(configs.mainEditors, c.editors);

        // The tools are the same in both configurations and their order is part of the check. The
        // size is asserted first because the loop indexes the list.
        ASSERT_EQ(configs.paintTools.size(), 4);
        const QList<std::pair<PaintMode, QString>> tools{
            {PaintMode::freeStyle, QStringLiteral("Pen")},
            {PaintMode::freeStyleArrowStart, QStringLiteral("Highlighter")},
            {PaintMode::eraser, QStringLiteral("Eraser")},
            {PaintMode::moveAndZoom, QStringLiteral("Move and zoom")},
        };
        for (int i = 0; i < tools.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(configs.paintTools[i].mode, tools[i].first);
            EXPECT_EQ(configs.paintTools[i].label, tools[i].second);
            // Only the highlighter draws its own way; the pen stays the
            // editor's own opaque freehand line.
            EXPECT_EQ(bool(configs.paintTools[i].pathBuilder), i == 1);
        }
        EXPECT_EQ(configs.initialPaintTool, 0);
        EXPECT_TRUE(configs.createTextLayer);
        EXPECT_TRUE(configs.editTextLayer);
        EXPECT_EQ(configs.undoLimit, 1000);
        EXPECT_EQ(configs.output.jpegQuality, 90);
        EXPECT_EQ(configs.output.chroma, ChromaSampling::s444);
        EXPECT_EQ(configs.output.background, QColor(Qt::white));
        EXPECT_EQ(configs.output.maxSize, QSize(2000, 2000));
    }
    // Made once.
    EXPECT_EQ(&photoEditorConfigs(), &photoEditorConfigs());
    EXPECT_EQ(&cameraPhotoEditorConfigs(), &cameraPhotoEditorConfigs());
}

TEST(PhotoEditorConfigs, TheHighlighterToolBuildsWithTheHighlighterPaint)
{
    const auto& tool = cameraPhotoEditorConfigs().paintTools[1];
    image_editor::PaintStyle paint{kYellow, 8, Qt::RoundCap, Qt::RoundJoin, false};
    // The second point list starts after the lift: (2, 2) at scale 2 makes element 2 a move to (4,
    // 4). The paint is passed on to the builder, which changes it for the caller.
    auto builder = tool.pathBuilder(
        {QPointF(1, 1), QPointF(1, 2), std::nullopt, QPointF(2, 2), QPointF(3, 3)}, 2, paint);
    ASSERT_NE(builder, nullptr);
    const QPainterPath path = builder->build();
    ASSERT_EQ(path.elementCount(), 4);
    EXPECT_TRUE(path.elementAt(2).isMoveTo());
    EXPECT_EQ(path.elementAt(2).x, 4);
    EXPECT_NEAR(paint.color.alphaF(), 0.4, 0.005);
    EXPECT_EQ(paint.cap, Qt::FlatCap);
}

/** @brief The text hooks of the configuration answered through the real sheet. */
class PhotoEditorTextTest : public DialogFixture
{
public:
    // Returns while the sheet is still open, with the answer pending. The test looks at the sheet
    // first and then ends it with press().
    std::shared_ptr<Started<std::optional<TextLayer>>> edit(TextLayer layer)
    {
        auto answer = start(cameraPhotoEditorConfigs().editTextLayer(page, std::move(layer)));
        EXPECT_NE(waitForOverlay(), nullptr);
        return answer;
    }

    std::optional<TextLayer> press(std::shared_ptr<Started<std::optional<TextLayer>>>& answer,
                                   const QString& label)
    {
        QAbstractButton* b = button(label);
        EXPECT_NE(b, nullptr) << label.toStdString();
        // A missing button gives the same empty result as Cancel, so it is the failed expectation
        // above that tells the two apart.
        if (!b)
            return std::nullopt;
        QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_TRUE(waitUntil([&] { return answer->done; }));
        // The value is an optional within an optional: the outer one is empty until the hook has
        // answered, the inner one when the answer is "no layer". Both come out as nullopt, which
        // is why done is waited for first.
        return answer->value.value_or(std::nullopt);
    }

    template<typename T>
    T* part(const char* name) const
    {
        return overlay()->findChild<T*>(QString::fromLatin1(name));
    }

    QString checkedSwatch() const
    {
        // Names of all checked swatches are joined, so comparing with "Yellow" also shows that no
        // second one is checked; two would give a text with a comma.
        QStringList names;
        for (auto* s : overlay()->findChildren<QAbstractButton*>(QStringLiteral("textEntrySwatch")))
            if (s->isChecked())
                names << s->accessibleName();
        return names.join(QLatin1Char(','));
    }

    // The values differ from those of a new text, which is white, without a box and of scale 1, so
    // a sheet that ignored the layer would be noticed.
    static TextLayer boxedYellow()
    {
        TextLayer layer;
        layer.text = QStringLiteral("Sale");
        layer.color = Qt::black;
        layer.background = kYellow;
        layer.backgroundMode = TextBackgroundMode::backgroundAndColor;
        layer.fontScale = 2;
        layer.center = QPointF(0.25, 0.75);
        return layer;
    }
};

TEST_F(PhotoEditorTextTest, ABoxedTextOpensAsChangingWithItsColourBoxAndSize)
{
    auto answer = edit(boxedYellow());
    EXPECT_EQ(part<QLabel>("textEntryTitle")->text(), QStringLiteral("Change the text"));
    EXPECT_EQ(part<QTextEdit>("textEntryField")->toPlainText(), QStringLiteral("Sale"));
    // For a boxed text the chosen colour is that of the box, not of the letters, so Yellow is
    // checked although the layer's colour is black.
    EXPECT_EQ(checkedSwatch(), QStringLiteral("Yellow"));
    EXPECT_TRUE(part<QAbstractButton>("textEntryBoxed")->isChecked());
    // The slider counts in percent: a scale of 2 stands at 200, and OK turns it back into 2.
    EXPECT_EQ(part<QSlider>("textEntrySize")->value(), 200);

    const std::optional<TextLayer> layer = press(answer, QStringLiteral("OK"));
    ASSERT_TRUE(layer.has_value());
    EXPECT_EQ(layer->text, QStringLiteral("Sale"));
    // Black letters on the yellow box.
    EXPECT_EQ(layer->color, QColor(Qt::black));
    EXPECT_EQ(layer->background, kYellow);
    EXPECT_EQ(layer->backgroundMode, TextBackgroundMode::backgroundAndColor);
    EXPECT_EQ(layer->align, Qt::AlignHCenter);
    EXPECT_DOUBLE_EQ(layer->fontScale, 2);
}

TEST_F(PhotoEditorTextTest, ABoxThatCannotBeSeenCountsAsNoBox)
{
    TextLayer layer;
    layer.text = QStringLiteral("Hello");
    layer.color = kRed;
    // The mode asks for a box, but its colour has an alpha of 0. The sheet goes by what can be
    // seen, so it takes the letters' red as the chosen colour, and OK gives back a layer whose
    // mode is onlyColor.
    layer.background = Qt::transparent;
    layer.backgroundMode = TextBackgroundMode::backgroundAndColor;
    auto answer = edit(layer);
    EXPECT_EQ(checkedSwatch(), QStringLiteral("Red"));
    EXPECT_FALSE(part<QAbstractButton>("textEntryBoxed")->isChecked());
    const std::optional<TextLayer> changed = press(answer, QStringLiteral("OK"));
    ASSERT_TRUE(changed.has_value());
    EXPECT_EQ(changed->color, kRed);
    EXPECT_EQ(changed->background.alpha(), 0);
    EXPECT_EQ(changed->backgroundMode, TextBackgroundMode::onlyColor);
}

TEST_F(PhotoEditorTextTest, RemoveGivesALayerWithoutTextAndCancelGivesNone)
{
    auto answer = edit(boxedYellow());
    const std::optional<TextLayer> removed = press(answer, QStringLiteral("Remove"));
    // A layer with an empty text and no layer at all are different answers: the first means the
    // text is to go, the second that nothing changes.
    ASSERT_TRUE(removed.has_value());
    EXPECT_TRUE(removed->text.isEmpty());
    // Remove leaves the colour and drops the box and the size.
    EXPECT_EQ(removed->color, kYellow);
    EXPECT_EQ(removed->backgroundMode, TextBackgroundMode::onlyColor);
    EXPECT_DOUBLE_EQ(removed->fontScale, 1);

    // A second sheet with its own answer. The typed words are lost with Cancel, which gives no
    // layer, not even the one that was handed in.
    answer = edit(boxedYellow());
    QTest::keyClicks(part<QTextEdit>("textEntryField"), QStringLiteral(" now"));
    EXPECT_EQ(press(answer, QStringLiteral("Cancel")), std::nullopt);
}

TEST_F(PhotoEditorTextTest, ANewTextIsAskedFreshAndAnEmptyOneAddsNothing)
{
    // Three spaces count as empty, so OK then gives no layer. The space inside "Hi there" is kept.
    const struct
    {
        const char* typed;
        bool added;
    } cases[] = {{"Hi there", true}, {"   ", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        auto answer = start(cameraPhotoEditorConfigs().createTextLayer(page));
        ASSERT_NE(waitForOverlay(), nullptr);
        EXPECT_EQ(part<QLabel>("textEntryTitle")->text(), QStringLiteral("Add text"));
        QTest::keyClicks(part<QTextEdit>("textEntryField"), QString::fromLatin1(c.typed));
        const std::optional<TextLayer> layer = press(answer, QStringLiteral("OK"));
        // Asserted before the layer is read. The case that adds nothing has no layer to look at
        // and ends its pass here.
        ASSERT_EQ(layer.has_value(), c.added);
        if (!layer)
            continue;
        EXPECT_EQ(layer->text, QStringLiteral("Hi there"));
        EXPECT_EQ(layer->color, QColor(Qt::white));
        EXPECT_EQ(layer->background.alpha(), 0);
        EXPECT_EQ(layer->backgroundMode, TextBackgroundMode::onlyColor);
        EXPECT_DOUBLE_EQ(layer->fontScale, 1);
    }
}

} // namespace
} // namespace norvo::test
