// The lightest Qt Widgets program that shows what the program's frame
// shows: a 1280 × 720 window at (10, 10) with one label. With
// NORVO_LOG_STARTUP set it writes the same start-up lines as the program,
// so that compare.sh times both from launch to first frame on screen.

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <norvo/startup_log.h>

int main(int argc, char** argv)
{
    norvo::startup::begin();
    norvo::startup::mark("main");
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Start-up floor"));
    auto* layout = new QVBoxLayout(&window);
    auto* label = new QLabel(QStringLiteral("Norvo Palen Files"), &window);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    window.setGeometry(10, 10, 1280, 720);
    window.show();
    norvo::startup::mark("window shown");
    norvo::startup::markFirstFrame(window.windowHandle());
    return QApplication::exec();
}
