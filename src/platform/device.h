#pragma once

namespace norvo {

/** @brief What kind of device the app runs on. */
struct Device
{
    // The phone-only features (media library access, notifications, the
    // permissions card) check this; the desktop build is never a phone.
    static constexpr bool runsOnPhone() { return false; }
};

} // namespace norvo
