#pragma once

#include <optional>

#include <QString>
#include <QWidget>

#include <QCoroTask>

#include "norvo_filer/ui/filer_items_provider.h"

class QAbstractButton;
class QLabel;

namespace norvo {

class NorvoBusyDot;
class PhotoFiler;
class PopButton;

/**
 * @brief The home page's Photo Filer tab: the filer's state with a button
 * that starts filing, entries into the unfiled, kept and deleted items, and
 * the filer's start-up work (loading, the daily purge, the daily ask).
 */
class PhotoFilerTab : public QWidget
{
    Q_OBJECT
public:
    static constexpr auto kDesktopNotice = "The Photo Filer runs on Android phones and iPhones.";
    static constexpr auto kKeepLine = "Kept, where they are on the phone";

    // Where the photos come from, for the desktop library's folders
    // ("Photos and videos from Pictures and Videos. ...").
    static QString libraryNotice(const QStringList& places);

    explicit PhotoFilerTab(PhotoFiler& filer, QWidget* parent = nullptr);

    /**
     * Loads the filer, then purges its week-old deletions (once a day) and
     * opens it when the daily ask is due. The home page starts it once, when
     * made, without waiting; failures end in the log. Completes only when a
     * filer it opened has been closed.
     */
    QCoro::Task<void> start();
    /** The app came back to the foreground: lists the library again and repeats the checks. */
    QCoro::Task<void> resumed();
    /**
     * Opens the filer unless it is open already, and completes when it is
     * closed. `all`: every unfiled item rather than today's queue.
     */
    QCoro::Task<void> openFiler(bool all = false);
    /** Pushes a grid of the provider's items on the app's page stack. */
    void openGrid(const QString& title, FilerItemsProvider items, bool filedView = false);

    /** The recycle bin's count, as the home page last counted it; part of the Trash entry's count. */
    void setBinCount(int count);
    bool filerOpen() const { return m_filerOpen; }

    /** Forgets the day of the last purge, as a new run of the app would. */
    static void resetLastPurgeDayForTesting();

Q_SIGNALS:
    /** The Trash entry was tapped; the home page shows its Trash tab. */
    void trashRequested();

private:
    QWidget* noticeCard();
    QWidget* filerCard();
    QWidget* entries();
    QCoro::Task<void> afterLoad();
    QCoro::Task<void> allowAccess();
    void refresh();
    void applyTheme();

    PhotoFiler& m_filer;
    bool m_filerOpen = false;
    int m_binCount = 0;

    QLabel* m_dailyLine = nullptr;
    NorvoBusyDot* m_spinner = nullptr;
    PopButton* m_fileAll = nullptr;
    QLabel* m_unfiledCount = nullptr;
    QLabel* m_keepCount = nullptr;
    QLabel* m_notice = nullptr;
    QLabel* m_keepLine = nullptr;
    QLabel* m_trashCount = nullptr;

    // The day the filer's trash was last purged in this run; shared by every
    // tab so that a second home page never purges the same day again.
    static std::optional<QString> s_lastPurgeDay;
};

} // namespace norvo
