#pragma once

#include <functional>
#include <map>
#include <optional>

#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>

class QAbstractSlider;
class QTouchEvent;
class QWidget;

namespace norvo {

class LoupeLayer;

/**
 * @brief The touch controls' shared registries: touches another control has
 * taken over, and the functions told about every scroll update.
 */
class NorvoThumbLoupe
{
public:
    using ScrollWatcher = std::function<void(double amount, double screenHeight)>;

    /** Pointer ids another control has taken over; the hold loupe leaves them alone. */
    static QSet<int>& claimed();

    /** Adds a watcher and returns the key that removes it. */
    static int addScrollWatcher(ScrollWatcher watcher);
    static void removeScrollWatcher(int key);
    static void tellScrollWatchers(double amount, double screenHeight);

private:
    static std::map<int, ScrollWatcher>& watchers();
};

/** @brief Where the lenses and the hint pill go, as pure functions of the window and the finger. */
struct LoupeLayout
{
    static constexpr int kLensSize = 230;
    static constexpr qreal kMagnification = 1.5;
    static constexpr int kGap = 70;
    static constexpr QRgb kRing = 0xFFF2EAF2;
    static constexpr int kPillHeight = 32;
    static constexpr int kPillBottomRoom = 10;

    // Clamped inside the window when it is wide enough; centred over it when not.
    static qreal lensLeft(qreal windowWidth, qreal x);
    static qreal upperTop(qreal y) { return y - kGap - kLensSize; }
    static qreal lowerTop(qreal y) { return y + kGap; }
    // Inside the lower part of the upper lens, or of the lower one when the upper starts above the
    // window.
    static qreal pillTop(qreal y);
};

/**
 * @brief Two magnifying lenses beside a finger that rests on a touch screen,
 * with a hint over the focused text field of what releasing will offer.
 *
 * It only watches: every touch reaches the app as if it were not there. The
 * states are idle, holding (a finger is tracked and the hold timer runs) and
 * lens (the lenses show where the finger is).
 */
class NorvoHoldLoupe : public QObject
{
    Q_OBJECT
public:
    static constexpr int kHintAgainMs = 150;
    static constexpr int kToolbarAfterMs = 200;
    static constexpr qreal kMoveTolerance = 18;

    static inline const QString kCopyPaste = QStringLiteral("Release to copy/paste");
    static inline const QString kCopy = QStringLiteral("Release to copy");
    static inline const QString kPaste = QStringLiteral("Release to paste");

    /** Watches the touches of `app`'s window; the lens layer is laid over `app`. */
    NorvoHoldLoupe(QWidget* app, int holdMs = 500);
    ~NorvoHoldLoupe() override;

    int holdMs() const { return m_holdMs; }
    std::optional<int> trackedPointer() const { return m_tracked; }
    std::optional<QPointF> lensPosition() const { return m_lens; }
    std::optional<QString> hint() const { return m_hint; }
    double scrolled() const { return m_scrolled; }
    QWidget* layer() const;

    // What the pill says for a field in this state; nothing when releasing offers nothing.
    static std::optional<QString> hintFor(bool hasSelection, bool canPaste, bool hasCursor);

Q_SIGNALS:
    // The lens position or the hint changed.
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void touched(const QTouchEvent& event);
    void down(int id, QPointF at);
    void move(int id, QPointF at);
    void up(int id, bool cancelled);
    void held();
    void stop();
    void onScroll(double amount);
    void readClipboard();
    void sayHint();
    void showToolbar();
    void watchScrolling(QWidget* root);
    void watchSlider(QAbstractSlider* slider);
    void snapshot();
    QWidget* focusedField() const;
    bool isOurWindow(QObject* watched) const;

    QPointer<QWidget> m_app;
    LoupeLayer* m_layer;
    int m_holdMs;

    std::optional<int> m_tracked;
    std::optional<QPointF> m_start;
    QTimer m_hold;
    QTimer m_hintAgain;
    std::optional<QPointF> m_lens;
    std::optional<QString> m_hint;
    double m_scrolled = 0;
    bool m_clipboardHasText = false;
    // A newer lens makes the clipboard answer for an older one stale.
    int m_lensPass = 0;
    QHash<QAbstractSlider*, int> m_sliderValues;
};

} // namespace norvo
