// Which copier this build is: the standard one (copyorder, directories by number through the
// directory list) or the special edition (copyspcl, directories by path). Fixed at build time.
#pragma once

#ifndef COPIER_SPECIAL_EDITION
#error "COPIER_SPECIAL_EDITION must be defined by the build (0 or 1)"
#endif

namespace copier {

inline constexpr bool kSpecialEdition = COPIER_SPECIAL_EDITION != 0;

}  // namespace copier
