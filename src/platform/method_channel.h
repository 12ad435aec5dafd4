#pragma once

#include <functional>
#include <stdexcept>

#include <QString>
#include <QVariant>

#include <QCoroTask>

namespace norvo {

/** @brief A call that nothing on the native side answers. */
class MissingPluginException : public std::runtime_error
{
public:
    MissingPluginException(const QString& method, const QString& channel);
};

/** @brief An error the native side answered a call with. */
class PlatformException : public std::runtime_error
{
public:
    PlatformException(QString code, QString message);
    QString code() const { return m_code; }
    QString message() const { return m_message; }

private:
    QString m_code;
    QString m_message;
};

/** @brief A named channel of method calls to native code.
 *
 * Handlers are per channel name and process-wide. The desktop build
 * registers none for "tessaloom/storage", so every call there fails as
 * unhandled; callers treat that as the platform having no such feature. */
class MethodChannel
{
public:
    using Handler = std::function<QCoro::Task<QVariant>(const QString& method, const QVariant& arguments)>;

    static constexpr const char* kStorage = "tessaloom/storage";

    explicit MethodChannel(QString name);

    QString name() const { return m_name; }

    // Completes with the native side's answer; throws MissingPluginException
    // when no handler is set, PlatformException when the handler fails.
    QCoro::Task<QVariant> invokeMethod(QString method, QVariant arguments = {}) const;

    // Sets (or with an empty handler removes) the native side of a channel.
    static void setHandler(const QString& channel, Handler handler);

private:
    QString m_name;
};

} // namespace norvo
