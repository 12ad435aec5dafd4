#pragma once

#include <QObject>

class QAbstractScrollArea;
class QWidget;

namespace norvo {

/** @brief Gives every scrolling list of the app the kit's always-visible scrollbar,
 *  except where a popup, the hints overlay or an editor screen shows none. */
class AppScrollBehavior : public QObject
{
    Q_OBJECT
public:
    // Installs the behaviour for the whole application.
    static void install();

    // True when the list at `context` must go without the added scrollbar.
    static bool barless(const QWidget* context);

    // Applies the behaviour to one scroll area now.
    static void apply(QAbstractScrollArea* area);

    // Marks a widget as one of the image editor's screens.
    static void markEditorScreen(QWidget* screen);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace norvo
