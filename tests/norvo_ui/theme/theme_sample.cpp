// Renders a handful of themed widgets in both brightnesses to PNG files, for
// looking at the look by eye: theme_sample <output folder> [icon font file]
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "norvo_ui/theme/icon_font.h"
#include "norvo_ui/theme/theme_controller.h"
#include "norvo_ui/theme/theme_style.h"

using namespace norvo;

namespace {

// Builds a window that shows the themed looks side by side. It reads the current theme while
// building, so the brightness must be set first. The window has no parent: the caller deletes it,
// and the widgets in its layouts go with it.
QWidget* sample()
{
    auto* window = new QWidget;
    window->resize(420, 760);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(12);

    auto* row = new QHBoxLayout;
    auto* back = new QLabel;
    // The icon becomes a fixed pixmap in the current on-surface colour and would not follow a
    // later theme switch.
    back->setPixmap(IconFont::icon(QStringLiteral("arrow_back"),
                                   ThemeController::current().scheme.onSurface, 24)
                        .pixmap(24, 24));
    auto* title = new QLabel(QStringLiteral("Files"));
    // Such properties select the look. They are set before the window is shown, because style
    // sheet rules on a property are matched when a widget is polished, not each time the property
    // changes.
    title->setProperty("norvoText", QStringLiteral("appBarTitle"));
    row->addWidget(back);
    row->addWidget(title, 1);
    layout->addLayout(row);

    auto* search = new QLineEdit;
    search->setProperty("norvoField", QStringLiteral("search"));
    search->setPlaceholderText(QStringLiteral("Search this folder"));
    layout->addWidget(search);

    auto* field = new QLineEdit(QStringLiteral("holiday photos"));
    layout->addWidget(field);
    auto* empty = new QLineEdit;
    empty->setPlaceholderText(QStringLiteral("Folder name"));
    layout->addWidget(empty);
    auto* wrong = new QLineEdit(QStringLiteral("bad/name"));
    ThemeStyle::setFieldError(wrong, true);
    layout->addWidget(wrong);
    auto* off = new QLineEdit(QStringLiteral("disabled"));
    off->setEnabled(false);
    layout->addWidget(off);

    // Each button's text names its look, so the picture explains itself.
    for (const char* look : {"filled", "outlined", "text"}) {
        auto* button =
            new QPushButton(QStringLiteral("Move to Trash (%1)").arg(QLatin1String(look)));
        button->setProperty("norvoButton", QString::fromLatin1(look));
        layout->addWidget(button);
    }
    auto* chips = new QHBoxLayout;
    auto* chip = new QPushButton(QStringLiteral("Name"));
    chip->setProperty("norvoButton", QStringLiteral("chip"));
    chip->setCheckable(true);
    // One chip is checked and one is not, so both states appear; the check boxes do the same.
    chip->setChecked(true);
    auto* chip2 = new QPushButton(QStringLiteral("Size"));
    chip2->setProperty("norvoButton", QStringLiteral("chip"));
    chips->addWidget(chip);
    chips->addWidget(chip2);
    auto* checked = new QCheckBox(QStringLiteral("Show hidden files"));
    checked->setChecked(true);
    chips->addWidget(checked);
    chips->addWidget(new QCheckBox(QStringLiteral("Off")));
    chips->addStretch();
    layout->addLayout(chips);

    auto* tip = new QLabel(QStringLiteral("Go back"));
    tip->setProperty("norvoSurface", QStringLiteral("tooltip"));
    // Left alignment keeps the label at its own width instead of stretching it across the column.
    layout->addWidget(tip, 0, Qt::AlignLeft);

    auto* area = new QScrollArea;
    auto* list = new QWidget;
    auto* listLayout = new QVBoxLayout(list);
    for (int i = 0; i < 30; ++i) {
        auto* line = new QLabel(QStringLiteral("IMG_%1.jpg").arg(2000 + i));
        line->setProperty("norvoText", QStringLiteral("bodySmall"));
        listLayout->addWidget(line);
    }
    // Set only after the list's layout is filled: QScrollArea does not resize the widget by
    // default, so it takes the size the content has now.
    area->setWidget(list);
    area->setMinimumHeight(110);
    // The only stretch in the column, so the area takes the height left over and never asks for
    // less than 110.
    layout->addWidget(area, 1);
    return window;
}

} // namespace

int main(int argc, char** argv)
{
    // Has to come before QApplication, which picks its platform plugin when it is built. A
    // platform chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Without an argument the pictures go to the current directory. The folder has to exist, as
    // saving an image creates none.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    // Comes after the application object, which Qt needs before fonts can be registered.
    if (argc > 2)
        IconFont::load(QString::fromLocal8Bit(argv[2]));
    ThemeController controller(nullptr, nullptr);
    controller.apply(app);
    for (const Brightness b : {Brightness::light, Brightness::dark}) {
        // Comes before sample(), so each window is built in its final colours and has no switch to
        // fade from.
        controller.setBrightness(b);
        QWidget* window = sample();
        window->show();
        // Runs the pending layout and paint events before the picture is taken.
        QApplication::processEvents();
        const QString name =
            b == Brightness::light ? QStringLiteral("light") : QStringLiteral("dark");
        window->grab().save(out + QStringLiteral("/theme_") + name + QStringLiteral(".png"));

        QMenu menu;
        menu.addAction(QStringLiteral("Rename"));
        menu.addAction(QStringLiteral("Copy"));
        menu.addSeparator();
        menu.addAction(QStringLiteral("Delete"))->setEnabled(false);
        // popup() returns at once, where exec() would wait for a choice and stop the loop.
        menu.popup(QPoint(0, 0));
        QApplication::processEvents();
        menu.grab().save(out + QStringLiteral("/theme_menu_") + name + QStringLiteral(".png"));
        menu.close();
        // Removes this pass's window before the next brightness is set.
        delete window;
    }
    return 0;
}
