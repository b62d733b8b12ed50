// The strokes of the casual hand-drawn font the content generator draws:
// for each printable character a few polylines on a grid where the cap
// line is y = 0, the baseline y = 6 and descenders reach y = 8.
#pragma once

#include <string>
#include <vector>

namespace content {

struct Point {
    double x, y;
};
typedef std::vector<Point> Polyline;

// The polylines of a character code, parsed from its stroke text: points
// "x,y" and elliptic arcs "(cx,cy,rx,ry,from,to)" (angles in degrees, 90
// pointing down) joined into one polyline, polylines separated by "|".
// Empty for a code without strokes.
std::vector<Polyline> glyphStrokes(int code);

// The stroke text of a code (for tests of the parser), "" when none.
const char* glyphStrokeText(int code);

std::vector<Polyline> parseStrokes(const std::string& text);

}  // namespace content
