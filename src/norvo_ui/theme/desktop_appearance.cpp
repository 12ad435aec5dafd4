#include "norvo_ui/theme/desktop_appearance.h"

#include <QDBusArgument>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QSettings>
#include <QTimer>

#include "platform/debug_log.h"

namespace norvo {

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kPortalInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString kColorSchemeKey = QStringLiteral("color-scheme");

// The portal answers in about a millisecond; the deadline only matters when
// the bus tries to start a portal that is not installed, and start-up must
// not hang on that.
constexpr int kPortalTimeoutMs = 300;

// Windows tells no one about the change through anything QSettings can watch;
// reading one registry value every two seconds is cheap and fast enough.
[[maybe_unused]] constexpr int kRegistryPollMs = 2000;

QVariant unwrapped(QVariant value)
{
    // Read returns v(v(u)), ReadOne and SettingChanged v(u); the arguments may
    // arrive as QDBusVariant or still as a QDBusArgument holding one.
    for (int depth = 0; depth < 4; ++depth) {
        if (value.metaType() == QMetaType::fromType<QDBusVariant>()) {
            value = value.value<QDBusVariant>().variant();
        } else if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
            const QDBusArgument argument = value.value<QDBusArgument>();
            if (argument.currentType() != QDBusArgument::VariantType)
                break;
            QDBusVariant inner;
            argument >> inner;
            value = inner.variant();
        } else {
            break;
        }
    }
    return value;
}

} // namespace

DesktopAppearance::DesktopAppearance(QObject* parent)
    : DesktopAppearance(QDBusConnection::sessionBus(), parent)
{
}

DesktopAppearance::DesktopAppearance(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), m_bus(bus)
{
#ifdef Q_OS_WIN
    startRegistry();
#else
    startPortal();
#endif
}

DesktopAppearance::~DesktopAppearance() = default;

std::optional<Brightness> DesktopAppearance::fromPortalValue(const QVariant& value)
{
    const QVariant inner = unwrapped(value);
    bool ok = false;
    const uint scheme = inner.toUInt(&ok);
    if (!ok)
        return std::nullopt;
    switch (scheme) {
    case 1:
        return Brightness::dark;
    case 0:
    case 2:
        return Brightness::light;
    default:
        return std::nullopt;
    }
}

void DesktopAppearance::startPortal()
{
    if (!m_bus.isConnected())
        return;
    take(readPortal());
    // Read first, then subscribe: with Qt 6.4 a blocking call made right after
    // subscribing left the subscription deaf. The signal carries a variant,
    // which QtDBus only delivers to a slot named by signature, hence the one
    // string-based connection; no sender filter, since only the portal sends
    // this signal and name-owner tracking would add another round trip.
    m_bus.connect(QString(), kPortalPath, kPortalInterface, QStringLiteral("SettingChanged"), this,
                  SLOT(onPortalSettingChanged(QString, QString, QDBusVariant)));
}

std::optional<Brightness> DesktopAppearance::readPortal()
{
    // ReadOne is the newer method; older portals only have Read.
    for (const QString& method : {QStringLiteral("ReadOne"), QStringLiteral("Read")}) {
        QDBusMessage call =
            QDBusMessage::createMethodCall(kPortalService, kPortalPath, kPortalInterface, method);
        call << kAppearanceGroup << kColorSchemeKey;
        const QDBusMessage reply = m_bus.call(call, QDBus::Block, kPortalTimeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            return fromPortalValue(reply.arguments().constFirst());
        const QString error = reply.errorName();
        if (error != QLatin1String("org.freedesktop.DBus.Error.UnknownMethod")) {
            debugLog(QStringLiteral("theme"), error + QStringLiteral(": ") + reply.errorMessage());
            return std::nullopt;
        }
    }
    return std::nullopt;
}

void DesktopAppearance::onPortalSettingChanged(const QString& group, const QString& key,
                                               const QDBusVariant& value)
{
    if (group != kAppearanceGroup || key != kColorSchemeKey)
        return;
    take(fromPortalValue(QVariant::fromValue(value)));
}

void DesktopAppearance::startRegistry()
{
#ifdef Q_OS_WIN
    const auto read = []() -> std::optional<Brightness> {
        const QSettings personalize(
            QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\"
                           "Themes\\Personalize"),
            QSettings::NativeFormat);
        const QVariant value = personalize.value(QStringLiteral("AppsUseLightTheme"));
        if (!value.isValid())
            return std::nullopt;
        return value.toInt() == 0 ? Brightness::dark : Brightness::light;
    };
    take(read());
    m_registryPoll = new QTimer(this);
    m_registryPoll->setInterval(kRegistryPollMs);
    connect(m_registryPoll, &QTimer::timeout, this, [this, read] { take(read()); });
    m_registryPoll->start();
#endif
}

void DesktopAppearance::take(std::optional<Brightness> brightness)
{
    if (!brightness)
        return;
    m_known = true;
    if (*brightness == m_brightness)
        return;
    m_brightness = *brightness;
    Q_EMIT brightnessChanged(m_brightness);
}

} // namespace norvo
