#pragma once

#include <functional>
#include <optional>

#include <QAbstractListModel>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <QCoroTask>

#include "norvo_trash/services/trash.h"

class QLabel;
class QListView;
class QProgressBar;
class QStackedWidget;
class QStyledItemDelegate;

namespace norvo {

class NorvoToolButton;
class NorvoBusyDot;

/** @brief "in 6 days", "in 1 hour", "in 0 hours": how long until a row goes for good. */
QString trashGoesIn(const QDateTime& goesAt, const QDateTime& now);

/** @brief The line under a row's name: size, "from" place, "goes in …", joined by " · ". */
QString trashRowSubtitle(const TrashRow& row, const std::function<QString(qint64)>& sizeText,
                         const QDateTime& now);

/** @brief The rows of a Trash list, with their ticks. */
class TrashRowModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { SubtitleRole = Qt::UserRole + 1, FolderRole, TickedRole, RowRole };

    explicit TrashRowModel(QObject* parent = nullptr);

    void setRows(QList<TrashRow> rows, QList<QString> subtitles);
    const QList<TrashRow>& rows() const { return m_rows; }
    void setTicked(const QSet<QString>& ticked);
    void refreshTicks();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<TrashRow> m_rows;
    QList<QString> m_subtitles;
    QSet<QString> m_ticked;
};

/** @brief One list over several Trash sources, with a toolbar, ticks and confirmations.
 *
 * It knows nothing of files or photos: the sources, the note, the row look
 * and the size text come from whoever builds it. */
class NorvoTrashView : public QWidget
{
    Q_OBJECT
public:
    struct Settings
    {
        QList<TrashSource*> sources;
        QString note;
        std::function<void()> onChanged;
        // The row look; a plain one when none is given.
        std::function<QStyledItemDelegate*(QObject* parent)> rowDelegate;
        std::function<QString(qint64)> sizeText;
    };

    explicit NorvoTrashView(Settings settings, QWidget* parent = nullptr);
    ~NorvoTrashView() override;

    // Reloads the rows of every source; a change reported meanwhile makes
    // exactly one more pass.
    QCoro::Task<void> load();

    bool hasLoaded() const { return m_rows.has_value(); }
    bool isBusy() const { return m_busy; }
    bool isLoading() const { return m_loading; }
    QList<TrashRow> rows() const { return m_rows.value_or(QList<TrashRow>()); }
    QSet<QString> ticked() const { return m_ticked; }
    void tick(const TrashRow& row);

    NorvoToolButton* tickAllButton() const { return m_tickAll; }
    NorvoToolButton* putBackButton() const { return m_putBack; }
    NorvoToolButton* deleteButton() const { return m_delete; }
    NorvoToolButton* emptyButton() const { return m_empty; }
    NorvoToolButton* refreshButton() const { return m_refresh; }
    QListView* list() const { return m_list; }

    // The actions of the toolbar, each awaited to its end.
    QCoro::Task<void> tickAll();
    QCoro::Task<void> putBackTicked();
    QCoro::Task<void> deleteTicked();
    QCoro::Task<void> emptyTrash();

private:
    void sourceChanged();
    void redraw();
    QCoro::Task<void> run(std::function<QCoro::Task<void>()> action);
    QCoro::Task<TrashOutcome> erase(QList<TrashRow> rows);
    QCoro::Task<TrashOutcome> restore(QList<TrashRow> rows);
    QList<TrashRow> tickedRows() const;
    void startLoad();
    void startAction(QCoro::Task<void> task);

    Settings m_settings;
    std::optional<QList<TrashRow>> m_rows;
    QSet<QString> m_ticked;
    bool m_busy = false;
    bool m_loading = false;
    bool m_again = false;

    TrashRowModel* m_model;
    QStackedWidget* m_stack;
    QLabel* m_countLabel;
    QProgressBar* m_progress;
    QListView* m_list;
    QLabel* m_emptyLabel;
    NorvoToolButton* m_tickAll;
    NorvoToolButton* m_putBack;
    NorvoToolButton* m_delete;
    NorvoToolButton* m_empty;
    NorvoToolButton* m_refresh;
};

/** @brief Asks "Delete <what> forever?"; true only for "Delete forever". */
QCoro::Task<bool> confirmTrashErase(QWidget* context, QString what);

} // namespace norvo
