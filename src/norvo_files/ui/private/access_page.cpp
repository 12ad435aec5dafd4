/*
 * Builds a centred page that explains the missing access, and runs the system's question when its
 * button is pressed. The constructor leaves the icon label empty, so refreshIcon has to be called
 * before an icon shows.
 */
#include "norvo_files/ui/private/access_page.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "norvo_files/services/file_browser.h"
#include "norvo_ui/theme/icon_font.h"
#include "norvo_ui/theme/theme_controller.h"
#include "platform/detach.h"

namespace norvo {

AccessPage::AccessPage(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->addStretch(1);
    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("filesAccessIcon"));
    m_icon->setAlignment(Qt::AlignCenter);
    column->addWidget(m_icon);
    auto* text =
        new QLabel(QStringLiteral("To show every folder on this phone, Norvo Palen needs "
                                  "\"All files access\". It is switched on in Android settings."),
                   this);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    auto* allow = new QPushButton(QStringLiteral("Allow all files"), this);
    allow->setObjectName(QStringLiteral("filesAllow"));
    column->addWidget(allow, 0, Qt::AlignCenter);
    column->addStretch(1);
    connect(allow, &QPushButton::clicked, this, [this] {
        // The lambda captures nothing and takes the page as a parameter, because a coroutine's
        // parameters live in its own frame while captures would die with the lambda. If the page
        // is deleted during the question, the pointer is null and no signal is sent.
        auto askThenTell = [](QPointer<AccessPage> self) -> QCoro::Task<void> {
            co_await FileBrowser::ask();
            if (self)
                Q_EMIT self->asked();
        };
        detach(askThenTell(QPointer<AccessPage>(this)), "files");
    });
}

// The pixmap is fixed to the theme colour and pixel ratio of this moment, so a change of either
// needs another call.
void AccessPage::refreshIcon()
{
    m_icon->setPixmap(IconFont::pixmap(QStringLiteral("folder_open"),
                                       ThemeController::current().scheme.primary, 72,
                                       devicePixelRatioF()));
}

} // namespace norvo
