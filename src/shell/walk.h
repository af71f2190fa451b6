#pragma once
// How the charts and listings walk the readings between two keys.
//
// Skipping hands SQLite the window's own tests, so the readings no test
// cares about are passed over inside the engine; row by row reads every
// reading and lets the window's tests decide. Both give the same windows,
// click for click; row by row stays as the plain reference that the
// skipping walk is checked against.
namespace tellora {

enum class Walk { Skipping, RowByRow };

// What a chart or a listing says when a step finds nothing further: going
// forward (the listings print it on the page too), and going back.
inline constexpr const char* NoAdditionalReadings = "There are no additional readings.";
inline constexpr const char* NoAdditionalReadingsBack = "No additional readings.";

Walk ReadingsWalk();
void SetReadingsWalk(Walk walk);

} // namespace tellora
