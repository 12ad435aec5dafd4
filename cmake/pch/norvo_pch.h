// Headers that most files of a target read, parsed once per target instead
// of once per file: Qt's headers are most of what a file here costs to
// compile. A module's headers come in only when the target can reach them
// (Qt puts a module's own folder on the include path only for targets that
// link it), so a target that may not use widgets does not get them this way.
#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#if __has_include(<QObject>)
#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#endif

#if __has_include(<QImage>)
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#endif

#if __has_include(<QWidget>)
#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#endif

#if __has_include(<QCoroTask>)
#include <QCoroTask>
#endif

#if defined(NORVO_PCH_TESTS) && __has_include(<gtest/gtest.h>)
#include <gtest/gtest.h>
#if __has_include(<QTest>)
#include <QTest>
#endif
#endif
