// Drawing the chart with cairo: axes with ticks and labels, the series as
// lines (gaps left open), a legend. Used by the chart window for the screen
// and the clipboard and headless for image files.
#pragma once

#include "chart/chart_model.h"

#include <cairo.h>

#include <string>
#include <vector>

namespace pk::chart {

// What a picture shows.
struct ChartPicture {
    std::vector<Series> series;
    ChartView view;
    std::string xTitle; // ISO-8859-15, under the x axis
    std::string title;  // above the plot; may be empty
    bool wholeX = false; // x holds row numbers: no ticks between them
};

// Colour of the n-th series, RGB 0..1.
struct Rgb {
    double r, g, b;
};
Rgb seriesColour(int n);

// Draws the picture into a width x height area of a cairo context at its
// origin and returns the mapping of the plot area (for pointer lookups).
Mapping drawChart(cairo_t* cr, const ChartPicture& picture, int width, int height);

enum class ImageFormat { Png, Svg, Pdf };

// The format a file name asks for by its extension (".png", ".svg",
// ".pdf", any letter case); false for others.
bool imageFormatFor(const std::string& path, ImageFormat& format);

// Writes the picture to a file of the given format and size in pixels
// (points for PDF). Returns an empty text on success, otherwise what failed.
std::string exportChart(const ChartPicture& picture, const std::string& path, ImageFormat format, int width,
                        int height);

} // namespace pk::chart
