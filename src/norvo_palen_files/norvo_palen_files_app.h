#pragma once

#include <QWidget>

namespace norvo {

class Navigator;

/** @brief The application root: one page stack whose first page is the home page. */
class NorvoPalenFilesApp : public QWidget
{
    Q_OBJECT
public:
    static constexpr const char* kTitle = "Norvo Palen Files";
    // How long a finger rests before the hold loupe shows.
    static constexpr int kHoldMs = 500;

    explicit NorvoPalenFilesApp(QWidget* parent = nullptr);
    ~NorvoPalenFilesApp() override;

    Navigator* navigator() const { return m_navigator; }

private:
    Navigator* m_navigator;
};

} // namespace norvo
