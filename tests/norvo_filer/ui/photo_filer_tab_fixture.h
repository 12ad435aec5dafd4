#pragma once

#include <memory>

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include "norvo_filer/services/photo_filer.h"
#include "norvo_filer/ui/photo_filer_tab.h"
#include "norvo_media/services/media_library.h"
#include "norvo_ui/controls/norvo_motion.h"
#include "norvo_ui/navigation/navigator.h"
#include "platform/platform_folders.h"
#include "platform/preferences.h"
#include "support/run_sync.h"
#include "support/test_dir.h"

namespace norvo::test {

inline QString labelText(const QWidget* root, const QString& objectName)
{
    const auto* label = root->findChild<QLabel*>(objectName);
    return label ? label->text() : QStringLiteral("<no %1>").arg(objectName);
}

// The button a user would press, found by what it is called.
inline QAbstractButton* button(const QWidget* root, const QString& name, bool checkable = false)
{
    for (QAbstractButton* each : root->findChildren<QAbstractButton*>())
        if ((each->accessibleName() == name || each->text() == name) &&
            each->isCheckable() == checkable)
            return each;
    return nullptr;
}

inline void click(QAbstractButton* target)
{
    ASSERT_NE(target, nullptr);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
}

// The count at the end of an entry of the tab.
inline QString countOf(const QWidget* tab, const QString& entry)
{
    QAbstractButton* row = button(tab, entry);
    const auto* count = row ? row->findChild<QLabel*>(QStringLiteral("count")) : nullptr;
    return count ? count->text() : QStringLiteral("<no entry %1>").arg(entry);
}

/** @brief A shown page stack with a filer of its own, as the home page holds them. */
class PhotoFilerTabTest : public testing::Test
{
protected:
    void SetUp() override
    {
        NorvoMotion::setEnabledForTesting(false);
        PlatformFolders::setRootForTesting(m_dir.path(QStringLiteral("support")));
        Preferences::resetInstanceForTesting();
        PhotoFilerTab::resetLastPurgeDayForTesting();
        m_filer = std::make_unique<PhotoFiler>();
        m_navigator.resize(720, 900);
        m_navigator.show();
    }
    void TearDown() override
    {
        while (m_navigator.canPop())
            m_navigator.pop();
        runSync(Preferences::instance().flush());
        MediaLibrary::setInstance(nullptr);
        Preferences::resetInstanceForTesting();
        PlatformFolders::setRootForTesting({});
        NorvoMotion::setEnabledForTesting(true);
    }

    // The home page's place for the tab: the first page of the stack.
    PhotoFilerTab* pushTab()
    {
        PhotoFiler* filer = m_filer.get();
        m_navigator.pushPage([filer] { return new PhotoFilerTab(*filer); });
        return qobject_cast<PhotoFilerTab*>(m_navigator.top()->widget());
    }

    TestDir m_dir;
    Navigator m_navigator;
    std::unique_ptr<PhotoFiler> m_filer;
};

} // namespace norvo::test
