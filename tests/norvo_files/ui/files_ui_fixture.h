#pragma once

#include <ostream>

#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include "norvo_files/services/file_browser.h"
#include "norvo_files/services/files_settings.h"
#include "norvo_files/services/folder_sizes.h"
#include "norvo_files/ui/files_model.h"
#include "norvo_ui/dialogs/norvo_text_dialog.h"
#include "norvo_ui/navigation/navigator.h"
#include "norvo_ui/navigation/route.h"
#include "platform/preferences.h"
#include "support/run_sync.h"
#include "support/test_dir.h"

// Readable failure messages for texts and lists of texts.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& texts, std::ostream* os)
{
    *os << '[' << texts.join(QStringLiteral("\", \"")).prepend('"').append('"').toStdString() << ']';
}

namespace norvo::test {

// Real folders as the machine's roots: "Home", "Computer" and one volume
// "usb"; the preference keys of the Files tab start unset.
class FilesRoots
{
public:
    FilesRoots()
    {
        dir.folder("home");
        dir.folder("sys");
        dir.folder("media/usb");
        FileBrowser::setRootPlacesForTesting(
            RootPlaces{dir.path("home"), dir.path("sys"), {dir.path("media")}});
        FolderSizes::resetForTesting();
        for (const char* key : {"norvo_files.view.folder", "norvo_files.view.sortBy",
                                "norvo_files.view.sortDescending", "norvo_files.view.treeShare",
                                "norvo_files.view.showTree"})
            Preferences::instance().remove(QString::fromLatin1(key));
        FilesSettings::instance().setHideHidden(true);
    }
    ~FilesRoots()
    {
        FileBrowser::setRootPlacesForTesting(std::nullopt);
        FolderSizes::resetForTesting();
    }
    QString home(const QString& rel = {}) const { return rel.isEmpty() ? dir.path("home") : dir.path("home/" + rel); }

    TestDir dir;
};

inline QStringList rowNames(const FilesModel& model)
{
    QStringList out;
    for (int i = 0; i < model.rowCount(); ++i)
        out.append(model.index(i).data().toString());
    return out;
}

inline QStringList rowLines(const FilesModel& model)
{
    QStringList out;
    for (int i = 0; i < model.rowCount(); ++i)
        out.append(model.index(i).data(FilesModel::LineRole).toString());
    return out;
}

// The text question on top of the page stack, once it is there; a closed one
// may linger until deleted.
inline NorvoTextDialog* waitForQuestion(Navigator& navigator)
{
    NorvoTextDialog* dialog = nullptr;
    waitUntil([&] {
        Route* top = navigator.top();
        dialog = top && top->widget() ? top->widget()->findChild<NorvoTextDialog*>() : nullptr;
        return dialog != nullptr;
    });
    return dialog;
}

// Types `text` into the question on top and confirms it.
inline void answerQuestion(Navigator& navigator, const QString& text)
{
    NorvoTextDialog* dialog = waitForQuestion(navigator);
    ASSERT_TRUE(dialog);
    auto* field = qobject_cast<QLineEdit*>(dialog->field());
    ASSERT_TRUE(field);
    field->setText(text);
    ASSERT_TRUE(dialog->okButton()->isEnabled());
    dialog->okButton()->click();
}

} // namespace norvo::test
