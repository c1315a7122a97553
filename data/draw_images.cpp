// Draws Parlotek's pictures (window icon, logo, toolbar and list icons) and
// its help document, at build time, with cairo. The pictures are written as
// PNG data into a C++ source that is compiled into the program; the help
// document is written as Parlotek.pdf into the program directory.
//
//   draw_images OUTPUT.cpp OUTPUT.pdf
//
// With --icons it draws the window icon as the desktop's application icon
// instead: an SVG and PNGs of the usual sizes in a hicolor icon-theme tree.
//
//   draw_images --icons DIR NAME    (DIR/hicolor/SIZExSIZE/apps/NAME.png, ...)
#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Picture {
    std::string name;
    int width, height;
    std::function<void(cairo_t*)> draw;
};

void rgb(cairo_t* c, int r, int g, int b, double a = 1.0) { cairo_set_source_rgba(c, r / 255.0, g / 255.0, b / 255.0, a); }

// Traces the outline clockwise from the top-right corner as four quarter arcs that cairo joins
// with straight edges. The new sub-path keeps the first arc from being joined by a line to
// whatever point was current before.
void roundedRect(cairo_t* c, double x, double y, double w, double h, double r) {
    cairo_new_sub_path(c);
    cairo_arc(c, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(c, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(c, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(c, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(c);
}

// The point x, y is the start of the baseline, not the top-left corner, so the text rises above y
// by about the font size.
void text(cairo_t* c, const char* s, double x, double y, double size, bool bold = true,
          const char* family = "DejaVu Sans") {
    cairo_select_font_face(c, family, CAIRO_FONT_SLANT_NORMAL, bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(c, size);
    cairo_move_to(c, x, y);
    cairo_show_text(c, s);
}

// Centres the inked glyphs, not the advance box, by subtracting the x bearing. For example, with
// cx 8, ink width 6 and x bearing 1, drawing starts at 4 and the ink covers 5 to 11, centred on 8.
void centredText(cairo_t* c, const char* s, double cx, double baseline, double size, bool bold = true) {
    cairo_select_font_face(c, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(c, size);
    cairo_text_extents_t e;
    cairo_text_extents(c, s, &e);
    cairo_move_to(c, cx - e.width / 2 - e.x_bearing, baseline);
    cairo_show_text(c, s);
}

// A round badge with a symbol: the list icons and the information sign.
void badge(cairo_t* c, double size, int r, int g, int b, const char* symbol) {
    // The radius is 0.8 below half the size, so the 1-wide rim (0.5 each side) ends 0.3 inside the
    // surface. On 16 the radius is 7.2 and the outer edge is 7.7.
    cairo_arc(c, size / 2, size / 2, size / 2 - 0.8, 0, 2 * M_PI);
    rgb(c, r, g, b);
    cairo_fill_preserve(c);
    // The rim is the fill colour with each channel halved, for example 40,110,210 becomes
    // 20,55,105; the integer division rounds down.
    rgb(c, r / 2, g / 2, b / 2);
    cairo_set_line_width(c, 1);
    cairo_stroke(c);
    rgb(c, 255, 255, 255);
    // The symbol's baseline sits at 0.78 of the size with a font of 0.72 of the size, on 16 that
    // is baseline 12.48 and font 11.52, which puts the glyph roughly in the middle of the circle.
    centredText(c, symbol, size / 2, size * 0.78, size * 0.72);
}

// A sheet of paper, the base of the file icons.
void sheet(cairo_t* c) {
    // Coordinates on half units put the 1-wide stroke on pixel centres of the 16 x 16 image, so
    // the edges cover whole pixels. The cut from 10.5 to 13.5 is the folded corner.
    cairo_move_to(c, 3.5, 1.5);
    cairo_line_to(c, 10.5, 1.5);
    cairo_line_to(c, 13.5, 4.5);
    cairo_line_to(c, 13.5, 14.5);
    cairo_line_to(c, 3.5, 14.5);
    cairo_close_path(c);
    rgb(c, 255, 255, 255);
    cairo_fill_preserve(c);
    rgb(c, 90, 90, 110);
    cairo_set_line_width(c, 1);
    cairo_stroke(c);
}

void folder(cairo_t* c) {
    cairo_move_to(c, 1.5, 4.5);
    cairo_line_to(c, 6, 4.5);
    cairo_line_to(c, 7.5, 6);
    cairo_line_to(c, 14.5, 6);
    cairo_line_to(c, 14.5, 13.5);
    cairo_line_to(c, 1.5, 13.5);
    cairo_close_path(c);
    rgb(c, 240, 200, 90);
    cairo_fill_preserve(c);
    rgb(c, 150, 110, 30);
    cairo_set_line_width(c, 1);
    cairo_stroke(c);
}

void disk(cairo_t* c) {
    // The body of the disk; the light rectangle at the top and the pale one at the bottom are
    // filled over it afterwards, so their order matters.
    roundedRect(c, 1.5, 1.5, 13, 13, 1.5);
    rgb(c, 60, 90, 170);
    cairo_fill_preserve(c);
    rgb(c, 30, 45, 100);
    cairo_set_line_width(c, 1);
    cairo_stroke(c);
    cairo_rectangle(c, 4, 2, 8, 5);
    rgb(c, 235, 235, 240);
    cairo_fill(c);
    cairo_rectangle(c, 4, 9.5, 8, 5);
    rgb(c, 200, 210, 230);
    cairo_fill(c);
}

void magnifier(cairo_t* c, double cx, double cy, double r) {
    cairo_set_line_width(c, 2);
    rgb(c, 60, 60, 70);
    cairo_arc(c, cx, cy, r, 0, 2 * M_PI);
    cairo_stroke(c);
    cairo_set_line_width(c, 2.5);
    // The handle starts at 0.7 r along the diagonal, about where the ring lies (0.7 times the
    // square root of 2 is near 1), and runs out to 1.9 r.
    cairo_move_to(c, cx + r * 0.7, cy + r * 0.7);
    cairo_line_to(c, cx + r * 1.9, cy + r * 1.9);
    cairo_stroke(c);
}

void clipboard(cairo_t* c) {
    roundedRect(c, 2.5, 2.5, 11, 12, 1);
    rgb(c, 170, 120, 60);
    cairo_fill_preserve(c);
    rgb(c, 100, 70, 30);
    cairo_set_line_width(c, 1);
    cairo_stroke(c);
    cairo_rectangle(c, 4, 5, 8, 8.5);
    rgb(c, 255, 255, 255);
    cairo_fill(c);
    cairo_rectangle(c, 5.5, 1.5, 5, 2.5);
    rgb(c, 150, 150, 160);
    cairo_fill(c);
}

std::vector<Picture> pictures() {
    std::vector<Picture> p;
    // The icon is drawn on a 48 x 48 grid; drawIcons scales this same function to the other theme
    // sizes.
    p.push_back({"app_icon", 48, 48, [](cairo_t* c) {
        roundedRect(c, 2, 2, 44, 44, 8);
        cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, 48);
        cairo_pattern_add_color_stop_rgb(g, 0, 0.15, 0.35, 0.75);
        cairo_pattern_add_color_stop_rgb(g, 1, 0.05, 0.15, 0.45);
        cairo_set_source(c, g);
        cairo_fill(c);
        cairo_pattern_destroy(g);
        // a serial plug: trapezoid with pins
        cairo_move_to(c, 9, 15);
        cairo_line_to(c, 39, 15);
        cairo_line_to(c, 35, 31);
        cairo_line_to(c, 13, 31);
        cairo_close_path(c);
        rgb(c, 230, 232, 240);
        cairo_fill(c);
        rgb(c, 20, 40, 90);
        // Upper row: five pins 5 apart at x 14 to 34. The lower row below has four pins shifted by
        // 2.5 to sit between them, at x 16.5 to 31.5.
        for (int i = 0; i < 5; ++i) {
            cairo_arc(c, 14 + i * 5, 20, 1.6, 0, 2 * M_PI);
            cairo_fill(c);
        }
        for (int i = 0; i < 4; ++i) {
            cairo_arc(c, 16.5 + i * 5, 26, 1.6, 0, 2 * M_PI);
            cairo_fill(c);
        }
        // The yellow line from the narrow end of the trapezoid down to y 42 is drawn last so it
        // lies on top of the plug.
        rgb(c, 255, 200, 40);
        cairo_set_line_width(c, 3);
        cairo_move_to(c, 24, 31);
        cairo_line_to(c, 24, 42);
        cairo_stroke(c);
    }});
    p.push_back({"logo", 142, 32, [](cairo_t* c) {
        cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 142, 0);
        cairo_pattern_add_color_stop_rgb(g, 0, 0.10, 0.30, 0.70);
        cairo_pattern_add_color_stop_rgb(g, 1, 0.05, 0.15, 0.45);
        roundedRect(c, 0.5, 0.5, 141, 31, 5);
        cairo_set_source(c, g);
        cairo_fill(c);
        cairo_pattern_destroy(g);
        rgb(c, 255, 200, 40);
        cairo_set_line_width(c, 2);
        // a square wave: bits on a line
        double x = 8;
        // Each bit is 5 units wide, high at y 10 and low at y 22. Starting at x 8, the five bits
        // end at x 33 and the wave then drops to the low line. The word starts at 42, leaving a
        // gap after it.
        cairo_move_to(c, x, 22);
        for (int b : {1, 0, 1, 1, 0}) {
            double y = b ? 10 : 22;
            cairo_line_to(c, x, y);
            x += 5;
            cairo_line_to(c, x, y);
        }
        cairo_line_to(c, x, 22);
        cairo_stroke(c);
        rgb(c, 255, 255, 255);
        text(c, "Parlotek", 42, 23, 19);
    }});
    p.push_back({"about_background", 320, 210, [](cairo_t* c) {
        cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, 210);
        cairo_pattern_add_color_stop_rgb(g, 0, 0.93, 0.95, 1.0);
        cairo_pattern_add_color_stop_rgb(g, 1, 0.80, 0.86, 0.96);
        cairo_rectangle(c, 0, 0, 320, 210);
        cairo_set_source(c, g);
        cairo_fill(c);
        cairo_pattern_destroy(g);
        rgb(c, 40, 80, 160, 0.10);
        cairo_set_line_width(c, 3);
        // The wave starts at -10 and one period is 36 units (18 high, 18 low). The loop runs until
        // x reaches 330, so the pattern covers both edges of the 320-wide picture.
        double x = -10;
        cairo_move_to(c, x, 190);
        while (x < 330) {
            cairo_line_to(c, x, 160);
            x += 18;
            cairo_line_to(c, x, 160);
            cairo_line_to(c, x, 190);
            x += 18;
            cairo_line_to(c, x, 190);
        }
        cairo_stroke(c);
    }});
    p.push_back({"info_32", 32, 32, [](cairo_t* c) { badge(c, 32, 40, 110, 210, "i"); }});
    p.push_back({"warn_32", 32, 32, [](cairo_t* c) { badge(c, 32, 230, 140, 20, "!"); }});
    // list icons of the protocol
    p.push_back({"proto_command", 16, 16, [](cairo_t* c) { badge(c, 16, 215, 30, 30, "!"); }});
    p.push_back({"proto_query", 16, 16, [](cairo_t* c) { badge(c, 16, 30, 80, 220, "?"); }});
    p.push_back({"proto_answer", 16, 16, [](cairo_t* c) { badge(c, 16, 30, 160, 50, "="); }});
    // toolbar icons
    p.push_back({"quit", 16, 16, [](cairo_t* c) {
        cairo_set_line_width(c, 2);
        rgb(c, 200, 30, 30);
        // The arc leaves a gap of 0.6 radians on each side of the top, where the vertical bar of
        // the power symbol is stroked next.
        cairo_arc(c, 8, 9, 5.5, -M_PI / 2 + 0.6, 3 * M_PI / 2 - 0.6);
        cairo_stroke(c);
        cairo_move_to(c, 8, 1.5);
        cairo_line_to(c, 8, 8);
        cairo_stroke(c);
    }});
    p.push_back({"help", 16, 16, [](cairo_t* c) { badge(c, 16, 40, 140, 70, "?"); }});
    p.push_back({"about", 16, 16, [](cairo_t* c) { badge(c, 16, 40, 110, 210, "i"); }});
    p.push_back({"new", 16, 16, [](cairo_t* c) {
        // The yellow dot is filled after the sheet so it covers the sheet's upper-right corner.
        sheet(c);
        rgb(c, 240, 190, 0);
        cairo_arc(c, 12, 4, 3, 0, 2 * M_PI);
        cairo_fill(c);
    }});
    p.push_back({"open", 16, 16, [](cairo_t* c) { folder(c); }});
    p.push_back({"save", 16, 16, [](cairo_t* c) { disk(c); }});
    p.push_back({"restore_order", 16, 16, [](cairo_t* c) {
        rgb(c, 60, 60, 70);
        cairo_set_line_width(c, 1.5);
        for (int i = 0; i < 4; ++i) {
            cairo_move_to(c, 2, 3.5 + i * 3.5);
            cairo_line_to(c, 9, 3.5 + i * 3.5);
            cairo_stroke(c);
        }
        rgb(c, 30, 120, 30);
        cairo_move_to(c, 12, 2);
        cairo_line_to(c, 12, 14);
        cairo_stroke(c);
        cairo_move_to(c, 9.5, 11);
        cairo_line_to(c, 12, 14);
        cairo_line_to(c, 14.5, 11);
        cairo_stroke(c);
    }});
    p.push_back({"search", 16, 16, [](cairo_t* c) { magnifier(c, 6.5, 6.5, 4); }});
    p.push_back({"prepare", 16, 16, [](cairo_t* c) {
        sheet(c);
        rgb(c, 30, 140, 30);
        cairo_set_line_width(c, 2);
        cairo_move_to(c, 5, 9);
        cairo_line_to(c, 7.5, 12);
        cairo_line_to(c, 12, 5);
        cairo_stroke(c);
    }});
    p.push_back({"start", 16, 16, [](cairo_t* c) {
        cairo_move_to(c, 4, 2);
        cairo_line_to(c, 14, 8);
        cairo_line_to(c, 4, 14);
        cairo_close_path(c);
        rgb(c, 30, 160, 40);
        cairo_fill_preserve(c);
        rgb(c, 10, 80, 20);
        cairo_set_line_width(c, 1);
        cairo_stroke(c);
    }});
    p.push_back({"pause", 16, 16, [](cairo_t* c) {
        rgb(c, 220, 150, 0);
        cairo_rectangle(c, 3.5, 2.5, 3.5, 11);
        cairo_rectangle(c, 9, 2.5, 3.5, 11);
        cairo_fill(c);
    }});
    p.push_back({"stop", 16, 16, [](cairo_t* c) {
        roundedRect(c, 2.5, 2.5, 11, 11, 1.5);
        rgb(c, 210, 30, 30);
        cairo_fill(c);
    }});
    p.push_back({"port", 16, 16, [](cairo_t* c) {
        cairo_move_to(c, 1.5, 4.5);
        cairo_line_to(c, 14.5, 4.5);
        cairo_line_to(c, 12.5, 11.5);
        cairo_line_to(c, 3.5, 11.5);
        cairo_close_path(c);
        rgb(c, 200, 205, 215);
        cairo_fill_preserve(c);
        rgb(c, 60, 60, 80);
        cairo_set_line_width(c, 1);
        cairo_stroke(c);
        for (int i = 0; i < 4; ++i) {
            cairo_arc(c, 4.5 + i * 2.4, 7, 0.8, 0, 2 * M_PI);
            cairo_fill(c);
        }
        for (int i = 0; i < 3; ++i) {
            cairo_arc(c, 5.7 + i * 2.4, 9.3, 0.8, 0, 2 * M_PI);
            cairo_fill(c);
        }
    }});
    p.push_back({"info_empty", 16, 16, [](cairo_t* c) {
        sheet(c);
    }});
    p.push_back({"info_present", 16, 16, [](cairo_t* c) {
        sheet(c);
        rgb(c, 40, 80, 180);
        cairo_set_line_width(c, 1);
        for (int i = 0; i < 4; ++i) {
            cairo_move_to(c, 5, 5.5 + i * 2.5);
            cairo_line_to(c, 12, 5.5 + i * 2.5);
            cairo_stroke(c);
        }
    }});
    p.push_back({"clipboard", 16, 16, [](cairo_t* c) { clipboard(c); }});
    p.push_back({"fit_columns", 16, 16, [](cairo_t* c) {
        rgb(c, 60, 60, 70);
        cairo_set_line_width(c, 1);
        cairo_rectangle(c, 1.5, 3.5, 13, 9);
        cairo_stroke(c);
        cairo_move_to(c, 8, 3.5);
        cairo_line_to(c, 8, 12.5);
        cairo_stroke(c);
        rgb(c, 30, 100, 200);
        cairo_set_line_width(c, 1.5);
        cairo_move_to(c, 3, 8);
        cairo_line_to(c, 7, 8);
        cairo_move_to(c, 9, 8);
        cairo_line_to(c, 13, 8);
        cairo_stroke(c);
    }});
    // The workbook of the spreadsheet output: a sheet with a green grid.
    p.push_back({"workbook", 16, 16, [](cairo_t* c) {
        sheet(c);
        rgb(c, 30, 130, 60);
        cairo_rectangle(c, 5, 5, 7, 7.5);
        cairo_fill(c);
        rgb(c, 255, 255, 255);
        cairo_set_line_width(c, 0.8);
        for (int i = 1; i < 3; ++i) {
            // Two inner lines in each direction split the 7 x 7.5 green block into 3 x 3 cells.
            // The verticals are at 5 + 7/3 and 5 + 14/3; the horizontals are at 7.5 and 10.
            cairo_move_to(c, 5 + i * 7 / 3.0, 5);
            cairo_line_to(c, 5 + i * 7 / 3.0, 12.5);
            cairo_move_to(c, 5, 5 + i * 2.5);
            cairo_line_to(c, 12, 5 + i * 2.5);
        }
        cairo_stroke(c);
    }});
    // The list options (time stamps, hex trace, CSV form): a clock face.
    p.push_back({"list_options", 16, 16, [](cairo_t* c) {
        cairo_arc(c, 8, 8, 6.5, 0, 2 * 3.14159265);
        rgb(c, 255, 255, 255);
        cairo_fill_preserve(c);
        rgb(c, 60, 60, 70);
        cairo_set_line_width(c, 1.2);
        cairo_stroke(c);
        cairo_move_to(c, 8, 8);
        cairo_line_to(c, 8, 3.5);
        cairo_move_to(c, 8, 8);
        cairo_line_to(c, 11, 9.5);
        cairo_stroke(c);
    }});
    p.push_back({"chart", 16, 16, [](cairo_t* c) {
        // Axes and a rising, noisy line.
        rgb(c, 60, 60, 70);
        cairo_set_line_width(c, 1);
        cairo_move_to(c, 2.5, 1.5);
        cairo_line_to(c, 2.5, 13.5);
        cairo_line_to(c, 15, 13.5);
        cairo_stroke(c);
        rgb(c, 30, 100, 200);
        cairo_set_line_width(c, 1.5);
        cairo_move_to(c, 4, 12);
        cairo_line_to(c, 7, 8);
        cairo_line_to(c, 9, 9.5);
        cairo_line_to(c, 11.5, 5);
        cairo_line_to(c, 14.5, 3);
        cairo_stroke(c);
    }});
    p.push_back({"speed_up", 16, 16, [](cairo_t* c) {
        rgb(c, 60, 60, 70);
        for (int i = 0; i < 2; ++i) {
            cairo_move_to(c, 2 + i * 6, 3);
            cairo_line_to(c, 8 + i * 6, 8);
            cairo_line_to(c, 2 + i * 6, 13);
            cairo_close_path(c);
            cairo_fill(c);
        }
    }});
    p.push_back({"limits_ok", 16, 16, [](cairo_t* c) {
        cairo_rectangle(c, 1.5, 1.5, 13, 13);
        rgb(c, 255, 255, 255);
        cairo_fill_preserve(c);
        rgb(c, 90, 120, 90);
        cairo_set_line_width(c, 1);
        cairo_stroke(c);
        for (int i = 1; i < 3; ++i) {
            // Splits the 13-wide square into thirds at 1.5 + 13/3 and 1.5 + 26/3. The green square
            // at 6 to 10 then sits inside the middle cell.
            cairo_move_to(c, 1.5 + i * 13 / 3.0, 1.5);
            cairo_line_to(c, 1.5 + i * 13 / 3.0, 14.5);
            cairo_move_to(c, 1.5, 1.5 + i * 13 / 3.0);
            cairo_line_to(c, 14.5, 1.5 + i * 13 / 3.0);
        }
        cairo_stroke(c);
        rgb(c, 30, 160, 50);
        cairo_rectangle(c, 6, 6, 4, 4);
        cairo_fill(c);
    }});
    p.push_back({"limits_exceeded", 16, 16, [](cairo_t* c) {
        cairo_move_to(c, 8, 1);
        cairo_line_to(c, 15, 14.5);
        cairo_line_to(c, 1, 14.5);
        cairo_close_path(c);
        rgb(c, 250, 200, 0);
        cairo_fill_preserve(c);
        rgb(c, 120, 80, 0);
        cairo_set_line_width(c, 1);
        cairo_stroke(c);
        rgb(c, 0, 0, 0);
        // The baseline at 13.5 with a 10-unit font keeps the mark inside the triangle, whose base
        // lies at 14.5.
        centredText(c, "!", 8, 13.5, 10);
    }});
    p.push_back({"authorise", 16, 16, [](cairo_t* c) {
        rgb(c, 200, 150, 20);
        cairo_set_line_width(c, 2);
        cairo_arc(c, 5, 8, 3.2, 0, 2 * M_PI);
        cairo_stroke(c);
        cairo_move_to(c, 8, 8);
        cairo_line_to(c, 15, 8);
        cairo_move_to(c, 12.5, 8);
        cairo_line_to(c, 12.5, 11);
        cairo_move_to(c, 14.5, 8);
        cairo_line_to(c, 14.5, 10.5);
        cairo_stroke(c);
    }});
    p.push_back({"refresh", 16, 16, [](cairo_t* c) { magnifier(c, 6.5, 6.5, 4); }});
    p.push_back({"speaker", 16, 16, [](cairo_t* c) {
        rgb(c, 60, 60, 70);
        cairo_move_to(c, 2, 6);
        cairo_line_to(c, 5, 6);
        cairo_line_to(c, 9, 2);
        cairo_line_to(c, 9, 14);
        cairo_line_to(c, 5, 10);
        cairo_line_to(c, 2, 10);
        cairo_close_path(c);
        cairo_fill(c);
        cairo_set_line_width(c, 1.2);
        // Two sound arcs share the centre 9,8 and span ±0.8 radians. Each is stroked separately,
        // so no line joins the end of one to the start of the other.
        cairo_arc(c, 9, 8, 3.5, -0.8, 0.8);
        cairo_stroke(c);
        cairo_arc(c, 9, 8, 6, -0.8, 0.8);
        cairo_stroke(c);
    }});
    return p;
}

// Write callback for cairo_surface_write_to_png_stream. Cairo hands over the PNG in chunks, and
// the closure is the byte vector that main passes in. Each chunk is appended in order, so after
// the call the vector holds the whole file. The callback itself always reports success.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<unsigned char>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

// The help document: a short manual in German.
void drawHelp(const char* path) {
    // The surface writes straight to the given path. y is a running baseline shared by reference
    // with the two lambdas below, so each heading and paragraph moves the next one down the page.
    const double w = 595, h = 842; // A4 in points
    cairo_surface_t* s = cairo_pdf_surface_create(path, w, h);
    cairo_t* c = cairo_create(s);
    double y = 70;
    auto heading = [&](const char* t) {
        // A heading adds 14 above its baseline and 22 below it, so with y at 100 the text sits at
        // 114 and the next line starts at 136.
        y += 14;
        rgb(c, 20, 50, 120);
        text(c, t, 60, y, 15);
        y += 22;
    };
    auto para = [&](const char* t) {
        rgb(c, 0, 0, 0);
        // naive wrapping at about 90 characters
        std::string line, word, all(t);
        // The added space makes the loop also flush the last word, which would otherwise never
        // reach a space.
        all += ' ';
        for (char ch : all) {
            if (ch != ' ') {
                word += ch;
                continue;
            }
            // The check runs before the word is appended: if the line plus the word would pass 88
            // bytes, the line so far is printed and a new one begins with this word. A word longer
            // than 88 is still placed whole on its own line.
            if (line.size() + word.size() > 88) {
                text(c, line.c_str(), 60, y, 10.5, false);
                y += 15;
                line.clear();
            }
            line += word + " ";
            word.clear();
        }
        // Prints the last, partly filled line; the 6 added after it is the gap between paragraphs.
        if (!line.empty()) {
            text(c, line.c_str(), 60, y, 10.5, false);
            y += 15;
        }
        y += 6;
    };
    rgb(c, 20, 50, 120);
    text(c, "Parlotek - Hilfe", 60, y, 24);
    y += 30;
    para("Parlotek stellt Kommandofolgen für Messgeräte an seriellen Schnittstellen (RS232, USB-Seriell-Adapter) "
         "zusammen, prüft und startet sie und protokolliert jeden Austausch mit den Geräten.");
    heading("1. Ports einrichten");
    para("Im Fenster 'COM-/Protokoll-Settings...' den COM-Port wählen, die Geräteeinstellungen eintragen oder mit "
         "dem Öffnen-Symbol aus einer *.set-Datei laden und mit 'Porteinstell. übernehmen' zuweisen. Der Port wird "
         "geöffnet und als aktueller Port verwendet.");
    heading("2. Kommandoliste");
    para("Im Kommandoeditor werden Kommando-Rohlinge mit Platzhaltern <b>, <i>, <f> und <s> erfasst. Über das "
         "Kontextmenü 'Kopie in Programmfenster' oder per Ziehen gelangen sie ins Programm.");
    heading("3. Programm");
    para("Im Programm-Fenster werden die Parameter eingetragen (getrennt durch ';'). [F11] prüft das Programm, "
         "bereitet die Send-Strings auf und startet den Lauf; [Pause] hält ihn an, [F12] beendet ihn. Schleifen: "
         "Loop <von>,<bis>,<Schritt> ... LoopEnd; #LI liefert den Schleifenindex, #TR und #TC die Tabellenzeile "
         "und -spalte, #DATE, #TIME und #DATI Datum und Uhrzeit.");
    heading("4. Protokoll");
    para("Das Protokoll wird als Liste oder als Tabelle geführt (CellPos <Zeile>,<Spalte> und Write <s>), als "
         "*.log gespeichert, in acht Formaten in die Zwischenablage kopiert und auf Wunsch automatisch gesichert.");
    heading("5. Ohne Bildschirm");
    para("parlotek-run PROGRAMM.run führt ein Programm ohne Fenster aus; parlotek-sim stellt ein simuliertes "
         "Messgerät an einem Pseudo-Terminal bereit.");
    // Every text on the page is drawn before this single show_page call. Destroying the surface
    // finishes it and writes the PDF to the path.
    cairo_show_page(c);
    cairo_destroy(c);
    cairo_surface_destroy(s);
}

} // namespace

// The window icon (drawn on 48 x 48) at the sizes of the icon theme; being
// drawn with paths, it stays sharp at every size.
int drawIcons(const std::string& dir, const std::string& name) {
    // The pointer points into the local vector all, so all must outlive every use of icon below.
    // If several pictures shared the name, the last one would win.
    const Picture* icon = nullptr;
    std::vector<Picture> all = pictures();
    for (const Picture& p : all)
        if (p.name == "app_icon") icon = &p;
    if (!icon) return 1;
    // Each size gets its own directory DIR/hicolor/NxN/apps, created with any missing parents. Any
    // failure returns 1 and leaves the files already written in place.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        std::string sub = dir + "/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
        std::error_code error;
        std::filesystem::create_directories(sub, error);
        if (error) return 1;
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
        cairo_t* c = cairo_create(s);
        // Scales the 48-unit drawing to the target size, for example 16 / 48 = 1/3, so a pin at x
        // 14 lands at about 4.67 pixels.
        cairo_scale(c, size / 48.0, size / 48.0);
        icon->draw(c);
        cairo_destroy(c);
        // The status is read before the surface is destroyed, and the surface is freed before the
        // early return, so no surface is left undestroyed on failure.
        cairo_status_t status = cairo_surface_write_to_png(s, (sub + "/" + name + ".png").c_str());
        cairo_surface_destroy(s);
        if (status != CAIRO_STATUS_SUCCESS) return 1;
    }
    std::string sub = dir + "/hicolor/scalable/apps";
    std::error_code error;
    std::filesystem::create_directories(sub, error);
    if (error) return 1;
    // The SVG surface is 48 x 48 points and is not scaled, because vector output carries the
    // icon's own coordinates.
    cairo_surface_t* s = cairo_svg_surface_create((sub + "/" + name + ".svg").c_str(), 48, 48);
    cairo_t* c = cairo_create(s);
    icon->draw(c);
    cairo_destroy(c);
    // finish flushes the SVG to disk. Only after that can the surface status show an error from
    // writing the file, which is why the status is read second.
    cairo_surface_finish(s);
    cairo_status_t status = cairo_surface_status(s);
    cairo_surface_destroy(s);
    return status == CAIRO_STATUS_SUCCESS ? 0 : 1;
}

int main(int argc, char** argv) {
    // --icons is recognised only with exactly four arguments. Other forms fall through to the
    // normal mode, where argv[1] and argv[2] are output paths and any extra arguments are ignored.
    if (argc == 4 && std::string(argv[1]) == "--icons") return drawIcons(argv[2], argv[3]);
    if (argc < 3) {
        std::fprintf(stderr, "usage: draw_images OUTPUT.cpp OUTPUT.pdf\n");
        return 2;
    }
    FILE* out = std::fopen(argv[1], "w");
    if (!out) return 1;
    // The generated source starts with a header comment, an include of ui/images.h and an opening
    // namespace pk, all of which must match the closing text written at the end.
    std::fprintf(out, "// Generated by draw_images: the program's pictures as PNG data.\n"
                      "#include \"ui/images.h\"\n\nnamespace pk {\n\n");
    std::vector<std::string> names;
    // Each picture is drawn on a transparent ARGB image of its own width and height, without
    // scaling. The drawing must therefore use the picture's own coordinate range.
    for (const Picture& pic : pictures()) {
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pic.width, pic.height);
        cairo_t* c = cairo_create(s);
        pic.draw(c);
        cairo_destroy(c);
        std::vector<unsigned char> png;
        cairo_surface_write_to_png_stream(s, appendBytes, &png);
        cairo_surface_destroy(s);
        // The array name is built from the picture name, so a name must also be a valid C++
        // identifier, as the underscore names in pictures() are.
        std::fprintf(out, "static const unsigned char png_%s[] = {", pic.name.c_str());
        // Each byte is written as a decimal number with a trailing comma, and a line break comes
        // before every twentieth byte. A 45-byte PNG gives three lines of 20, 20 and 5 bytes.
        for (std::size_t i = 0; i < png.size(); ++i) std::fprintf(out, "%s%u,", i % 20 ? "" : "\n", png[i]);
        std::fprintf(out, "\n};\n");
        names.push_back(pic.name);
    }
    std::fprintf(out, "\nconst EmbeddedPicture embeddedPictures[] = {\n");
    // The table lists the name, array and byte count of each picture, in the same order as
    // pictures().
    for (const std::string& n : names) std::fprintf(out, "    {\"%s\", png_%s, sizeof png_%s},\n", n.c_str(), n.c_str(), n.c_str());
    // The entry with null name and pointer and zero size closes the table, so readers can find its
    // end without a separate count.
    std::fprintf(out, "    {nullptr, nullptr, 0},\n};\n\n} // namespace pk\n");
    std::fclose(out);
    // The PDF is written only after the C++ source is complete and closed, to the second path
    // argument.
    drawHelp(argv[2]);
    return 0;
}
