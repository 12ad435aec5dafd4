#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <QCoroTask>

namespace norvo {

class Navigator;

/** @brief One entry of a navigator's stack: a full page, or something shown over one.
 *
 * Only page routes count as places the user went; dialogs, sheets, menus and
 * overlays are routes of other kinds so that they can be awaited the same
 * way but leave the navigation history alone. */
class Route : public QObject
{
    Q_OBJECT
public:
    enum class Kind { page, dialog, sheet, popupMenu, hintsOverlay, editorSheet };
    using Builder = std::function<QWidget*()>;
    struct Settings
    {
        QString name;
        QVariant arguments;
    };

    Route(Kind kind, Builder builder, Settings settings = {});
    ~Route() override;

    Kind kind() const { return m_kind; }
    bool isPage() const { return m_kind == Kind::page; }
    const Builder& builder() const { return m_builder; }
    const Settings& settings() const { return m_settings; }

    Navigator* navigator() const;
    QWidget* widget() const { return m_widget; }

    // A page may refuse to be popped (unsaved work); true allows it.
    void setPopGuard(std::function<QCoro::Task<bool>()> guard) { m_popGuard = std::move(guard); }
    QCoro::Task<bool> willPop();

    // Entries that close something inside the page (a search field) before
    // the page itself; they make the page show a dismiss control.
    void addLocalHistoryEntry() { ++m_localHistory; }
    void removeLocalHistoryEntry() { m_localHistory = std::max(0, m_localHistory - 1); }
    int localHistoryEntries() const { return m_localHistory; }

    bool isCompleted() const { return m_completed; }
    QVariant resultValue() const { return m_result; }
    // Completes with the value the route was closed with (null: none).
    QCoro::Task<QVariant> result();

    // The route whose stack holds `widget`, or null.
    static Route* of(const QWidget* widget);

Q_SIGNALS:
    void completed(const QVariant& result);

private:
    friend class Navigator;
    void install(Navigator* navigator);
    void complete(const QVariant& result);

    Kind m_kind;
    Builder m_builder;
    Settings m_settings;
    QPointer<Navigator> m_navigator;
    QPointer<QWidget> m_widget;
    std::function<QCoro::Task<bool>()> m_popGuard;
    int m_localHistory = 0;
    bool m_completed = false;
    QVariant m_result;
    // Shared with the waiters, so that an answer given as the route goes
    // away still reaches them.
    std::shared_ptr<QPromise<QVariant>> m_answer;
};

} // namespace norvo
