// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingRanges.h"

#include <QString>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace SettingRanges {

double wireReal(double v) {
    if (!std::isfinite(v)) return v;
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", WireDecimals, v);
    return std::strtod(text, nullptr) + 0.0;
}

double Range::shown(double v) const {
    return integer ? v : wireReal(v);
}

QString Range::text(double v) const {
    return QString::number(shown(v));
}

bool Range::contains(double v) const {
    if (!std::isfinite(v)) return false;
    if (integer && v != std::trunc(v)) return false;
    if (hasZero && v == 0) return true;
    const double s = shown(v);
    return lower <= s && s <= upper;
}

} // namespace SettingRanges
