#pragma once

#include <optional>

#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoroTask>

#include "norvo_files/services/file_row.h"

namespace norvo {

class FilesView;

/**
 * @brief "Edit video" and "Edit photo" of the Files tab: opens the installed
 * editor on one file and saves what it makes beside that file as a new one.
 * The file itself is only read.
 */
class FileMediaEdits : public QObject
{
    Q_OBJECT
public:
    enum class Kind { video, photo };

    explicit FileMediaEdits(FilesView& view);

    // What a file of this name can be edited as; none for other files and
    // whenever no editors are installed.
    static std::optional<Kind> editableAs(const QString& name);
    // "Edit video" or "Edit photo".
    static QString labelOf(Kind kind);
    // The name the result of editing `source` is saved under before a free
    // number is added: the source's clean name with the result's extension.
    static QString resultName(const QString& source, Kind kind, const QString& resultPath);

    bool busy() const { return m_busy; }
    QCoro::Task<void> edit(FileRow row);

Q_SIGNALS:
    // `busy` changed.
    void changed();

private:
    void setBusy(bool busy);

    QPointer<FilesView> m_view;
    bool m_busy = false;
};

} // namespace norvo
