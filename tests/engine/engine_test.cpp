/*
 * Checks the order in which an engine starts. An engine that has not run refuses to hand out a
 * registrar. After run() returns, a service can still be added, and the entry routine finds it in
 * the shared registry, so that routine must come later, from the event loop.
 */
#include <QWidget>

#include <gtest/gtest.h>

#include <norvo/services/service_registry.h>

#include "engine/engine.h"
#include "engine/engine_view.h"
#include "support/run_sync.h"

using norvo::Engine;
using norvo::test::waitUntil;

namespace {

struct Probe
{
    static constexpr const char* kServiceName = "norvo.test_probe/1";
    int value = 0;
};

TEST(Engine, RefusesARegistrarUntilItRuns)
{
    Engine engine({}, nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(engine.registrarFor("AudioPlayerPlugin"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Cannot get plugin registrar on an engine that isn't running; call Run first.\n");
}

TEST(Engine, PluginsRegisterBeforeTheEntryRoutineRunsAndTheFirstFrameFollows)
{
    // Tells three outcomes apart: -1 when the entry routine did not run, 0 when it ran and found
    // no service, 7 when it found the Probe added below.
    int seenByEntry = -1;
    bool framed = false;
    Engine engine({QString(), QString(), QString(), {QStringLiteral("x")}}, [&](Engine& e) {
        // By now the host has registered every plug-in.
        auto* probe = norvo::ServiceRegistry::instance().get<Probe>();
        seenByEntry = probe ? probe->value : 0;
        EXPECT_EQ(e.arguments(), QStringList{QStringLiteral("x")});
        e.runApp(std::make_unique<QWidget>());
    });
    engine.setNextFrameCallback([&] { framed = true; });
    engine.run();
    NorvoPluginRegistrar* registrar = engine.registrarFor("ProbePlugin");
    ASSERT_NE(registrar, nullptr);
    EXPECT_STREQ(registrar->plugin_name, "ProbePlugin");
    registrar->add_service(registrar, Probe::kServiceName, new Probe{7},
                           [](void* p) { delete static_cast<Probe*>(p); });
    engine.forceRedraw();
    // The entry routine has not made its widget yet, so forceRedraw() must not call back at once.
    EXPECT_FALSE(framed) << "no frame before the app has drawn anything";
    ASSERT_TRUE(waitUntil([&] { return framed; }));
    EXPECT_EQ(seenByEntry, 7);
    EXPECT_NE(engine.view()->root(), nullptr);
}

} // namespace
