#include "norvo_ui/hints/hints_finder.h"

#include <cmath>

#include <QGraphicsOpacityEffect>
#include <QLineF>
#include <QWidget>

#include "norvo_ui/navigation/route.h"

namespace norvo {

namespace {

// A control shows nothing when one of its holders is hidden or faded out
// completely, even though it still takes part in the layout.
bool invisible(const QWidget* control)
{
    if (!control->isVisible())
        return true;
    for (const QWidget* w = control; w; w = w->parentWidget()) {
        if (auto* fade = qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect());
            fade && fade->isEnabled() && fade->opacity() == 0.0)
            return true;
        if (w->isWindow())
            return w->windowOpacity() == 0.0;
    }
    return false;
}

bool before(const Hint& a, const Hint& b)
{
    const QPointF ca = QRectF(a.rect).center();
    const QPointF cb = QRectF(b.rect).center();
    if (cb.y() - ca.y() > HintsFinder::kRowTolerance)
        return true;
    if (std::abs(ca.y() - cb.y()) <= HintsFinder::kRowTolerance)
        return ca.x() < cb.x();
    return false;
}

} // namespace

std::vector<Hint> HintsFinder::find(const QWidget* context)
{
    if (!context)
        return {};
    const Route* route = Route::of(context);
    const QWidget* root = route && route->widget() ? route->widget() : context->window();

    std::vector<Hint> hints;
    const auto consider = [&hints](const QWidget* w) {
        if (const auto hint = hintOf(w))
            addUnlessSeen(hints, *hint);
    };
    // findChildren goes depth first, parents before their children.
    consider(root);
    for (const QWidget* w : root->findChildren<QWidget*>())
        consider(w);
    return inReadingOrder(std::move(hints));
}

std::optional<Hint> HintsFinder::hintOf(const QWidget* control)
{
    const QString message = control->toolTip().trimmed();
    if (message.isEmpty() || control->width() <= 0 || control->height() <= 0)
        return std::nullopt;
    if (invisible(control))
        return std::nullopt;
    const QWidget* window = control->window();
    const QRect rect =
        QRect(control->mapTo(window, QPoint(0, 0)), control->size()).intersected(window->rect());
    if (rect.isEmpty() || rect.width() < 2 || rect.height() < 2)
        return std::nullopt;
    if (!onTop(control, rect))
        return std::nullopt;
    return Hint{message, rect};
}

bool HintsFinder::onTop(const QWidget* control, const QRect& rect)
{
    QWidget* window = control->window();
    static constexpr qreal kFractions[] = {1.0 / 6, 1.0 / 2, 5.0 / 6};
    int counted = 0;
    int tried = 0;
    for (const qreal fy : kFractions) {
        for (const qreal fx : kFractions) {
            const QPoint point(rect.x() + static_cast<int>(rect.width() * fx),
                               rect.y() + static_cast<int>(rect.height() * fy));
            const QWidget* hit = window->childAt(point);
            if (!hit)
                hit = window;
            // The hit may be the control, something inside it (its label),
            // or something holding it that shows through (its page's
            // background); anything else lies over it.
            if (hit == control || hit->isAncestorOf(control) || control->isAncestorOf(hit))
                ++counted;
            ++tried;
            if (counted >= kSamplesNeeded)
                return true;
            if (counted + (9 - tried) < kSamplesNeeded)
                return false;
        }
    }
    return false;
}

void HintsFinder::addUnlessSeen(std::vector<Hint>& hints, const Hint& hint)
{
    const QPointF centre = QRectF(hint.rect).center();
    for (const Hint& seen : hints) {
        if (seen.message == hint.message &&
            QLineF(QRectF(seen.rect).center(), centre).length() < kSameSpot)
            return;
    }
    hints.push_back(hint);
}

std::vector<Hint> HintsFinder::inReadingOrder(std::vector<Hint> hints)
{
    // The row rule is not transitive (a chain of small steps adds up), so
    // std::sort's requirements do not hold: an insertion sort stays defined.
    for (size_t i = 1; i < hints.size(); ++i) {
        Hint moving = std::move(hints[i]);
        size_t j = i;
        while (j > 0 && before(moving, hints[j - 1])) {
            hints[j] = std::move(hints[j - 1]);
            --j;
        }
        hints[j] = std::move(moving);
    }
    return hints;
}

} // namespace norvo
