#pragma once

#include <functional>
#include <optional>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoroTask>

#include "norvo_files/services/file_row.h"

namespace norvo {

class FilesView;

/**
 * @brief The Files tab's actions on ticked rows: delete to the Trash, undo,
 * rename, copy, move, new file and folder, information, share and open.
 *
 * Each action that changes the disk and succeeds records a step that "Undo"
 * reverses; every outcome goes to the message bar. `busy` keeps a second
 * long action (and undo) from starting while one runs.
 */
class FileActions : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxSteps = 50;

    struct Step
    {
        QString message;
        std::function<QCoro::Task<void>()> undo;
    };

    explicit FileActions(FilesView& view);

    const std::optional<QString>& busy() const { return m_busy; }
    bool canUndo() const { return !m_steps.isEmpty() && !m_busy; }
    qsizetype stepCount() const { return m_steps.size(); }

    QCoro::Task<void> deleteTicked();
    // The same for rows given by the keyboard or a menu rather than by ticks.
    QCoro::Task<void> deleteRows(QList<FileRow> rows);
    QCoro::Task<void> undoLast();
    QCoro::Task<void> rename(std::optional<FileRow> row = std::nullopt);
    QCoro::Task<void> copyOrMove(bool move);
    // Copies or moves `paths` into the folder `to`, as "Copy to" and "Move to"
    // do after the chooser: free names, never a folder into itself, one undo step.
    QCoro::Task<void> transfer(QStringList paths, QString to, bool move);
    QCoro::Task<void> newFile();
    QCoro::Task<void> newFolder();
    QCoro::Task<void> info();
    QCoro::Task<void> share();
    QCoro::Task<void> openFile(FileRow row);

    // Adds a step (dropping the oldest past the limit) and tells the user
    // with an "Undo"; `message` replaces the step's own text in the bar.
    void did(Step step, std::optional<QString> message = std::nullopt);

    // "Name": the part before the extension is selected when there is one.
    static int nameSelectionEnd(const QString& name);
    // The "Kind" line of the information dialog: "Folder", "File" or "PDF file".
    static QString kindOf(const QString& name, bool folder);

Q_SIGNALS:
    // `busy` or the undo list changed.
    void changed();

private:
    void setBusy(std::optional<QString> text);
    void say(const QString& text);
    bool onScreen() const;
    QCoro::Task<std::optional<QString>> askName(QString title, QString initial,
                                                QString okLabel = QStringLiteral("Make it"));
    QCoro::Task<void> make(bool folder);

    QPointer<FilesView> m_view;
    std::optional<QString> m_busy;
    QList<Step> m_steps;
};

} // namespace norvo
