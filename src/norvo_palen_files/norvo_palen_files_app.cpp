#include "norvo_palen_files/norvo_palen_files_app.h"

#include <QVBoxLayout>

#include "norvo_palen_files/storage_page.h"
#include "norvo_ui/bars/norvo_app_bar.h"
#include "norvo_ui/loupe/norvo_hold_loupe.h"
#include "norvo_ui/navigation/nav_buttons.h"
#include "norvo_ui/navigation/nav_history.h"
#include "norvo_ui/navigation/navigator.h"

namespace norvo {

NorvoPalenFilesApp::NorvoPalenFilesApp(QWidget* parent)
    : QWidget(parent), m_navigator(new Navigator(this))
{
    setObjectName(QStringLiteral("norvoPalenFilesApp"));
    setWindowTitle(QString::fromLatin1(kTitle));
    // Every page's bar carries the back and forward buttons of this root's history.
    NorvoAppBar::setNavButtonsFactory([] { return new NavButtons; });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_navigator);
    // The home page goes in before the history listens: it is where the
    // user starts, not a place they went to.
    m_navigator->pushPage([] { return new StoragePage; }, {QStringLiteral("/"), {}});
    NavHistory::instance().attach(m_navigator);
    // Outermost, so that it watches every touch of every page and lays its
    // lenses over all of them.
    new NorvoHoldLoupe(this, kHoldMs);
}

NorvoPalenFilesApp::~NorvoPalenFilesApp()
{
    if (NavHistory::instance().navigator() == m_navigator)
        NavHistory::instance().attach(nullptr);
}

} // namespace norvo
