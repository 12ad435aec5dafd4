#pragma once

#include <QColor>
#include <QPointer>
#include <QRect>
#include <QWidget>

class QPropertyAnimation;
class QAbstractButton;

namespace norvo {

/**
 * @brief What a dialog, sheet or pop-up menu route shows over its navigator:
 * the barrier, and one panel placed, drawn and animated by the kind of modal.
 *
 * A press on the barrier, Escape and the mouse's back button close the route
 * with nothing; Enter presses the default button when one is set.
 */
class ModalOverlay : public QWidget
{
    Q_OBJECT
public:
    enum class Placement {
        centred, // dialogs: at most 460 wide, 24 from every edge
        bottom,  // modal bottom sheets: sliding up from the bottom edge
        anchored // pop-up menus: below an anchor rectangle
    };

    /** How long a sheet takes to slide in; 0 when animations are off. */
    static constexpr int kSlideMs = 220;
    static constexpr int kDialogMaxWidth = 460;
    static constexpr int kDialogMargin = 24;
    static constexpr int kSheetMaxWidth = 640;
    static constexpr int kMenuScreenPadding = 8;

    /** The overlay takes ownership of `panel`. */
    ModalOverlay(Placement placement, QWidget* panel, QWidget* parent = nullptr);
    ~ModalOverlay() override;

    Placement placement() const { return m_placement; }
    QWidget* panel() const { return m_panel; }

    /** The anchor of a pop-up menu, in the overlay's own coordinates. */
    void setAnchor(const QRect& anchor);
    /** The button Enter presses while the focus is not on another button. */
    void setDefaultButton(QAbstractButton* button);
    /** The widget that takes the focus when the overlay shows; the overlay itself by default. */
    void setInitialFocus(QWidget* widget);

    /** Closes the route with nothing. */
    void dismiss();

    /** Off for tests (also when NORVO_NO_ANIMATIONS is set): sheets appear in place at once. */
    static void setAnimationsEnabled(bool enabled);
    static bool animationsEnabled();

    /** The height a widget wants at `width`; a scroll area wants its content's height. */
    static int preferredHeight(const QWidget* widget, int width);

    /** Where the panel rests for the overlay's current size. */
    QRect panelRestingGeometry() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Tab and the arrow keys of a menu cycle inside the panel: the page
    // under the modal is out of reach while it shows.
    bool focusNextPrevChild(bool next) override;

private:
    void placePanel(bool animate);
    int panelHeightFor(int width) const;

    Placement m_placement;
    QPointer<QWidget> m_panel;
    QRect m_anchor;
    QPointer<QAbstractButton> m_default;
    QPointer<QWidget> m_initialFocus;
    QPointer<QPropertyAnimation> m_slide;
    bool m_shown = false;
};

} // namespace norvo
