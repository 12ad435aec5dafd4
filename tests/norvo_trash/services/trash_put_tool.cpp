// trash_put_tool ROOT FILE...: puts each file into ROOT's bin, one call per file.
#include <cstdio>

#include <QCoreApplication>
#include <QTimer>

#include <QCoroTask>

#include "norvo_trash/services/trash.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2)
        return 2;
    const QString root = args.first();
    norvo::NorvoTrash trash([root]() -> QCoro::Task<QStringList> { co_return QStringList{root}; });
    int code = 0;
    auto run = [&]() -> QCoro::Task<void> {
        try {
            for (const QString& file : args.mid(1))
                co_await trash.putAll({file});
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            // A throw leaves the loop, so files after the failing one stay where they are and the
            // program ends with 1.
            code = 1;
        }
        QCoreApplication::exit(code);
    };
    // exit() has no effect before exec() is running, so the work starts from a zero timer inside
    // the event loop.
    QTimer::singleShot(0, [&] { run(); });
    return app.exec();
}
