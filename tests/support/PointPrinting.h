// Points as test failures print them: "(x,y)".
#pragma once

#include "platform/display/Geometry.h"

#include <ostream>

[[maybe_unused]] inline std::ostream& operator<<(std::ostream& out, const POINT& p)
{
    return out << "(" << p.x << "," << p.y << ")";
}
