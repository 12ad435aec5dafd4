/*
 * Checks how the app learns the desktop's light or dark preference: decoding portal values,
 * falling back to light when no usable answer comes, and following later changes.
 * DesktopAppearance asks while it is being constructed, so the fake portal answers from its own
 * thread on a private bus. Tests read isKnown() beside brightness() to tell a real answer from the
 * fallback.
 */
#include <QDBusArgument>
#include <QDBusVariant>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "fake_portal.h"
#include "norvo_ui/theme/desktop_appearance.h"

namespace norvo {
namespace {

// Nests the value in depth D-Bus variants, and depth 0 returns it unchanged. One layer is the
// shape of a ReadOne answer from the fake portal, two that of Read.
QVariant wrapped(const QVariant& value, int depth)
{
    QVariant v = value;
    for (int i = 0; i < depth; ++i)
        v = QVariant::fromValue(QDBusVariant(v));
    return v;
}

TEST(DesktopAppearanceTest, PortalValuesMapToBrightness)
{
    struct Case
    {
        QVariant value;
        std::optional<Brightness> expected;
    };
    // 1 means dark, 0 and 2 mean light. Another number, a string or an empty variant gives nullopt
    // instead of light, so an unusable answer stays distinct from a real one.
    const Case cases[] = {
        {QVariant::fromValue(1u), Brightness::dark},
        {QVariant::fromValue(0u), Brightness::light},
        {QVariant::fromValue(2u), Brightness::light},
        {QVariant::fromValue(7u), std::nullopt},
        {QVariant(QStringLiteral("dark")), std::nullopt},
        {QVariant(), std::nullopt},
        {wrapped(QVariant::fromValue(1u), 1), Brightness::dark},
        {wrapped(QVariant::fromValue(1u), 2), Brightness::dark},
        {wrapped(QVariant::fromValue(2u), 2), Brightness::light},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(DesktopAppearance::fromPortalValue(cases[i].value), cases[i].expected);
    }
}

TEST(DesktopAppearanceTest, NoBusMeansLight)
{
    // Constructing from a name only looks up an existing connection; an unknown name gives a
    // disconnected object.
    const QDBusConnection none(QStringLiteral("norvo-no-such-connection"));
    ASSERT_FALSE(none.isConnected());
    DesktopAppearance appearance(none);
    EXPECT_EQ(appearance.brightness(), Brightness::light);
    EXPECT_FALSE(appearance.isKnown());
}

class PortalTest : public testing::Test
{
protected:
    void SetUp() override
    {
        bus = std::make_unique<test::PrivateBus>();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can rely on a
        // running bus.
        ASSERT_TRUE(bus->ready()) << "dbus-daemon did not start";
    }
    void TearDown() override { bus.reset(); }

    std::unique_ptr<test::PrivateBus> bus;
};

TEST_F(PortalTest, BusWithoutPortalFallsBackToLight)
{
    DesktopAppearance appearance(bus->appSide());
    EXPECT_EQ(appearance.brightness(), Brightness::light);
    EXPECT_FALSE(appearance.isKnown());
}

// Start-up must not hang on a portal that does not answer. This one answers
// dark by itself only after ten seconds, far past any wait the app may make,
// so an app that waited for it would come back dark.
TEST_F(PortalTest, APortalThatDoesNotAnswerIsGivenUpOnAndTheLookStaysLight)
{
    test::FakePortal* portal = bus->servePortal(1, true);
    portal->holdAnswers(std::chrono::seconds(10));
    DesktopAppearance appearance(bus->appSide());
    // Must come before the bus is destroyed: its destructor joins the portal's thread, which could
    // otherwise stay blocked for the rest of the ten seconds.
    portal->release();
    EXPECT_EQ(appearance.brightness(), Brightness::light);
    EXPECT_FALSE(appearance.isKnown());
    // It did ask: light is the fallback, not the result of never asking.
    EXPECT_TRUE(test::waitUntil([&] { return portal->calls() == 1; }));
}

TEST_F(PortalTest, ReadsThePreferenceWithEitherMethod)
{
    for (const bool hasReadOne : {true, false}) {
        SCOPED_TRACE(hasReadOne ? "ReadOne" : "Read only");
        // Each pass needs its own bus. The destructor closes the named connections, which
        // connectToBus would otherwise hand back still tied to the previous daemon.
        test::PrivateBus own;
        ASSERT_TRUE(own.ready());
        test::FakePortal* portal = own.servePortal(1, hasReadOne);
        DesktopAppearance appearance(own.appSide());
        EXPECT_TRUE(appearance.isKnown());
        EXPECT_EQ(appearance.brightness(), Brightness::dark);
        // Without ReadOne, the refused call is counted as well as the Read that follows it.
        EXPECT_EQ(portal->calls(), hasReadOne ? 1 : 2);
    }
}

TEST_F(PortalTest, FollowsTheSettingWhenItChanges)
{
    bus->servePortal(0, true);
    DesktopAppearance appearance(bus->appSide());
    ASSERT_EQ(appearance.brightness(), Brightness::light);
    QSignalSpy spy(&appearance, &DesktopAppearance::brightnessChanged);

    ASSERT_TRUE(bus->announceUntil(1, [&] { return !spy.isEmpty(); }));
    EXPECT_EQ(appearance.brightness(), Brightness::dark);
    // takeFirst also empties the spy, so the count below starts from zero.
    EXPECT_EQ(spy.takeFirst().at(0).value<Brightness>(), Brightness::dark);

    // The same value again is no change.
    bus->announce(1);
    // Signals arrive in order, so the repeated 1 is handled before this 2. Had it emitted a
    // change, the spy would hold two entries or the brightness would still be dark.
    bus->announce(2);
    ASSERT_TRUE(spy.wait(5000));
    EXPECT_EQ(spy.size(), 1);
    EXPECT_EQ(appearance.brightness(), Brightness::light);
}

} // namespace
} // namespace norvo
