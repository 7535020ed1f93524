#pragma once

#include <QString>

namespace displaycheck {

// Before any window exists: an empty string when a display can be used (or
// a platform is chosen explicitly), else one line saying why not.
QString WhyNoDisplay();

} // namespace displaycheck
