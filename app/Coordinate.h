#pragma once

namespace lantu {

// A position on the earth in degrees.
struct Coordinate
{
    double latitude = 0;
    double longitude = 0;
};

} // namespace lantu
