#pragma once

#include <QFileInfo>
#include <QString>
#include <QStringList>

namespace norvo::test {

// The icon font as the program loads it: the build's unpacked file, which
// opens in milliseconds (the WOFF2 takes most of a second to decode), with
// the filled style beside it. Before the build has laid the assets out, the
// npm package's WOFF2 is the same font.
inline QString iconFontFile()
{
    const QString fonts = qEnvironmentVariable("NORVO_BUILD_DIR") + QStringLiteral("/data/assets/fonts/");
    for (const QString& name : {QStringLiteral("material-symbols-outlined.ttf"),
                                QStringLiteral("material-symbols-outlined.woff2")}) {
        if (QFileInfo::exists(fonts + name))
            return fonts + name;
    }
    return qEnvironmentVariable("NORVO_SOURCE_DIR") +
           QStringLiteral("/node_modules/material-symbols/material-symbols-outlined.woff2");
}

} // namespace norvo::test
