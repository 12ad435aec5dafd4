/*
 * Runs the whole image editor in a real window and gives tests a way to act on it and look at it.
 * Setting up builds the theme, window and navigator; opening then pushes an editor as a page and
 * waits until it shows a picture or reports a failure. After that, tests click, drag and press
 * keys as a user would, and read back labels, rendered pixels or the results collected from the
 * editor's callbacks. Helpers that look inside the editor need it to have been opened first.
 */
#include "editor_fixture.h"

#include <QApplication>
#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QSlider>
#include <QTest>

#include "image_editor/ui/editor_bottom_bar.h"
#include "image_editor/ui/photo_canvas.h"
#include "norvo_ui/dialogs/modal_overlay.h"
#include "norvo_ui/navigation/navigator.h"
#include "norvo_ui/theme/icon_font.h"
#include "norvo_ui/theme/theme_controller.h"
#include "support/icon_font_file.h"
#include "support/run_sync.h"

namespace image_editor::test {

QColor topLeftColour()
{
    return QColor(200, 60, 50);
}
QColor topRightColour()
{
    return QColor(60, 170, 80);
}
QColor bottomLeftColour()
{
    return QColor(50, 90, 200);
}
QColor bottomRightColour()
{
    return QColor(220, 200, 70);
}

// The quarters meet at half the size rounded down, and the right and bottom ones take the odd
// pixel, so nothing is left unpainted.
QImage quarters(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    const int w = size.width() / 2;
    const int h = size.height() / 2;
    painter.fillRect(0, 0, w, h, topLeftColour());
    painter.fillRect(w, 0, size.width() - w, h, topRightColour());
    painter.fillRect(0, h, w, size.height() - h, bottomLeftColour());
    painter.fillRect(w, h, size.width() - w, size.height() - h, bottomRightColour());
    return image;
}

// The highest quality keeps the colours close to those painted, though JPEG is lossy and
// comparisons still need a tolerance.
QByteArray jpegOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(100);
    EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    return bytes;
}

// Stands in for the dialog that asks for text, answering at once without showing anything. Text
// and background are captured by value because the references passed in may be gone when the
// editor calls this. The captures live in the stored callable, so it must outlast the task it
// starts.
ImageEditorConfigs answeringText(const QString& text, const QColor& background)
{
    ImageEditorConfigs configs;
    configs.createTextLayer = [text,
                               background](QWidget*) -> QCoro::Task<std::optional<TextLayer>> {
        TextLayer layer;
        layer.text = text;
        layer.color = Qt::white;
        layer.background = background;
        layer.backgroundMode = TextBackgroundMode::backgroundAndColor;
        co_return layer;
    };
    return configs;
}

// The tolerance is inclusive and holds for each channel separately; alpha is not compared.
bool near(const QColor& a, const QColor& b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

EditorFixture::EditorFixture() = default;
EditorFixture::~EditorFixture() = default;

void EditorFixture::SetUp()
{
    // Switched off before any overlay exists, so dialogs don't leave a test waiting for an
    // animation.
    norvo::ModalOverlay::setAnimationsEnabled(false);
    // The font belongs to the whole process, so only the first test to get here loads it.
    if (!norvo::IconFont::isLoaded())
        norvo::IconFont::load(norvo::test::iconFontFile());
    m_theme = std::make_unique<norvo::ThemeController>(nullptr, nullptr);
    m_theme->apply(*qApp);
    m_window = std::make_unique<QWidget>();
    m_window->resize(1000, 700);
    m_navigator = new norvo::Navigator(m_window.get());
    // No layout manages the navigator, so it is given the window's full area by hand.
    m_navigator->setGeometry(m_window->rect());
}

void EditorFixture::TearDown()
{
    // The window goes first and takes its child navigator along, so those widgets are gone before
    // the theme is.
    m_window.reset();
    m_theme.reset();
}

// The callbacks only append to the fixture's lists, which tests inspect afterwards. They hold a
// pointer to the fixture, so the editor must not outlive it. A failed check here leaves only this
// function, not the test that called it.
void EditorFixture::open(const QByteArray& bytes, ImageEditorConfigs configs)
{
    ImageEditorCallbacks callbacks;
    callbacks.onImageEditingComplete = [this](QByteArray jpeg) { completed.append(jpeg); };
    callbacks.onCloseEditor = [this](EditorMode mode) { closes.append(mode); };
    callbacks.onLoadFailed = [this](QString message) { failures.append(message); };
    m_editor = new ImageEditor(bytes, std::move(configs), std::move(callbacks));
    m_navigator->pushPage([e = m_editor.data()]() -> QWidget* { return e; });
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    QApplication::setActiveWindow(m_window.get());
    // A load failure ends the wait too, so a test with a broken file can go on to check the
    // message instead of timing out.
    ASSERT_TRUE(norvo::test::waitUntil(
        [&] { return !failures.isEmpty() || (canvas() && !canvas()->preview().isNull()); }));
}

// Looked up afresh on each call, and null as long as there is no editor or it has no canvas.
PhotoCanvas* EditorFixture::canvas() const
{
    return m_editor ? m_editor->findChild<PhotoCanvas*>() : nullptr;
}

QAbstractButton* EditorFixture::button(const QString& text) const
{
    // While a dialog shows, the page under it is out of reach: only the dialog's buttons count.
    const QWidget* reachable = overlay() ? static_cast<const QWidget*>(overlay()) : m_window.get();
    // The first visible match wins, so a text that occurs twice gives whichever comes first in the
    // widget tree.
    for (auto* b : reachable->findChildren<QAbstractButton*>()) {
        if (b->text() == text && b->isVisible())
            return b;
    }
    return nullptr;
}

QStringList EditorFixture::bottomLabels() const
{
    auto* bar = m_editor->findChild<EditorBottomBar*>();
    QList<QAbstractButton*> buttons;
    for (auto* b : bar->findChildren<QAbstractButton*>()) {
        if (b->isVisible())
            buttons.append(b);
    }
    // The widget tree's order need not match the screen, so buttons are sorted by row and then
    // from left to right. Positions are mapped to the bar because the buttons may have different
    // parents. Buttons in one row must have the same top to count as such.
    std::sort(buttons.begin(), buttons.end(), [bar](QAbstractButton* a, QAbstractButton* b) {
        const QPoint pa = a->mapTo(bar, QPoint());
        const QPoint pb = b->mapTo(bar, QPoint());
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    QStringList labels;
    for (auto* b : buttons)
        labels.append(b->text());
    return labels;
}

void EditorFixture::click(const QString& text)
{
    QAbstractButton* found = button(text);
    ASSERT_NE(found, nullptr) << "no visible button " << text.toStdString();
    // Qt doesn't deliver clicks to a disabled button, so without this check the test would fail
    // later for no visible reason.
    ASSERT_TRUE(found->isEnabled()) << text.toStdString() << " is disabled";
    QTest::mouseClick(found, Qt::LeftButton, {}, found->rect().center());
}

QSlider* EditorFixture::slider(const QString& name) const
{
    return m_editor->findChild<QSlider*>(name);
}

QImage EditorFixture::stage() const
{
    return canvas()->grab().toImage();
}

// Takes a place as a fraction of the shown picture, which keeps tests independent of zoom and
// margins. With a display size of 800 × 600, (0.25, 0.5) becomes (200, 300) before the canvas maps
// it to its own coordinates.
QPoint EditorFixture::viewAt(QPointF fraction) const
{
    const QSizeF display = canvas()->displaySize();
    return canvas()
        ->displayToView(QPointF(display.width() * fraction.x(), display.height() * fraction.y()))
        .toPoint();
}

QColor EditorFixture::stageAt(QPointF fraction) const
{
    const QImage shot = stage();
    // On a high-density screen the grabbed image has more pixels than the widget has units. At a
    // scale of 2, the view point (100, 50) is read from pixel (200, 100).
    const QPointF scale(shot.width() / double(canvas()->width()),
                        shot.height() / double(canvas()->height()));
    const QPoint at = viewAt(fraction);
    return shot.pixelColor(int(at.x() * scale.x()), int(at.y() * scale.y()));
}

void EditorFixture::drag(QPoint from, QPoint to, int steps)
{
    PhotoCanvas* stage = canvas();
    QTest::mousePress(stage, Qt::LeftButton, {}, from);
    // Multiplying before dividing keeps rounding from adding up and makes the last move land
    // exactly on the target. A distance of 10 in 4 steps gives 3, 5, 8 and 10.
    for (int i = 1; i <= steps; ++i)
        QTest::mouseMove(stage, from + (to - from) * i / steps);
    QTest::mouseRelease(stage, Qt::LeftButton, {}, to);
}

// Focus moves to the canvas first, as an earlier click may have left it on a button.
void EditorFixture::key(int key, Qt::KeyboardModifiers modifiers)
{
    canvas()->setFocus();
    QTest::keyClick(canvas(), Qt::Key(key), modifiers);
}

// Null when the top route is an ordinary page or there is none, which is how the button lookup
// knows to search the whole window.
norvo::ModalOverlay* EditorFixture::overlay() const
{
    norvo::Route* top = m_navigator->top();
    return top && !top->isPage() ? qobject_cast<norvo::ModalOverlay*>(top->widget()) : nullptr;
}

void EditorFixture::setDark(bool dark)
{
    m_theme->setDarkForTesting(dark);
}

} // namespace image_editor::test
