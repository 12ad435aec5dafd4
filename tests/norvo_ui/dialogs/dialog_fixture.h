/*
 * Gives dialog tests a shown window with a navigator and one page, along with helpers to find the
 * overlay on top and click in it. The start functions run a coroutine alongside the test and
 * return a shared state to poll. A test can so start a dialog's task, wait for its overlay, click
 * a button and then read the result once done is set.
 */
#pragma once

#include <memory>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "norvo_ui/dialogs/modal_overlay.h"
#include "norvo_ui/navigation/navigator.h"
#include "norvo_ui/theme/icon_font.h"
#include "norvo_ui/theme/theme_controller.h"
#include "support/icon_font_file.h"
#include "support/run_sync.h"

namespace norvo::test {

/** @brief A shown window holding a navigator with one page, themed like the app. */
class DialogFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        ModalOverlay::setAnimationsEnabled(false);
        if (!IconFont::isLoaded()) {
            IconFont::load(test::iconFontFile());
        }
        m_theme = std::make_unique<ThemeController>(nullptr, nullptr);
        m_theme->apply(*qApp);
        m_window = std::make_unique<QWidget>();
        m_window->resize(800, 600);
        // The window is the navigator's parent and deletes it, so this pointer must not be used
        // after TearDown.
        navigator = new Navigator(m_window.get());
        navigator->setGeometry(m_window->rect());
        page = new QWidget;
        navigator->pushPage([p = page]() { return p; });
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void TearDown() override
    {
        // The window goes first, so its widgets are destroyed while the theme controller still
        // exists.
        m_window.reset();
        m_theme.reset();
    }

    /** The overlay of the route on top, once it is there. */
    ModalOverlay* overlay() const
    {
        Route* top = navigator->top();
        // Null when the top route is a page or its widget is not a ModalOverlay, so callers have
        // to check.
        return top && !top->isPage() ? qobject_cast<ModalOverlay*>(top->widget()) : nullptr;
    }

    ModalOverlay* waitForOverlay() const
    {
        ModalOverlay* found = nullptr;
        // The loop keeps the latest overlay it saw, so the result is null if none was there at the
        // last look.
        waitUntil([&] { return (found = overlay()) != nullptr && found->isVisible(); });
        return found;
    }

    /** The visible button inside the overlay whose text is `text`. */
    QAbstractButton* button(const QString& text) const
    {
        ModalOverlay* o = overlay();
        if (!o)
            return nullptr;
        for (auto* b : o->findChildren<QAbstractButton*>()) {
            if (b->text() == text && b->isVisible())
                return b;
        }
        return nullptr;
    }

    void clickBarrier()
    {
        ModalOverlay* o = overlay();
        // A fatal assertion only leaves this helper; the calling test carries on after it.
        ASSERT_NE(o, nullptr);
        // A point close to the corner, meant to hit the barrier and not the dialog's content.
        QTest::mouseClick(o, Qt::LeftButton, {}, QPoint(3, 3));
    }

    void setDark(bool dark) { m_theme->setDarkForTesting(dark); }

    QWidget* window() const { return m_window.get(); }

    Navigator* navigator = nullptr;
    QWidget* page = nullptr;

private:
    std::unique_ptr<ThemeController> m_theme;
    std::unique_ptr<QWidget> m_window;
};

/** Starts a task now and keeps its result for polling. */
template<typename T>
struct Started
{
    std::optional<T> value;
    bool done = false;
};

template<typename T>
std::shared_ptr<Started<T>> start(QCoro::Task<T> task)
{
    auto state = std::make_shared<Started<T>>();
    // The task and the state are passed as parameters because a coroutine keeps those in its own
    // frame. Captures would belong to the lambda, which is gone once start returns, while the
    // coroutine may still be suspended.
    auto run = [](QCoro::Task<T> t, std::shared_ptr<Started<T>> s) -> QCoro::Task<void> {
        s->value = co_await std::move(t);
        // Set after the value, so whoever sees done can read the result. If the awaited task
        // throws, done stays false.
        s->done = true;
    };
    run(std::move(task), state);
    return state;
}

// A void task has no result to store, so a bool set to true takes its place and callers can poll
// both kinds alike.
inline std::shared_ptr<Started<bool>> start(QCoro::Task<void> task)
{
    auto state = std::make_shared<Started<bool>>();
    auto run = [](QCoro::Task<void> t, std::shared_ptr<Started<bool>> s) -> QCoro::Task<void> {
        co_await std::move(t);
        s->value = true;
        s->done = true;
    };
    run(std::move(task), state);
    return state;
}

} // namespace norvo::test
