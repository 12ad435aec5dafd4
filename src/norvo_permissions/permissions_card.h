#pragma once

#include <functional>

#include <QList>
#include <QMargins>
#include <QString>
#include <QWidget>

#include <QCoroTask>

namespace norvo {

enum class NorvoAccess { allFiles, photos, notifications };

/** @brief One kind of access the app may use, and why. */
struct NorvoPermission
{
    NorvoAccess access = NorvoAccess::allFiles;
    QString reason;
};

/** @brief The operating system's side of permissions. */
class NorvoPermissions
{
public:
    // Asks the system to show this app's page of its settings; false when
    // it did not (always, on the desktop, which has no such page).
    static QCoro::Task<bool> openAppSettings();
};

/**
 * @brief Where the user turns the app's permissions on and off: a fold card
 * that sends them to the system's settings. Phones only; elsewhere it is an
 * empty box, since a desktop grants these by other means.
 */
class NorvoPermissionsCard : public QWidget
{
    Q_OBJECT
public:
    static constexpr auto kNotOpened = "Android's settings did not open.";

    NorvoPermissionsCard(QString cardId, QList<NorvoPermission> permissions,
                         QMargins spacing = {}, QWidget* parent = nullptr);

    QString cardId() const { return m_cardId; }
    // Carried for the phone's own permission requests; the card lists none of them.
    const QList<NorvoPermission>& permissions() const { return m_permissions; }

private:
    QCoro::Task<void> open();

    QString m_cardId;
    QList<NorvoPermission> m_permissions;
};

/**
 * Makes the permissions card for the settings page; `context` is the page.
 * The entry routine sets it on phones. While it is empty the page shows no
 * permissions card.
 */
using PermissionsCardBuilder = std::function<QWidget*(QWidget* context)>;
PermissionsCardBuilder& permissionsCardBuilder();

} // namespace norvo
