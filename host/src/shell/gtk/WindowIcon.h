// The 32 x 32 RGBA window icon, decoded from host/icons/oracle.ico when the app is built.
#pragma once

namespace yanhai::gtk {

inline constexpr int kWindowIconSize = 32;
extern const unsigned char kWindowIconRgba[kWindowIconSize * kWindowIconSize * 4];

}  // namespace yanhai::gtk
