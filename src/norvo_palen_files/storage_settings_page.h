#pragma once

#include <optional>

#include <QWidget>

#include <QCoroTask>

class QLabel;
class QPushButton;

namespace norvo {

class FilesSettings;
class NorvoAppBar;
class NorvoFoldCard;
class PhotoFiler;

/**
 * @brief The app's one settings page: the hidden-files switch, the Photo
 * Filer's daily ask with its time and notification state, and a word on the
 * Trash, each in a remembered fold card. Every change applies at once.
 */
class StorageSettingsPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr auto kFilesCard = "files.settings.files";
    static constexpr auto kFilerCard = "files.settings.photo_filer";
    static constexpr auto kTrashCard = "files.settings.trash";
    static constexpr auto kLibraryCard = "files.settings.photo_library";

    /** `settings` is the app's hidden-files setting unless another store is given (tests). */
    explicit StorageSettingsPage(PhotoFiler& filer, QWidget* parent = nullptr);
    StorageSettingsPage(PhotoFiler& filer, FilesSettings& settings, QWidget* parent = nullptr);
    ~StorageSettingsPage() override;

    /** Whether notifications are allowed, as last asked; nothing before the first answer. */
    std::optional<bool> notificationsOn() const { return m_notificationsOn; }

    /**
     * Asks, without asking the user, whether notifications are allowed. Runs
     * when the page is made and whenever the app comes back to the foreground
     * (the user may have changed it in the system's settings meanwhile).
     */
    QCoro::Task<void> check();
    /** Opens the time picker at the daily-ask time; a picked time becomes the new one. */
    QCoro::Task<void> pickTime();

    NorvoAppBar* appBar() const { return m_bar; }
    NorvoFoldCard* card(const QString& key) const;

    /** Adds a folder to the desktop photo library, chosen in the folder chooser. */
    QCoro::Task<void> addLibraryFolder();
    /** Chooses the folder filed photos are moved into. */
    QCoro::Task<void> chooseKeepFolder();

private:
    QWidget* filesCard();
    QWidget* filerCard();
    QWidget* trashCard();
    QWidget* libraryCard();
    void refreshLibrary();
    QWidget* placeCard(QWidget* children, const QString& icon, const QString& key, const QString& title);
    QCoro::Task<void> allow();
    void dailyClicked(bool on);
    void refresh();
    void applyTheme();

    PhotoFiler& m_filer;
    FilesSettings& m_settings;
    std::optional<bool> m_notificationsOn;

    NorvoAppBar* m_bar;
    QWidget* m_hideSwitch = nullptr;
    QWidget* m_dailySwitch = nullptr;
    QWidget* m_timeRow = nullptr;
    QLabel* m_timeText = nullptr;
    QWidget* m_notificationsRow = nullptr;
    NorvoFoldCard* m_files = nullptr;
    NorvoFoldCard* m_photoFiler = nullptr;
    NorvoFoldCard* m_trash = nullptr;
    NorvoFoldCard* m_library = nullptr;
    QWidget* m_libraryRows = nullptr;
    QWidget* m_keepRow = nullptr;
    QLabel* m_keepText = nullptr;
    QPushButton* m_keepClear = nullptr;
    QWidget* m_addRow = nullptr;
};

} // namespace norvo
