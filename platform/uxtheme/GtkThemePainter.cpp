/*
 * Draws theme parts and answers their colours and sizes through GTK style contexts built from node
 * names, with no widgets behind them. paintLook, lookColor and lookSize each begin with contextOf,
 * which turns the look's nodes and state into a context, and then ask GTK for backgrounds, frames,
 * colours and measures. Contexts live in one static cache shared by these calls, and contextOf
 * empties it when the theme's name or dark variant has changed. The cache owns them, so callers
 * borrow the pointer and must not unref it.
 */
#include "platform/uxtheme/GtkThemePainter.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace win::theme {

namespace {

// The property numbers of the colours asked for.
constexpr int kBorderColor = 3801;
constexpr int kFillColor = 3802;
constexpr int kTextColor = 3803;
constexpr int kEdgeLightColor = 3804;
constexpr int kEdgeHighlightColor = 3805;
constexpr int kEdgeShadowColor = 3806;
constexpr int kEdgeDarkShadowColor = 3807;
constexpr int kEdgeFillColor = 3808;
// lookColor gives the two hints the same answers as the plain fill and border.
constexpr int kFillColorHint = 3821;
constexpr int kBorderColorHint = 3822;

// Each state bit adds its own flags, so combined states such as checked and hot carry over
// together.
GtkStateFlags gtkState(unsigned state) {
    unsigned flags = GTK_STATE_FLAG_NORMAL;
    if (state & stateHot)
        flags |= GTK_STATE_FLAG_PRELIGHT;
    // A pressed GTK widget normally has the pointer over it as well, so both flags are set and
    // theme rules that ask for either one match.
    if (state & statePressed)
        flags |= GTK_STATE_FLAG_ACTIVE | GTK_STATE_FLAG_PRELIGHT;
    if (state & stateDisabled)
        flags |= GTK_STATE_FLAG_INSENSITIVE;
    if (state & stateChecked)
        flags |= GTK_STATE_FLAG_CHECKED;
    if (state & stateSelected)
        flags |= GTK_STATE_FLAG_SELECTED;
    if (state & stateFocused)
        flags |= GTK_STATE_FLAG_FOCUSED;
    if (state & stateInactive)
        flags |= GTK_STATE_FLAG_BACKDROP;
    if (state & stateMixed)
        flags |= GTK_STATE_FLAG_INCONSISTENT;
    return static_cast<GtkStateFlags>(flags);
}

// One node under `parent` (null: the first); "name.class.class".
GtkStyleContext* nodeContext(GtkStyleContext* parent, const std::string& node, GtkStateFlags state) {
    // The parent's path belongs to its context, so the child extends a copy; appending to the
    // original would alter the parent.
    GtkWidgetPath* path = parent ? gtk_widget_path_copy(gtk_style_context_get_path(parent)) : gtk_widget_path_new();
    // With no widget type behind the node, theme rules can match it only by name, classes and
    // state.
    const int at = gtk_widget_path_append_type(path, G_TYPE_NONE);
    size_t start = 0;
    bool named = false;
    // The text before the first dot names the node and each later piece is a class. For
    // "button.flat" the first round takes "button" and sets start to 7, the second takes "flat"
    // and sets start to 12, past the length of 11, which ends the loop.
    while (start <= node.size()) {
        size_t dot = node.find('.', start);
        if (dot == std::string::npos)
            dot = node.size();
        const std::string part = node.substr(start, dot - start);
        if (!named)
            gtk_widget_path_iter_set_object_name(path, at, part.c_str());
        else if (!part.empty())
            gtk_widget_path_iter_add_class(path, at, part.c_str());
        named = true;
        start = dot + 1;
    }
    gtk_widget_path_iter_set_state(path, at, state);
    GtkStyleContext* context = gtk_style_context_new();
    gtk_style_context_set_path(context, path);
    // The context keeps the path for itself, so the reference made here is given up.
    gtk_widget_path_unref(path);
    if (parent)
        gtk_style_context_set_parent(context, parent);
    gtk_style_context_set_state(context, state);
    // The caller owns the one reference returned.
    return context;
}

// Holds one reference to each cached context; clear gives them all back, and any pointer borrowed
// from contextOf may be dead afterwards.
struct Contexts {
    std::map<std::string, GtkStyleContext*> made;
    std::string themeName;
    ~Contexts() { clear(); }
    void clear() {
        for (auto& [key, context] : made)
            g_object_unref(context);
        made.clear();
    }
};

Contexts& contexts() {
    static Contexts all;
    return all;
}

// Compares the theme in use with the one the cache was filled under. The dark variant is part of
// the name, so going from "Adwaita" to "Adwaita:dark" also drops the contexts, whose colours would
// otherwise stay those of the light theme.
void noticeThemeChange() {
    bool dark = false;
    std::string name = desktopThemeName(&dark);
    if (dark)
        name += ":dark";
    if (name != contexts().themeName) {
        contexts().clear();
        contexts().themeName = name;
    }
}

// The context of the look's last node, made once (the chain's parents are
// held by their children). A window that is not active keeps all its nodes
// in the backdrop state, as the theme draws them.
GtkStyleContext* contextOf(const std::vector<std::string>& nodes, unsigned state) {
    // This has to run before the lookup, since it may release the very context the lookup would
    // find.
    noticeThemeChange();
    // The key is the chain and the state number: the nodes frame and border give
    // "window.background frame border|" and then the number. Each state has a context of its own,
    // so a cached context never needs its state changed.
    std::string key = "window.background";
    for (const std::string& node : nodes)
        key += " " + node;
    key += "|" + std::to_string(state);
    auto found = contexts().made.find(key);
    if (found != contexts().made.end())
        return found->second;
    // Only the last node takes the full state. The nodes around it are normal or backdrop, so a
    // hot button does not make its tool bar hot.
    const GtkStateFlags outer = state & stateInactive ? GTK_STATE_FLAG_BACKDROP : GTK_STATE_FLAG_NORMAL;
    // With no nodes the window itself is the last node and takes the full state.
    GtkStyleContext* context = nodeContext(nullptr, "window.background", nodes.empty() ? gtkState(state) : outer);
    for (size_t i = 0; i < nodes.size(); ++i) {
        GtkStyleContext* child = nodeContext(context, nodes[i], i + 1 == nodes.size() ? gtkState(state) : outer);
        g_object_unref(context);
        context = child;
    }
    // The map takes over the reference that nodeContext returned; Contexts::clear releases it.
    contexts().made.emplace(key, context);
    return context;
}

// The window's face, painted beneath parts whose own background may be partly transparent.
GtkStyleContext* windowContext() { return contextOf({}, stateNormal); }

// GTK writes the value through the pointer without checking its type, so the name must be that of
// an integer property, such as min-width.
int intProperty(GtkStyleContext* context, const char* name) {
    int value = 0;
    gtk_style_context_get(context, gtk_style_context_get_state(context), name, &value, nullptr);
    return value;
}

GdkRGBA foreground(GtkStyleContext* context) {
    GdkRGBA color{};
    gtk_style_context_get_color(context, gtk_style_context_get_state(context), &color);
    return color;
}

void setColor(cairo_t* cr, const GdkRGBA& color) {
    cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
}

// The frame goes on second because a background by default reaches under the border and would
// cover it.
void box(GtkStyleContext* context, cairo_t* cr, double x, double y, double w, double h) {
    gtk_render_background(context, cr, x, y, w, h);
    gtk_render_frame(context, cr, x, y, w, h);
}

// Fills a triangle whose base is size long and whose height is half of that, in the colour already
// set on cr. Size 8 pointing down at (10, 10) has the corners (6, 8), (14, 8) and (10, 12).
void triangle(cairo_t* cr, Direction direction, double cx, double cy, double size) {
    const double half = size / 2;
    const double quarter = size / 4;
    switch (direction) {
    case Direction::up:
        cairo_move_to(cr, cx - half, cy + quarter);
        cairo_line_to(cr, cx + half, cy + quarter);
        cairo_line_to(cr, cx, cy - quarter);
        break;
    case Direction::down:
        cairo_move_to(cr, cx - half, cy - quarter);
        cairo_line_to(cr, cx + half, cy - quarter);
        cairo_line_to(cr, cx, cy + quarter);
        break;
    case Direction::left:
        cairo_move_to(cr, cx + quarter, cy - half);
        cairo_line_to(cr, cx + quarter, cy + half);
        cairo_line_to(cr, cx - quarter, cy);
        break;
    case Direction::right:
        cairo_move_to(cr, cx - quarter, cy - half);
        cairo_line_to(cr, cx - quarter, cy + half);
        cairo_line_to(cr, cx + quarter, cy);
        break;
    }
    cairo_close_path(cr);
    cairo_fill(cr);
}

void mark(GtkStyleContext* context, cairo_t* cr, const PartLook& look, double x, double y, double side) {
    setColor(cr, foreground(context));
    // The stroke grows with the box but stays at least 1.5 wide: side 21 gives 3, side 7 gives
    // 1.5.
    cairo_set_line_width(cr, std::max(1.5, side / 7));
    // Mixed is tested first, so it wins if both bits are set; with neither bit nothing is drawn.
    if (look.state & stateMixed) {
        cairo_rectangle(cr, x + side * 0.25, y + side * 0.45, side * 0.5, side * 0.12);
        cairo_fill(cr);
    } else if (look.state & stateChecked) {
        if (look.drawn == Drawn::option) {
            cairo_arc(cr, x + side / 2, y + side / 2, side / 5, 0, 2 * M_PI);
            cairo_fill(cr);
        } else {
            cairo_move_to(cr, x + side * 0.22, y + side * 0.52);
            cairo_line_to(cr, x + side * 0.42, y + side * 0.72);
            cairo_line_to(cr, x + side * 0.78, y + side * 0.30);
            cairo_stroke(cr);
        }
    }
}

// The side of a check box or option as the theme lays it out: its content
// with padding and border (GetThemePartSize answers the same).
int indicatorSide(GtkStyleContext* context) {
    const GtkStateFlags state = gtk_style_context_get_state(context);
    GtkBorder padding{}, border{};
    gtk_style_context_get_padding(context, state, &padding);
    gtk_style_context_get_border(context, state, &border);
    // A theme may give no minimum size, which reads as 0, so 13 is the floor.
    const int content = std::max({intProperty(context, "min-width"), intProperty(context, "min-height"), 13});
    // The larger of the two sums keeps the box square. A content of 16 with 2 pixels of padding
    // and border across and 4 down gives 20.
    return content + std::max(padding.left + padding.right + border.left + border.right,
                              padding.top + padding.bottom + border.top + border.bottom);
}

void indicator(GtkStyleContext* context, cairo_t* cr, const PartLook& look, double w, double h) {
    double side = indicatorSide(context);
    // In a rectangle smaller than the theme's size the indicator shrinks to the shorter side
    // instead of spilling over.
    side = std::min({side, w, h});
    // Rounding down keeps the box on whole pixels: a side of 13 in a width of 20 starts at 3, not
    // 3.5.
    const double x = std::floor((w - side) / 2);
    const double y = std::floor((h - side) / 2);
    box(context, cr, x, y, side, side);
    mark(context, cr, look, x, y, side);
}

void glyph(GtkStyleContext* context, cairo_t* cr, Glyph which, double w, double h) {
    // The glyph takes half the shorter side, in whole pixels and no less than 4.
    const double side = std::max(4.0, std::floor(std::min(w, h) / 2));
    // Cairo's whole coordinates lie between pixels, so the added half puts upright and level
    // strokes on pixel centres. In a width of 21 the side is 10 and x is 5.5.
    const double x = std::floor((w - side) / 2) + 0.5;
    const double y = std::floor((h - side) / 2) + 0.5;
    setColor(cr, foreground(context));
    cairo_set_line_width(cr, 1.5);
    switch (which) {
    case Glyph::close:
        // Each case only lays down a path; the single stroke after the switch draws it.
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x + side, y + side);
        cairo_move_to(cr, x + side, y);
        cairo_line_to(cr, x, y + side);
        break;
    case Glyph::minimize:
        cairo_move_to(cr, x, y + side - 1);
        cairo_line_to(cr, x + side, y + side - 1);
        break;
    case Glyph::maximize: cairo_rectangle(cr, x, y, side, side); break;
    case Glyph::restore:
        // The front window is a square of two thirds of the side at the lower left. The open line
        // after it traces just the part of the rear window that shows, stopping where the front
        // one covers it.
        cairo_rectangle(cr, x, y + side / 3, side * 2 / 3, side * 2 / 3);
        cairo_move_to(cr, x + side / 3, y + side / 3);
        cairo_line_to(cr, x + side / 3, y);
        cairo_line_to(cr, x + side, y);
        cairo_line_to(cr, x + side, y + side * 2 / 3);
        cairo_line_to(cr, x + side * 2 / 3, y + side * 2 / 3);
        break;
    case Glyph::pin:  // a pin lying down: its head at the right
        cairo_move_to(cr, x, y + side / 2);
        cairo_line_to(cr, x + side / 3, y + side / 2);
        cairo_rectangle(cr, x + side / 3, y + side / 4, side * 2 / 3, side / 2);
        break;
    case Glyph::pinned:  // standing: its head at the top
        cairo_move_to(cr, x + side / 2, y + side);
        cairo_line_to(cr, x + side / 2, y + side * 2 / 3);
        cairo_rectangle(cr, x + side / 4, y, side / 2, side * 2 / 3);
        break;
    case Glyph::help:
        // Cairo's angles run clockwise on a surface whose y grows downward, so the arc goes from
        // the left over the top to the lower right. The next line leads into the stem, and the
        // last short stroke is the dot.
        cairo_arc(cr, x + side / 2, y + side / 3, side / 3, M_PI, 2.25 * M_PI);
        cairo_line_to(cr, x + side / 2, y + side * 0.75);
        cairo_move_to(cr, x + side / 2, y + side - 0.5);
        cairo_line_to(cr, x + side / 2, y + side);
        break;
    }
    cairo_stroke(cr);
}

// Draws a row of faint 2 by 2 dots along the longer side, centred on the shorter one; a square
// counts as lying across.
void grip(GtkStyleContext* context, cairo_t* cr, double w, double h) {
    GdkRGBA color = foreground(context);
    color.alpha *= 0.45;
    setColor(cr, color);
    const bool across = w >= h;
    const double length = across ? w : h;
    // Dots start at 2 and repeat every 4, leaving at least one pixel free at the end. A length of
    // 12 gets dots at 2 and 6; one at 10 would end at 12, beyond the limit of 11.
    for (double at = 2; at + 2 <= length - 1; at += 4) {
        if (across)
            cairo_rectangle(cr, at, std::floor(h / 2) - 1, 2, 2);
        else
            cairo_rectangle(cr, std::floor(w / 2) - 1, at, 2, 2);
    }
    cairo_fill(cr);
}

// The rectangle decides the direction, and unlike in grip a square counts as upright. A part 6
// wide and 22 high gets a line at x 3.
void separator(GtkStyleContext* context, cairo_t* cr, double w, double h) {
    // A line along the long side, one pixel thick, in the separator's colour.
    if (w <= h)
        gtk_render_background(context, cr, std::floor(w / 2), 0, 1, h);
    else
        gtk_render_background(context, cr, 0, std::floor(h / 2), w, 1);
}

void paintInside(GtkStyleContext* context, cairo_t* cr, const PartLook& look, double w, double h) {
    switch (look.drawn) {
    case Drawn::box: box(context, cr, 0, 0, w, h); break;
    case Drawn::fill: gtk_render_background(context, cr, 0, 0, w, h); break;
    case Drawn::panel:
        // The window's face goes down first, or old pixels would show through a part whose
        // background is transparent in places.
        gtk_render_background(windowContext(), cr, 0, 0, w, h);
        box(context, cr, 0, 0, w, h);
        break;
    case Drawn::check:
    case Drawn::option: indicator(context, cr, look, w, h); break;
    case Drawn::arrow:
        box(context, cr, 0, 0, w, h);
        setColor(cr, foreground(context));
        triangle(cr, look.direction, w / 2, h / 2, std::max(4.0, std::floor(std::min(w, h) / 2)));
        break;
    case Drawn::expander:
        setColor(cr, foreground(context));
        // The checked state stands for an open node. No box is drawn, only the triangle, at 60
        // percent of the shorter side: 9 in a 16 by 16 part.
        triangle(cr, look.state & stateChecked ? Direction::down : Direction::right, w / 2, h / 2,
                 std::max(4.0, std::floor(std::min(w, h) * 0.6)));
        break;
    case Drawn::separator: separator(context, cr, w, h); break;
    case Drawn::grip: grip(context, cr, w, h); break;
    case Drawn::glyph:
        box(context, cr, 0, 0, w, h);
        glyph(context, cr, look.glyph, w, h);
        break;
    }
}

// The result has no room for alpha, so the colour is blended over under, which is taken as opaque,
// and packed with red in the low byte. Black at alpha 0.5 over white gives 127.5 a channel,
// rounded to 128, hence 0x808080.
std::uint32_t colorRef(const GdkRGBA& color, const GdkRGBA& under) {
    auto channel = [&](double c, double u) {
        const double mixed = c * color.alpha + u * (1 - color.alpha);
        return static_cast<std::uint32_t>(std::lround(std::clamp(mixed, 0.0, 1.0) * 255));
    };
    return channel(color.red, under.red) | channel(color.green, under.green) << 8 |
           channel(color.blue, under.blue) << 16;
}

GdkRGBA fromColorRef(std::uint32_t c) {
    return GdkRGBA{(c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0, 1.0};
}

// The look's background as drawn over the window's face, read back from a
// small sample.
std::uint32_t fillOf(GtkStyleContext* context) {
    constexpr int kSide = 16;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSide, kSide);
    cairo_t* cr = cairo_create(surface);
    // Same order as on screen: a translucent background gives the colour seen over the window, and
    // a fully transparent one gives the window's own.
    gtk_render_background(windowContext(), cr, 0, 0, kSide, kSide);
    gtk_render_background(context, cr, 0, 0, kSide, kSide);
    cairo_destroy(cr);
    // Cairo requires a flush before the surface's memory is read directly.
    cairo_surface_flush(surface);
    // The pixel at (8, 8) is read, since the middle stays clear of rounded corners.
    const auto* row = cairo_image_surface_get_data(surface) + cairo_image_surface_get_stride(surface) * (kSide / 2);
    std::uint32_t pixel = 0;
    // Cairo stores an RGB24 pixel as a 32-bit word in the machine's byte order, so copying its
    // four bytes into an integer gives red in bits 16 to 23 on any machine.
    std::copy(row + 4 * (kSide / 2), row + 4 * (kSide / 2) + 4, reinterpret_cast<unsigned char*>(&pixel));
    cairo_surface_destroy(surface);
    // Red and blue change places while green stays: 0x112233 becomes 0x332211.
    return (pixel >> 16 & 0xFF) | (pixel & 0xFF00) | (pixel & 0xFF) << 16;
}

// The look's border colour; a node without a border takes the window
// frame's.
std::uint32_t borderOf(GtkStyleContext* context, std::uint32_t fill) {
    GtkBorder width{};
    gtk_style_context_get_border(context, gtk_style_context_get_state(context), &width);
    GdkRGBA* color = nullptr;
    gtk_style_context_get(context, gtk_style_context_get_state(context), "border-top-color", &color, nullptr);
    // A colour alone is not enough, as a theme can name one for a border of zero width. The top
    // edge's colour stands for all four edges.
    const bool shown = color && color->alpha > 0 && (width.top || width.left || width.bottom || width.right);
    if (!shown) {
        if (color)
            gdk_rgba_free(color);
        GtkStyleContext* frame = contextOf({"frame", "border"}, stateNormal);
        // Equal chains and states share one cached context, so comparing pointers tells that the
        // frame itself has no visible border. Its fill is the answer then, and the recursion goes
        // no deeper than one step.
        if (frame == context)
            return fill;
        return borderOf(frame, fill);
    }
    const std::uint32_t result = colorRef(*color, fromColorRef(fill));
    gdk_rgba_free(color);
    return result;
}

// Mixes channel by channel, and the added 50 rounds to the nearest value. 0xC0 with 0xFF at 50
// percent is (9600 + 12750 + 50) / 100 = 224, or 0xE0.
std::uint32_t mixed(std::uint32_t a, std::uint32_t b, int percentOfA) {
    std::uint32_t result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int ca = static_cast<int>(a >> shift & 0xFF), cb = static_cast<int>(b >> shift & 0xFF);
        result |= static_cast<std::uint32_t>((ca * percentOfA + cb * (100 - percentOfA) + 50) / 100) << shift;
    }
    return result;
}

}  // namespace

std::string desktopThemeName(bool* dark) {
    gchar* name = nullptr;
    gboolean preferDark = FALSE;
    if (GtkSettings* settings = gtk_settings_get_default())
        g_object_get(settings, "gtk-theme-name", &name, "gtk-application-prefer-dark-theme", &preferDark, nullptr);
    // The name stays null when GTK has no default settings, and the result is then an empty
    // string.
    std::string result = name ? name : "";
    g_free(name);
    // A theme named with its variant ("Adwaita:dark") asks for the dark one.
    if (const char* env = g_getenv("GTK_THEME"); env && *env) {
        const std::string forced(env);
        const size_t colon = forced.find(':');
        // The environment variable takes the place of the setting's name. Without a colon the
        // whole text is the name, and the dark preference stays as the settings gave it.
        result = forced.substr(0, colon);
        if (colon != std::string::npos && forced.substr(colon + 1) == "dark")
            preferDark = TRUE;
    }
    if (dark)
        *dark = preferDark;
    return result;
}

void paintLook(cairo_t* cr, const PartLook& look, int width, int height) {
    GtkStyleContext* context = contextOf(look.nodes, look.state);
    GtkBorder margin{};
    gtk_style_context_get_margin(context, gtk_style_context_get_state(context), &margin);
    double w = width, h = height;
    // Undoes the shift by the margin, along with the colour and line width set while drawing,
    // before the caller uses cr again.
    cairo_save(cr);
    // A margin larger than the part leaves the part whole. A check box's or
    // option's margin is the space between it and its label, which the
    // caller lays out: the indicator fills the rectangle it is given.
    const bool isIndicator = look.drawn == Drawn::check || look.drawn == Drawn::option;
    // Fills and panels also ignore the margin, as they have to cover their whole rectangle. For
    // other looks, margins of 4 on each side of a width of 30 leave 22, starting at x 4.
    if (margin.left + margin.right < w && margin.top + margin.bottom < h && look.drawn != Drawn::fill &&
        look.drawn != Drawn::panel && !isIndicator) {
        cairo_translate(cr, margin.left, margin.top);
        w -= margin.left + margin.right;
        h -= margin.top + margin.bottom;
    }
    paintInside(context, cr, look, w, h);
    cairo_restore(cr);
}

bool lookColor(const PartLook& look, int property, std::uint32_t* color) {
    GtkStyleContext* context = contextOf(look.nodes, look.state);
    // Worked out before the switch because each known property is the fill, is mixed from it or is
    // blended over it. An unknown property leaves color unwritten.
    const std::uint32_t fill = fillOf(context);
    switch (property) {
    case kTextColor: *color = colorRef(foreground(context), fromColorRef(fill)); return true;
    case kFillColor:
    case kFillColorHint:
    case kEdgeFillColor:
    case kEdgeLightColor: *color = fill; return true;
    case kEdgeHighlightColor: *color = mixed(fill, 0xFFFFFF, 50); return true;
    case kBorderColor:
    case kBorderColorHint:
    case kEdgeShadowColor: *color = borderOf(context, fill); return true;
    case kEdgeDarkShadowColor: *color = mixed(borderOf(context, fill), 0, 50); return true;
    default: return false;
    }
}

// Adds padding and border to the theme's minimum size, each direction by itself; the margin is not
// counted.
void lookSize(const PartLook& look, int* width, int* height) {
    GtkStyleContext* context = contextOf(look.nodes, look.state);
    const GtkStateFlags state = gtk_style_context_get_state(context);
    GtkBorder padding{}, border{};
    gtk_style_context_get_padding(context, state, &padding);
    gtk_style_context_get_border(context, state, &border);
    int w = intProperty(context, "min-width");
    int h = intProperty(context, "min-height");
    // The same floor of 13 as in indicatorSide, for themes that set no minimum.
    if (look.drawn == Drawn::check || look.drawn == Drawn::option) {
        w = std::max(w, 13);
        h = std::max(h, 13);
    }
    *width = w + padding.left + padding.right + border.left + border.right;
    *height = h + padding.top + padding.bottom + border.top + border.bottom;
}

// Clearing the name too makes the next contextOf record the theme afresh. Context pointers
// obtained earlier must not be used after this.
void forgetContexts() {
    contexts().clear();
    contexts().themeName.clear();
}

}  // namespace win::theme
