#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QObject>
#include <QProcess>
#include <QThread>

#include "support/run_sync.h"

namespace norvo::test {

/** @brief A stand-in for the desktop's settings portal, answering one colour-scheme value. */
class FakePortal : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    explicit FakePortal(uint scheme, bool hasReadOne) : m_scheme(scheme), m_hasReadOne(hasReadOne)
    {
    }

    void setScheme(uint scheme) { m_scheme = scheme; }
    int calls() const { return m_calls; }

    /**
     * Makes later calls wait for `release()` before answering, as a portal
     * that hangs would; after `limit` each answers by itself, so a caller
     * that waits that long gets an answer and shows that it waited.
     */
    void holdAnswers(std::chrono::milliseconds limit)
    {
        std::lock_guard guard(m_holdLock);
        m_holding = true;
        m_holdLimit = limit;
    }
    void release()
    {
        {
            std::lock_guard guard(m_holdLock);
            m_holding = false;
        }
        m_released.notify_all();
    }

public Q_SLOTS:
    QDBusVariant ReadOne(const QString& group, const QString& key)
    {
        ++m_calls;
        waitWhileHeld();
        if (!m_hasReadOne) {
            sendErrorReply(QDBusError::UnknownMethod, QStringLiteral("No such method"));
            return {};
        }
        return answer(group, key);
    }

    // The older method wraps the value in one more variant.
    QDBusVariant Read(const QString& group, const QString& key)
    {
        ++m_calls;
        waitWhileHeld();
        const QDBusVariant inner = answer(group, key);
        return QDBusVariant(QVariant::fromValue(inner));
    }

private:
    // Blocks the portal's own thread only: the test's thread stays free.
    void waitWhileHeld()
    {
        std::unique_lock guard(m_holdLock);
        m_released.wait_for(guard, m_holdLimit, [this] { return !m_holding; });
    }

    QDBusVariant answer(const QString& group, const QString& key)
    {
        if (group != QLatin1String("org.freedesktop.appearance") ||
            key != QLatin1String("color-scheme")) {
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                           QStringLiteral("Requested setting not found"));
            return {};
        }
        return QDBusVariant(QVariant::fromValue(m_scheme.load()));
    }

    std::atomic<uint> m_scheme;
    bool m_hasReadOne;
    std::atomic<int> m_calls{0};
    std::mutex m_holdLock;
    std::condition_variable m_released;
    bool m_holding = false;
    std::chrono::milliseconds m_holdLimit{0};
};

/**
 * @brief A private message bus (a real dbus-daemon) with an optional fake portal
 * served from its own thread, so that blocking calls from the test's thread get answered.
 */
class PrivateBus
{
public:
    PrivateBus()
    {
        m_daemon.setProgram(QStringLiteral("dbus-daemon"));
        m_daemon.setArguments({QStringLiteral("--config-file=/usr/share/dbus-1/session.conf"),
                               QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        m_daemon.start();
        if (m_daemon.waitForStarted(5000)) {
            while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(5000)) {
            }
            m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        }
    }

    ~PrivateBus()
    {
        if (m_portal) {
            QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
            m_thread.quit();
            m_thread.wait();
        }
        QDBusConnection::disconnectFromBus(QStringLiteral("app-side"));
        m_daemon.terminate();
        m_daemon.waitForFinished(5000);
    }

    bool ready() const { return !m_address.isEmpty(); }

    FakePortal* servePortal(uint scheme, bool hasReadOne)
    {
        QDBusConnection service =
            QDBusConnection::connectToBus(m_address, QStringLiteral("fake-portal"));
        m_portal = std::make_unique<FakePortal>(scheme, hasReadOne);
        m_portal->moveToThread(&m_thread);
        m_thread.start();
        // Calls are delivered in the object's thread; registering from there
        // keeps QtDBus's bookkeeping in the same thread.
        FakePortal* portal = m_portal.get();
        QMetaObject::invokeMethod(
            portal,
            [&service, portal] {
                service.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), portal,
                                       QDBusConnection::ExportAllSlots);
                service.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
            },
            Qt::BlockingQueuedConnection);
        return m_portal.get();
    }

    /** Broadcasts a change as the portal does; the message is sent directly, not relayed. */
    void announce(uint scheme)
    {
        m_portal->setScheme(scheme);
        QDBusMessage signal = QDBusMessage::createSignal(
            QStringLiteral("/org/freedesktop/portal/desktop"),
            QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("SettingChanged"));
        signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
               << QVariant::fromValue(QDBusVariant(QVariant::fromValue(scheme)));
        QDBusConnection service(QStringLiteral("fake-portal"));
        service.send(signal);
        // A round trip to the daemon on the same connection pushes the signal out.
        service.call(QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));
    }

    /**
     * Announces until `arrived` holds. QtDBus adds a listener's match rule from
     * its own thread, so a change sent right after subscribing can reach the
     * daemon before the rule does; once one change has arrived, later ones
     * follow in order.
     */
    template <typename Condition> bool announceUntil(uint scheme, Condition arrived)
    {
        for (int attempt = 0; attempt < 20; ++attempt) {
            announce(scheme);
            if (waitUntil(arrived, std::chrono::milliseconds(250)))
                return true;
        }
        return false;
    }

    QDBusConnection appSide() const
    {
        return QDBusConnection::connectToBus(m_address, QStringLiteral("app-side"));
    }

private:
    QProcess m_daemon;
    QString m_address;
    QThread m_thread;
    std::unique_ptr<FakePortal> m_portal;
};

} // namespace norvo::test
