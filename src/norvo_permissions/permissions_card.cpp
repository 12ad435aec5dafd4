/*
 * Provides a fold card that tells where the app's permissions are changed and has a button to open
 * that place, plus a shared slot for a builder of such cards. A click runs open(), which awaits
 * openAppSettings() and shows a message if the settings did not open. The card has content just on
 * a phone.
 */
#include "norvo_permissions/permissions_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "norvo_ui/bars/notification_bar.h"
#include "norvo_ui/controls/norvo_fold_card.h"
#include "norvo_ui/theme/icon_font.h"
#include "norvo_ui/theme/theme_controller.h"
#include "platform/device.h"

namespace norvo {

QCoro::Task<bool> NorvoPermissions::openAppSettings()
{
    // No system settings page belongs to a desktop program.
    co_return false;
}

NorvoPermissionsCard::NorvoPermissionsCard(QString cardId, QList<NorvoPermission> permissions,
                                           QMargins spacing, QWidget* parent)
    : QWidget(parent), m_cardId(std::move(cardId)), m_permissions(std::move(permissions))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(spacing);
    layout->setSpacing(0);
    // Off the phone the widget still exists but has no content. Zero margins and a fixed height of
    // 0 keep it from taking up vertical space of its own.
    if (!Device::runsOnPhone()) {
        layout->setContentsMargins(0, 0, 0, 0);
        setFixedHeight(0);
        return;
    }

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* text = new QLabel(tr("What this app may use (camera, microphone, contacts, photos, "
                               "notifications) is turned on and off in the Settings app, under this app."));
    text->setWordWrap(true);
    text->setProperty("norvoText", QStringLiteral("bodyMedium"));
    text->setContentsMargins(4, 0, 4, 8);
    column->addWidget(text);
    auto* openButton = new QPushButton(tr("Open Settings"));
    openButton->setProperty("norvoButton", QStringLiteral("outlined"));
    openButton->setIcon(IconFont::icon(QStringLiteral("settings"), ThemeController::current().scheme.primary, 18));
    column->addWidget(openButton, 0, Qt::AlignLeft);
    connect(openButton, &QPushButton::clicked, this, [this] { open(); });

    auto* card = new NorvoFoldCard(m_cardId, QStringLiteral("admin_panel_settings"), tr("Permissions"), content);
    card->setSummary(tr("In the Settings app"));
    layout->addWidget(card);
}

QCoro::Task<void> NorvoPermissionsCard::open()
{
    QPointer<NorvoPermissionsCard> self(this);
    // Starts as false, so a request that throws ends in the same message as one that reports
    // failure.
    bool opened = false;
    try {
        auto opening = NorvoPermissions::openAppSettings();
        opened = co_await std::move(opening);
    } catch (...) {
        // A failed request is told to the user as the settings not opening.
    }
    // The card may have been destroyed during the wait, and the guarded pointer is then null, so
    // no message is shown.
    if (self && !opened)
        NotificationBar::show(self, tr(kNotOpened));
}

// Returns a reference to one shared slot, so assigning to the result installs the builder for
// later callers. The slot is created on the first call, which lets other static initialisers use
// it in whatever order they run.
PermissionsCardBuilder& permissionsCardBuilder()
{
    static PermissionsCardBuilder s_builder;
    return s_builder;
}

} // namespace norvo
