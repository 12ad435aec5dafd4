#pragma once

#include <memory>
#include <optional>

#include <QAbstractButton>
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include "image_editor/image_editor.h"

class QSlider;

namespace norvo {
class Navigator;
class ModalOverlay;
class ThemeController;
} // namespace norvo

namespace image_editor {
class PhotoCanvas;
}

namespace image_editor::test {

/** The test photo: four flat quarters, so where a colour lands tells what moved. */
QImage quarters(QSize size = {800, 600});
QColor topLeftColour();
QColor topRightColour();
QColor bottomLeftColour();
QColor bottomRightColour();
/** A configuration whose new-text hook answers at once with `text` on a box of `background`. */
ImageEditorConfigs answeringText(const QString& text, const QColor& background = Qt::black);
/** `image` as JPEG bytes, at the best quality so flat colours stay flat. */
QByteArray jpegOf(const QImage& image);

/**
 * @brief A shown window with the app's page stack holding one ImageEditor,
 * themed like the app, and a record of every callback the editor made.
 */
class EditorFixture : public testing::Test
{
public:
    // The table-driven tests drive the fixture from their cases' lambdas.
    EditorFixture();
    ~EditorFixture() override;

    void SetUp() override;
    void TearDown() override;

    /** Opens the editor on `bytes` and waits until it shows the photo (or failed). */
    void open(const QByteArray& bytes, ImageEditorConfigs configs = {});
    void openQuarters(ImageEditorConfigs configs = {})
    {
        open(jpegOf(quarters()), std::move(configs));
    }

    ImageEditor* editor() const { return m_editor; }
    PhotoCanvas* canvas() const;
    /** The visible button whose text is `text`: in the dialog over the editor when one shows, else
     * in the editor. */
    QAbstractButton* button(const QString& text) const;
    /** The buttons of the bar under the stage, left to right. */
    QStringList bottomLabels() const;
    void click(const QString& text);
    QSlider* slider(const QString& name) const;

    /** The stage as the user sees it. */
    QImage stage() const;
    /** The colour the stage shows at a point of the displayed picture, in fractions of it. */
    QColor stageAt(QPointF fraction) const;
    /** A view point of the stage at a fraction of the displayed picture. */
    QPoint viewAt(QPointF fraction) const;

    /** Presses at `from`, moves in steps to `to` and lets go, on the stage. */
    void drag(QPoint from, QPoint to, int steps = 8);
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    norvo::ModalOverlay* overlay() const;
    void setDark(bool dark);
    QWidget* window() const { return m_window.get(); }

    QList<QByteArray> completed;
    QList<EditorMode> closes;
    QList<QString> failures;

private:
    std::unique_ptr<norvo::ThemeController> m_theme;
    std::unique_ptr<QWidget> m_window;
    norvo::Navigator* m_navigator = nullptr;
    QPointer<ImageEditor> m_editor;
};

/** Whether two colours are within `tolerance` on every channel. */
bool near(const QColor& a, const QColor& b, int tolerance = 12);

} // namespace image_editor::test
