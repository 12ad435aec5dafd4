#pragma once

#include <memory>
#include <vector>

#include <QObject>
#include <QPointer>

#include "norvo_ui/navigation/navigator.h"

class QWidget;

namespace norvo {

/** @brief Back and forward through the app's pages.
 *
 * Watches the root navigator: a page popped by "Back" is remembered so that
 * "Forward" can build it again; any other move to a new page forgets what
 * lay ahead, as a browser does. Dialogs, sheets and menus never count. */
class NavHistory : public QObject, public NavigatorObserver
{
    Q_OBJECT
public:
    static NavHistory& instance();

    // The root page stack; the app root attaches it once.
    void attach(Navigator* navigator);
    Navigator* navigator() const { return m_navigator; }

    bool canBack(const QWidget* context) const;
    void back(const QWidget* context);
    bool canForward(const QWidget* context) const;
    void forward(const QWidget* context);

    // How many pages "Forward" can bring back.
    int aheadCount() const { return static_cast<int>(m_ahead.size()); }
    // Forgets everything (tests).
    void reset();

    void didPush(Route* route, Route* previous) override;
    void didPop(Route* route, Route* previous) override;
    void didRemove(Route* route, Route* previous) override;
    void didReplace(Route* newRoute, Route* oldRoute) override;

Q_SIGNALS:
    void changed();

private:
    // What "Forward" needs to build a popped page again.
    struct Ahead
    {
        QPointer<Navigator> navigator;
        Route::Builder builder;
        Route::Settings settings;
    };

    std::shared_ptr<Ahead> remake(const Route* route) const;
    void clearAhead();
    void notifyChanged();

    QPointer<Navigator> m_navigator;
    std::vector<std::shared_ptr<Ahead>> m_ahead;
    bool m_goingForward = false;
};

} // namespace norvo
