#pragma once

#include <optional>
#include <vector>

#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include "norvo_ui/hints/hint.h"
#include "norvo_ui/hints/hints_layout.h"

class QGraphicsOpacityEffect;
class QPropertyAnimation;

namespace norvo {

class HintBadge;
class HintBubble;
class HintsClosePill;
class HintsLeftoverBox;

/**
 * @brief Explains the page under it: dims it, outlines every control that has
 * a visible tooltip and labels it with a bubble holding that tooltip. A tap
 * outside the bubbles or Escape closes it.
 *
 * It is the widget of a hints-overlay route laid over the app's top-level
 * page stack; the hints it shows are collected once, when it opens.
 */
class HintsOverlay : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kFadeMs = 150;
    static constexpr auto kNothingToShow = "No hints on this screen.";
    static constexpr auto kBarrierLabel = "Close hints";

    /** `hints` are in the overlay's coordinates. */
    HintsOverlay(std::vector<Hint> hints, bool reducedMotion, QWidget* parent = nullptr);
    ~HintsOverlay() override;

    /**
     * Opens the hints of the page holding `context` over the top-level page
     * stack and completes when they close; with nothing to explain it says
     * so in the message bar instead.
     */
    static QCoro::Task<void> show(QWidget* context);

    /** Makes the app bar's "Show hints" open this overlay. Called once at start-up. */
    static void install();

    /**
     * Whether the desktop asks for reduced motion: NORVO_REDUCED_MOTION set,
     * the kit's animations switched off (NORVO_NO_ANIMATIONS), or, on
     * Windows, menu animations turned off in the system settings.
     */
    static bool reducedMotion();
    /** How long the overlay takes to fade in or out. */
    static int transitionMs();

    const std::vector<Hint>& hints() const { return m_hints; }
    /** The layout in use for the current size. */
    const HintsLayout::Result& layout() const { return m_layout; }

    /** Fades out and pops the route. */
    void dismiss();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void relayout();
    void choose(int index);
    void restack();
    void fade(qreal from, qreal to, std::function<void()> done);

    std::vector<Hint> m_hints;
    bool m_reducedMotion;
    HintsLayout::Result m_layout;
    std::vector<HintBubble*> m_bubbles; // per hint; null for leftovers
    std::vector<HintBadge*> m_badges;
    HintsLeftoverBox* m_box = nullptr;
    HintsClosePill* m_pill = nullptr;
    std::optional<int> m_chosen;
    QPointer<QPropertyAnimation> m_fade;
    bool m_shown = false;
    bool m_closing = false;
};

} // namespace norvo
