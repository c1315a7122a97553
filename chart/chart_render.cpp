#include "chart/chart_render.h"

#include "base/text.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>

#include <algorithm>
#include <cmath>

namespace pk::chart {

namespace {

constexpr double fontSize = 12.0;
constexpr double tickLength = 4.0;
constexpr double gap = 6.0;

void setFont(cairo_t* cr) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, fontSize);
}

double textWidth(cairo_t* cr, const std::string& latin9) {
    cairo_text_extents_t e;
    std::string utf8 = toUtf8(latin9);
    cairo_text_extents(cr, utf8.c_str(), &e);
    return e.x_advance;
}

// Draws text with its reference point placed by the alignment factors
// (0 left/top, 0.5 centre, 1 right/bottom of the text box).
void drawText(cairo_t* cr, const std::string& latin9, double x, double y, double alignX, double alignY) {
    std::string utf8 = toUtf8(latin9);
    cairo_text_extents_t e;
    cairo_text_extents(cr, utf8.c_str(), &e);
    cairo_font_extents_t f;
    cairo_font_extents(cr, &f);
    double boxHeight = f.ascent + f.descent;
    cairo_move_to(cr, x - e.x_advance * alignX, y - boxHeight * alignY + f.ascent);
    cairo_show_text(cr, utf8.c_str());
}

// Ticks for an axis of the given length in pixels, at most one per
// minimum spacing; on the x axis the labels must also fit side by side.
std::vector<Tick> ticksFor(cairo_t* cr, Range range, double length, bool horizontal, bool whole = false) {
    int most = std::max(2, static_cast<int>(length / (horizontal ? 70.0 : 36.0)));
    std::vector<Tick> ticks = axisTicks(range, most, whole);
    while (horizontal && most > 2) {
        double widest = 0;
        for (const Tick& t : ticks) widest = std::max(widest, textWidth(cr, t.label));
        if (ticks.size() < 2 || widest + 2 * gap <= length / static_cast<double>(ticks.size())) break;
        ticks = axisTicks(range, --most, whole);
    }
    return ticks;
}

constexpr double lineWidth = 1.5;

// A line denser than the pixels: within each pixel column it covers the
// span from its lowest to its highest point. Filled as one bar per pixel
// column, the bars joined where the line passes from one to the next, it
// looks as the stroked line would, at a fraction of the cost: stroking
// thousands of overlapping zigzags with smoothing is what makes a full
// table slow to draw.
void drawBand(cairo_t* cr, const std::vector<Pixel>& piece) {
    struct Column {
        double x, top, bottom;
    };
    std::vector<Column> columns;
    for (const Pixel& p : piece) {
        double x = std::floor(p.x) + 0.5;
        if (!columns.empty() && columns.back().x == x) {
            columns.back().top = std::min(columns.back().top, p.y);
            columns.back().bottom = std::max(columns.back().bottom, p.y);
        } else {
            columns.push_back({x, p.y, p.y});
        }
    }
    // Neighbouring columns join: the line passes from one to the next.
    // Where they do not overlap, each reaches halfway to the other.
    std::vector<Column> own = columns;
    for (std::size_t i = 0; i + 1 < columns.size(); ++i) {
        const Column& a = own[i];
        const Column& b = own[i + 1];
        if (b.top > a.bottom) {
            double join = (a.bottom + b.top) / 2;
            columns[i].bottom = std::max(columns[i].bottom, join);
            columns[i + 1].top = std::min(columns[i + 1].top, join);
        } else if (b.bottom < a.top) {
            double join = (b.bottom + a.top) / 2;
            columns[i].top = std::min(columns[i].top, join);
            columns[i + 1].bottom = std::max(columns[i + 1].bottom, join);
        }
    }
    // Each pixel column is filled as a bar of whole pixels without
    // smoothing: whole-pixel rectangles are filled directly, while one
    // outline that runs up and down across the plot in every pixel column
    // (a noisy series) makes the edge scanner work through hundreds of
    // edges on every line of pixels.
    const double half = lineWidth / 2;
    cairo_save(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    for (const Column& c : columns) {
        double top = std::floor(c.top - half), bottom = std::ceil(c.bottom + half);
        cairo_rectangle(cr, std::floor(c.x), top, 2.0, bottom - top);
    }
    cairo_fill(cr);
    cairo_restore(cr);
}

struct LegendEntry {
    std::string name;
    double width;
};

} // namespace

Rgb seriesColour(int n) {
    static const Rgb palette[] = {{0.00, 0.27, 0.68}, {0.80, 0.20, 0.10}, {0.10, 0.55, 0.20}, {0.55, 0.25, 0.65},
                                  {0.85, 0.55, 0.00}, {0.00, 0.60, 0.65}, {0.45, 0.45, 0.45}, {0.70, 0.10, 0.45}};
    return palette[n % (sizeof palette / sizeof palette[0])];
}

Mapping drawChart(cairo_t* cr, const ChartPicture& picture, int width, int height) {
    cairo_save(cr);
    setFont(cr);
    cairo_font_extents_t font;
    cairo_font_extents(cr, &font);
    const double lineHeight = std::ceil(font.ascent + font.descent);

    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_fill(cr);

    const Range xRange = shownRangeX(picture.view, picture.series);
    const Range yRange = shownRangeY(picture.view, picture.series);

    // Legend entries laid out in rows above the plot.
    std::vector<LegendEntry> legend;
    for (const Series& s : picture.series) legend.push_back({s.name, 24 + textWidth(cr, s.name) + 16});
    double top = gap;
    if (!picture.title.empty()) top += lineHeight + gap;
    int legendRows = 0;
    {
        double x = 0;
        for (const LegendEntry& e : legend) {
            if (legendRows == 0 || x + e.width > width - 2 * gap) {
                ++legendRows;
                x = 0;
            }
            x += e.width;
        }
    }
    const double legendTop = top;
    top += legendRows * lineHeight + (legendRows ? gap : 0) + lineHeight / 2;

    const double bottom = tickLength + gap + lineHeight + (picture.xTitle.empty() ? 0 : lineHeight + gap) + gap;
    double plotHeight = std::max(10.0, height - top - bottom);
    std::vector<Tick> yTicks = ticksFor(cr, yRange, plotHeight, false);
    double labelWidth = 0;
    for (const Tick& t : yTicks) labelWidth = std::max(labelWidth, textWidth(cr, t.label));
    const double left = gap + labelWidth + gap + tickLength;
    double plotWidth = std::max(10.0, width - left - 3 * gap - 16);
    std::vector<Tick> xTicks = ticksFor(cr, xRange, plotWidth, true, picture.wholeX);
    if (!xTicks.empty()) {
        // Room for half of the last label right of the plot.
        double half = textWidth(cr, xTicks.back().label) / 2;
        plotWidth = std::max(10.0, width - left - std::max(2 * gap, half + gap));
    }

    Mapping m;
    m.x = xRange;
    m.y = yRange;
    m.left = std::round(left) + 0.5;
    m.top = std::round(top) + 0.5;
    m.width = std::round(plotWidth);
    m.height = std::round(plotHeight);

    // Title and legend.
    cairo_set_source_rgb(cr, 0, 0, 0);
    if (!picture.title.empty()) drawText(cr, picture.title, width / 2.0, gap, 0.5, 0);
    {
        double x = gap, y = legendTop;
        int row = 0;
        for (std::size_t i = 0; i < legend.size(); ++i) {
            if (row == 0 || x + legend[i].width > width - gap) {
                if (row > 0) y += lineHeight;
                ++row;
                x = gap;
            }
            Rgb c = seriesColour(static_cast<int>(i));
            cairo_set_source_rgb(cr, c.r, c.g, c.b);
            cairo_set_line_width(cr, 2.0);
            cairo_move_to(cr, x, y + lineHeight / 2);
            cairo_line_to(cr, x + 18, y + lineHeight / 2);
            cairo_stroke(cr);
            cairo_set_source_rgb(cr, 0, 0, 0);
            drawText(cr, legend[i].name, x + 24, y, 0, 0);
            x += legend[i].width;
        }
    }

    // Grid lines and ticks.
    cairo_set_line_width(cr, 1.0);
    for (const Tick& t : yTicks) {
        double y = std::round(m.toPixelY(t.value)) + 0.5;
        cairo_set_source_rgb(cr, 0.88, 0.88, 0.88);
        cairo_move_to(cr, m.left, y);
        cairo_line_to(cr, m.left + m.width, y);
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_move_to(cr, m.left - tickLength, y);
        cairo_line_to(cr, m.left, y);
        cairo_stroke(cr);
        drawText(cr, t.label, m.left - tickLength - gap / 2, y, 1, 0.5);
    }
    for (const Tick& t : xTicks) {
        double x = std::round(m.toPixelX(t.value)) + 0.5;
        cairo_set_source_rgb(cr, 0.88, 0.88, 0.88);
        cairo_move_to(cr, x, m.top);
        cairo_line_to(cr, x, m.top + m.height);
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_move_to(cr, x, m.top + m.height);
        cairo_line_to(cr, x, m.top + m.height + tickLength);
        cairo_stroke(cr);
        drawText(cr, t.label, x, m.top + m.height + tickLength + 2, 0.5, 0);
    }
    if (!picture.xTitle.empty())
        drawText(cr, picture.xTitle, m.left + m.width / 2, m.top + m.height + tickLength + 2 + lineHeight + gap, 0.5,
                 0);

    // The series, clipped to the plot area.
    cairo_save(cr);
    cairo_rectangle(cr, m.left, m.top, m.width, m.height);
    cairo_clip(cr);
    cairo_set_line_width(cr, lineWidth);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The quicker smoothing looks the same for lines of this width and
    // takes a third of the time (vector files ignore it).
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_FAST);
    for (std::size_t i = 0; i < picture.series.size(); ++i) {
        Rgb c = seriesColour(static_cast<int>(i));
        cairo_set_source_rgb(cr, c.r, c.g, c.b);
        std::vector<std::vector<Pixel>> pieces = decimate(picture.series[i], m);
        for (const auto& piece : pieces) {
            if (piece.size() == 1) {
                // A point between gaps: a dot.
                cairo_new_sub_path(cr);
                cairo_arc(cr, piece[0].x, piece[0].y, 2.0, 0, 2 * M_PI);
                cairo_fill(cr);
            } else if (piece.size() > 2 * (std::fabs(piece.back().x - piece.front().x) + 1)) {
                // More than two points per pixel column: the line runs up
                // and down inside the columns.
                drawBand(cr, piece);
            } else {
                cairo_move_to(cr, piece[0].x, piece[0].y);
                for (std::size_t k = 1; k < piece.size(); ++k) cairo_line_to(cr, piece[k].x, piece[k].y);
                cairo_stroke(cr);
            }
        }
    }
    cairo_restore(cr);

    // Frame.
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 1.0);
    cairo_rectangle(cr, m.left, m.top, m.width, m.height);
    cairo_stroke(cr);
    cairo_restore(cr);
    return m;
}

bool imageFormatFor(const std::string& path, ImageFormat& format) {
    std::string lower = toLower(path);
    if (endsWith(lower, ".png")) format = ImageFormat::Png;
    else if (endsWith(lower, ".svg")) format = ImageFormat::Svg;
    else if (endsWith(lower, ".pdf")) format = ImageFormat::Pdf;
    else return false;
    return true;
}

std::string exportChart(const ChartPicture& picture, const std::string& path, ImageFormat format, int width,
                        int height) {
    if (width < 50 || height < 50 || width > 20000 || height > 20000)
        return "Bildgr\xf6\xdf" "e au\xdf" "erhalb 50 bis 20000";
    cairo_surface_t* surface = nullptr;
    switch (format) {
    case ImageFormat::Png: surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height); break;
    case ImageFormat::Svg:
        surface = cairo_svg_surface_create(path.c_str(), width, height);
        // Sized in pixels like the PNG, not in points.
        cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_USER);
        break;
    case ImageFormat::Pdf: surface = cairo_pdf_surface_create(path.c_str(), width, height); break;
    }
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        std::string why = cairo_status_to_string(cairo_surface_status(surface));
        cairo_surface_destroy(surface);
        return why;
    }
    cairo_t* cr = cairo_create(surface);
    drawChart(cr, picture, width, height);
    cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    if (status == CAIRO_STATUS_SUCCESS && format == ImageFormat::Png)
        status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_finish(surface);
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    return status == CAIRO_STATUS_SUCCESS ? std::string() : std::string(cairo_status_to_string(status));
}

} // namespace pk::chart
