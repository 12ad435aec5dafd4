/*
 * Routes calls by channel name through one process-wide map of handlers. A MethodChannel holds
 * just its name and looks the handler up on each call, so a handler set later also serves channels
 * built earlier.
 */
#include "platform/method_channel.h"

#include <map>

namespace norvo {

namespace {
std::map<QString, MethodChannel::Handler>& handlers()
{
    static std::map<QString, MethodChannel::Handler> h;
    return h;
}
} // namespace

MissingPluginException::MissingPluginException(const QString& method, const QString& channel)
    : std::runtime_error(QString(QStringLiteral("No implementation found for method ") % method %
                                 QStringLiteral(" on channel ") % channel)
                             .toStdString())
{
}

PlatformException::PlatformException(QString code, QString message)
    : std::runtime_error(QString(QStringLiteral("PlatformException(") % code %
                                 QStringLiteral(", ") % message % QStringLiteral(")"))
                             .toStdString()),
      m_code(std::move(code)), m_message(std::move(message))
{
}

MethodChannel::MethodChannel(QString name) : m_name(std::move(name)) {}

// Both parameters are taken by value: they live in the coroutine's frame, so the references handed
// to the handler stay valid while it is suspended.
QCoro::Task<QVariant> MethodChannel::invokeMethod(QString method, QVariant arguments) const
{
    const auto it = handlers().find(m_name);
    if (it == handlers().end() || !it->second)
        throw MissingPluginException(method, m_name);
    // Copy the handler: the call may outlive a later setHandler.
    const Handler handler = it->second;
    // Whatever the handler throws passes to the awaiter unchanged.
    co_return co_await handler(method, arguments);
}

void MethodChannel::setHandler(const QString& channel, Handler handler)
{
    // An empty handler erases the entry, so later calls throw MissingPluginException.
    if (handler)
        handlers()[channel] = std::move(handler);
    else
        handlers().erase(channel);
}

} // namespace norvo
