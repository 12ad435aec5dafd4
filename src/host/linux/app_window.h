#pragma once

#include <memory>
#include <vector>

#include <QPoint>
#include <QSize>
#include <QString>
#include <QWidget>

#include <norvo/embedding.h>

namespace norvo::host {

class EmbeddingLibrary;

/** @brief The program's top-level window: the frame around the application code's view. */
class AppWindow : public QWidget
{
public:
    struct Project
    {
        QString assetsPath;
        QString icuDataPath;
        QString appLibraryPath;
        std::vector<std::string> arguments;
    };

    AppWindow(EmbeddingLibrary& library, Project project);
    ~AppWindow() override;

    // Makes the hidden window and the view inside it; false when the view
    // cannot be made.
    bool create(const QString& title, QPoint origin, QSize size);
    void setQuitOnClose(bool quit) { m_quitOnClose = quit; }

    static constexpr const char* kTitle = "Norvo Palen Files";

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool onCreate();
    void onDestroy();
    void setChildContent(QWidget* child);
    void setIcon();
    void registerPlugins();
    static void showAtFirstFrame(void* self);

    EmbeddingLibrary& m_api;
    Project m_project;
    NorvoViewControllerRef m_controller = nullptr;
    bool m_quitOnClose = false;
};

} // namespace norvo::host
