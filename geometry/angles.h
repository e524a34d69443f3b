// Angles: radians inside, degrees in the preferences and in files.
#pragma once

constexpr double kPi = 3.14159265358979323846;
constexpr double kFullTurn = 2 * kPi;

// The factors every file converts by, so a value converted in two places rounds alike.
constexpr double kRadiansPerDegree = kPi / 180;
constexpr double kDegreesPerRadian = 180 / kPi;

constexpr double radians(double degrees) {
    return degrees * kPi / 180;
}
