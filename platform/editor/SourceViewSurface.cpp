// The editor's surface on the X11 screen: a source view (the Lua language
// definition, a style scheme made from the editor's styles) in a GTK plug
// inside the editor window's island (platform/gtk).
//
// The document stays the model: the messages change it and refresh()
// brings the buffer up to it (the differing middle of the text only); the
// user's edits are applied to the document before the buffer takes them,
// so both hold the same text, one character for each byte sequence
// (ShownText.h). Undo goes through the buffer's undo manager, which is the
// document's history. Keys the view does not take go back to our own
// queue, so the program's shortcuts work while the view has the focus.
//
// Built as the source view's module, which the library loads the first time
// an editor window is made on the X11 screen (SourceViewLoader.cpp); its
// entry point is all it exports.
#include "platform/editor/CodeEditSurface.h"
#include "platform/editor/EditorMessages.h"
#include "platform/editor/FoldTree.h"
#include "platform/editor/ShownText.h"
#include "platform/editor/SourceViewLanguage.h"
#include "platform/editor/SourceViewScheme.h"
#include "platform/gtk/GtkIsland.h"

#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Windows.h"
#include "platform/window/x11/X11Backend.h"

#include <gtk/gtk.h>
#include <gtk/gtkx.h>
#include <gdk/gdkx.h>
#include <gtksourceview/gtksource.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

// The buffer's undo manager: the editor document's history, reached
// through the editor window's messages.
struct VntCodeEditUndo {
    GObject parent;
    win::HWND editor;
};
struct VntCodeEditUndoClass {
    GObjectClass parent;
};

static void vnt_code_edit_undo_iface_init(GtkSourceUndoManagerIface* iface);

G_DEFINE_TYPE_WITH_CODE(VntCodeEditUndo, vnt_code_edit_undo, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(GTK_SOURCE_TYPE_UNDO_MANAGER, vnt_code_edit_undo_iface_init))

static void vnt_code_edit_undo_init(VntCodeEditUndo* self) { self->editor = nullptr; }

static void vnt_code_edit_undo_class_init(VntCodeEditUndoClass*) {}

static win::LRESULT askEditor(GtkSourceUndoManager* manager, win::UINT message) {
    auto* self = reinterpret_cast<VntCodeEditUndo*>(manager);
    return self->editor && win::IsWindow(self->editor) ? win::SendMessage(self->editor, message, 0, 0) : 0;
}

static void vnt_code_edit_undo_iface_init(GtkSourceUndoManagerIface* iface) {
    iface->can_undo = [](GtkSourceUndoManager* m) -> gboolean { return askEditor(m, win::CE_CANUNDO) != 0; };
    iface->can_redo = [](GtkSourceUndoManager* m) -> gboolean { return askEditor(m, win::CE_CANREDO) != 0; };
    iface->undo = [](GtkSourceUndoManager* m) { askEditor(m, win::CE_UNDO); };
    iface->redo = [](GtkSourceUndoManager* m) { askEditor(m, win::CE_REDO); };
    // The document's own undo collection (CE_SETUNDOCOLLECTION) decides.
    iface->begin_not_undoable_action = [](GtkSourceUndoManager*) {};
    iface->end_not_undoable_action = [](GtkSourceUndoManager*) {};
}

namespace win {

namespace {

using editor::CodeDocument;
using editor::Position;

// The styles whose settings the scheme is made from.
constexpr int kSchemeStyleCount = 40;

bool sameStyle(const editor::StyleDefinition& a, const editor::StyleDefinition& b) {
    return a.fore == b.fore && a.back == b.back && a.bold == b.bold && a.size == b.size && a.font == b.font;
}

bool sameMargin(const editor::MarginDefinition& a, const editor::MarginDefinition& b) {
    return a.type == b.type && a.width == b.width && a.mask == b.mask && a.sensitive == b.sensitive;
}

class SourceViewSurface final : public CodeEditSurface {
public:
    SourceViewSurface(HWND hwnd, CodeDocument& doc, CodeEditSurfaceHost& host) : hwnd_(hwnd), doc_(doc), host_(host) {
        buffer_ = gtk_source_buffer_new(nullptr);
        gtk_source_buffer_set_highlight_syntax(buffer_, TRUE);
        gtk_source_buffer_set_highlight_matching_brackets(buffer_, FALSE);
        undo_ = static_cast<VntCodeEditUndo*>(g_object_new(vnt_code_edit_undo_get_type(), nullptr));
        undo_->editor = hwnd;
        gtk_source_buffer_set_undo_manager(buffer_, GTK_SOURCE_UNDO_MANAGER(undo_));
        folded_ = gtk_text_buffer_create_tag(textBuffer(), nullptr, "invisible", TRUE, nullptr);

        view_ = GTK_SOURCE_VIEW(gtk_source_view_new_with_buffer(buffer_));
        g_object_ref_sink(view_);
        gtk_text_view_set_left_margin(GTK_TEXT_VIEW(view_), 2);
        css_ = gtk_css_provider_new();
        gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(view_)), GTK_STYLE_PROVIDER(css_),
                                       GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        GtkSourceGutter* gutter = gtk_source_view_get_gutter(view_, GTK_TEXT_WINDOW_LEFT);
        for (int m = 0; m < kMargins; ++m) {
            symbols_[m] = gtk_source_gutter_renderer_pixbuf_new();
            g_object_ref_sink(symbols_[m]);
            g_object_set_data(G_OBJECT(symbols_[m]), "vantor-margin", GINT_TO_POINTER(m));
            gtk_source_gutter_renderer_set_visible(symbols_[m], FALSE);
            gtk_source_gutter_renderer_set_padding(symbols_[m], 0, 0);
            g_signal_connect(symbols_[m], "query-data", G_CALLBACK(onQuerySymbol), this);
            g_signal_connect(symbols_[m], "query-activatable", G_CALLBACK(onQueryActivatable), this);
            g_signal_connect(symbols_[m], "activate", G_CALLBACK(onMarginActivate), this);
            gtk_source_gutter_insert(gutter, symbols_[m], m * 10);
            // The model's line numbers: a lone carriage return counts as
            // the model counts it, and a click is the margin's own.
            numbers_[m] = gtk_source_gutter_renderer_text_new();
            g_object_ref_sink(numbers_[m]);
            g_object_set_data(G_OBJECT(numbers_[m]), "vantor-margin", GINT_TO_POINTER(m));
            gtk_source_gutter_renderer_set_visible(numbers_[m], FALSE);
            gtk_source_gutter_renderer_set_alignment(numbers_[m], 1.0f, 0.5f);
            gtk_source_gutter_renderer_set_padding(numbers_[m], 3, 0);
            g_signal_connect(numbers_[m], "query-data", G_CALLBACK(onQueryNumber), this);
            g_signal_connect(numbers_[m], "query-activatable", G_CALLBACK(onQueryActivatable), this);
            g_signal_connect(numbers_[m], "activate", G_CALLBACK(onMarginActivate), this);
            gtk_source_gutter_insert(gutter, numbers_[m], m * 10 + 1);
        }

        GtkTextBuffer* b = textBuffer();
        g_signal_connect(b, "insert-text", G_CALLBACK(onInsertBefore), this);
        g_signal_connect_after(b, "insert-text", G_CALLBACK(onEditAfter), this);
        g_signal_connect(b, "delete-range", G_CALLBACK(onDeleteBefore), this);
        g_signal_connect_after(b, "delete-range", G_CALLBACK(onDeleteAfter), this);
        g_signal_connect(b, "begin-user-action", G_CALLBACK(onBeginAction), this);
        g_signal_connect(b, "end-user-action", G_CALLBACK(onEndAction), this);
        g_signal_connect_after(b, "mark-set", G_CALLBACK(onMarkSet), this);

        g_signal_connect(view_, "key-press-event", G_CALLBACK(onKeyPress), this);
        scroller_ = gtk_scrolled_window_new(nullptr, nullptr);
        g_object_ref_sink(scroller_);
        gtk_container_add(GTK_CONTAINER(scroller_), GTK_WIDGET(view_));
        refresh(true);
        // Keys go to the program first while it would not give them to the
        // view as typed, and when the view does not take them; a window that
        // has the focus gives it to the view once it shows.
        plug_ = std::make_unique<IslandPlug>(hwnd_, scroller_, [this](GtkWidget* plug) {
            g_signal_connect(plug, "key-press-event", G_CALLBACK(onKeyForProgram), this);
            g_signal_connect(plug, "key-release-event", G_CALLBACK(onKeyForProgram), this);
            g_signal_connect_after(plug, "key-press-event", G_CALLBACK(onKeyNotTaken), this);
            g_signal_connect_after(plug, "key-release-event", G_CALLBACK(onKeyNotTaken), this);
            if (GetFocus() == hwnd_)
                focus();
        });
    }

    ~SourceViewSurface() override {
        if (schemeIdle_)
            g_source_remove(schemeIdle_);
        if (resyncIdle_)
            g_source_remove(resyncIdle_);
        g_signal_handlers_disconnect_by_data(textBuffer(), this);
        for (GtkSourceGutterRenderer* r : symbols_)
            g_signal_handlers_disconnect_by_data(r, this);
        for (GtkSourceGutterRenderer* r : numbers_)
            g_signal_handlers_disconnect_by_data(r, this);
        undo_->editor = nullptr;
        if (plug_->plug())
            g_signal_handlers_disconnect_by_data(plug_->plug(), this);
        plug_.reset();
        g_object_unref(scroller_);
        g_object_unref(view_);
        for (GtkSourceGutterRenderer* r : symbols_)
            g_object_unref(r);
        for (GtkSourceGutterRenderer* r : numbers_)
            g_object_unref(r);
        for (auto& entry : pixbufs_)
            g_object_unref(entry.second);
        if (blank_)
            g_object_unref(blank_);
        g_object_unref(css_);
        g_object_unref(buffer_);
        g_object_unref(undo_);
        dropLanguage();
    }

    void refresh(bool foldsChanged) override {
        const bool textChanged = forceText_ || doc_.text() != syncedBytes_;
        forceText_ = false;
        if (textChanged)
            pushText();
        pushSelection(textChanged);
        const bool editable = !doc_.readOnly();
        if (gtk_text_view_get_editable(GTK_TEXT_VIEW(view_)) != editable)
            gtk_text_view_set_editable(GTK_TEXT_VIEW(view_), editable);
        pushStyles();
        pushMargins();
        if (textChanged || foldsChanged)
            pushFolds();
        // Markers and fold symbols are asked for on the next draw.
        gtk_source_gutter_queue_draw(gtk_source_view_get_gutter(view_, GTK_TEXT_WINDOW_LEFT));
        const bool canUndo = doc_.canUndo() && editable, canRedo = doc_.canRedo() && editable;
        if (canUndo != canUndo_) {
            canUndo_ = canUndo;
            gtk_source_undo_manager_can_undo_changed(GTK_SOURCE_UNDO_MANAGER(undo_));
        }
        if (canRedo != canRedo_) {
            canRedo_ = canRedo;
            gtk_source_undo_manager_can_redo_changed(GTK_SOURCE_UNDO_MANAGER(undo_));
        }
    }

    void focus() override { gtk_widget_grab_focus(GTK_WIDGET(view_)); }

    std::string shownText() const override { return bufferText(); }

    bool pointOf(Position position, POINT* out) override {
        GtkWidget* plug = plug_->plug();
        if (!plug || !gtk_widget_get_realized(GTK_WIDGET(view_)))
            return false;
        std::vector<std::size_t> at{static_cast<std::size_t>(std::max<Position>(0, position))};
        editor::charactersOfBytes(doc_.text(), at);
        GtkTextIter iter;
        gtk_text_buffer_get_iter_at_offset(textBuffer(), &iter, static_cast<gint>(at[0]));
        GdkRectangle place{};
        gtk_text_view_get_iter_location(GTK_TEXT_VIEW(view_), &iter, &place);
        gint x = 0, y = 0, px = 0, py = 0;
        gtk_text_view_buffer_to_window_coords(GTK_TEXT_VIEW(view_), GTK_TEXT_WINDOW_WIDGET, place.x, place.y, &x, &y);
        if (!gtk_widget_translate_coordinates(GTK_WIDGET(view_), plug, x, y, &px, &py))
            return false;
        *out = POINT{px, py};
        return true;
    }

private:
    static constexpr int kMargins = 5;
    static constexpr int kKeywordSets = 8;

    GtkTextBuffer* textBuffer() const { return GTK_TEXT_BUFFER(buffer_); }

    std::string bufferText() const {
        GtkTextIter start, end;
        gtk_text_buffer_get_bounds(textBuffer(), &start, &end);
        gchar* t = gtk_text_buffer_get_text(textBuffer(), &start, &end, TRUE);
        std::string out = t ? t : "";
        g_free(t);
        return out;
    }

    // Model to buffer: only the middle that differs is replaced, so the
    // caret, the scroll position and the highlighting elsewhere stay.
    void pushText() {
        const std::string next = editor::shownText(doc_.text());
        const std::string& old = shown_;
        const std::size_t shortest = std::min(old.size(), next.size());
        std::size_t prefix = static_cast<std::size_t>(
            std::mismatch(old.begin(), old.begin() + static_cast<std::ptrdiff_t>(shortest), next.begin()).first -
            old.begin());
        while (prefix > 0 && (static_cast<unsigned char>(old[prefix]) & 0xC0) == 0x80)
            --prefix;
        std::size_t suffix = 0;
        while (suffix < shortest - prefix && old[old.size() - 1 - suffix] == next[next.size() - 1 - suffix])
            ++suffix;
        while (suffix > 0 && (static_cast<unsigned char>(old[old.size() - suffix]) & 0xC0) == 0x80)
            --suffix;
        const glong from = g_utf8_strlen(old.data(), static_cast<gssize>(prefix));
        const glong count = g_utf8_strlen(old.data() + prefix, static_cast<gssize>(old.size() - suffix - prefix));
        ++applying_;
        GtkTextIter start, end;
        gtk_text_buffer_get_iter_at_offset(textBuffer(), &start, static_cast<gint>(from));
        gtk_text_buffer_get_iter_at_offset(textBuffer(), &end, static_cast<gint>(from + count));
        gtk_text_buffer_delete(textBuffer(), &start, &end);
        const std::string middle = next.substr(prefix, next.size() - suffix - prefix);
        gtk_text_buffer_insert(textBuffer(), &start, middle.data(), static_cast<gint>(middle.size()));
        --applying_;
        shown_ = next;
        syncedBytes_ = doc_.text();
    }

    void pushSelection(bool force) {
        if (!force && doc_.anchor() == syncedAnchor_ && doc_.caret() == syncedCaret_)
            return;
        syncedAnchor_ = doc_.anchor();
        syncedCaret_ = doc_.caret();
        std::vector<std::size_t> at{static_cast<std::size_t>(std::min(syncedAnchor_, syncedCaret_)),
                                    static_cast<std::size_t>(std::max(syncedAnchor_, syncedCaret_))};
        editor::charactersOfBytes(doc_.text(), at);
        const bool caretFirst = syncedCaret_ < syncedAnchor_;
        GtkTextIter caret, anchor;
        gtk_text_buffer_get_iter_at_offset(textBuffer(), &caret, static_cast<gint>(caretFirst ? at[0] : at[1]));
        gtk_text_buffer_get_iter_at_offset(textBuffer(), &anchor, static_cast<gint>(caretFirst ? at[1] : at[0]));
        ++applying_;
        gtk_text_buffer_select_range(textBuffer(), &caret, &anchor);
        --applying_;
        gtk_text_view_scroll_mark_onscreen(GTK_TEXT_VIEW(view_), gtk_text_buffer_get_insert(textBuffer()));
    }

    void pushStyles() {
        bool same = syncedStyles_.size() == kSchemeStyleCount;
        for (int k = 0; same && k < kKeywordSets; ++k)
            same = syncedKeywords_[k] == doc_.keywordSet(k);
        for (int s = 0; same && s < kSchemeStyleCount; ++s)
            same = sameStyle(syncedStyles_[static_cast<std::size_t>(s)], doc_.style(s));
        if (same)
            return;
        syncedStyles_.clear();
        for (int s = 0; s < kSchemeStyleCount; ++s)
            syncedStyles_.push_back(doc_.style(s));
        for (int k = 0; k < kKeywordSets; ++k)
            syncedKeywords_[k] = doc_.keywordSet(k);
        // A caller sets styles one message at a time: the scheme is made
        // once they are all in.
        if (!schemeIdle_)
            schemeIdle_ = g_idle_add(rebuildScheme, this);
    }

    static gboolean rebuildScheme(gpointer data) {
        auto* self = static_cast<SourceViewSurface*>(data);
        self->schemeIdle_ = 0;
        self->applyLanguage();
        self->applyScheme();
        return G_SOURCE_REMOVE;
    }

    // The language definition made from the editor's rules and keyword
    // sets, again whenever the sets change. Its file stays (in a directory
    // of its own) while the buffer may read it, until the next definition
    // or the surface goes.
    void applyLanguage() {
        std::string keywords;
        for (int k = 0; k < kKeywordSets; ++k)
            keywords += doc_.keywordSet(k) + "\n";
        if (languageDir_.size() && keywords == languageKeywords_)
            return;
        std::string dir = std::string(g_get_tmp_dir()) + "/vantor-language-XXXXXX";
        if (!g_mkdtemp(dir.data())) {
            std::fprintf(stderr, "code editor: no directory for the language definition\n");
            return;
        }
        const std::string file = dir + "/" + editor::kSourceViewLanguageId + ".lang";
        const std::string xml = editor::sourceViewLanguageXml(doc_);
        if (!writeFile(file, xml)) {
            removeDirectory(dir, file);
            return;
        }
        // The library's own folders stay on the path: the file format's
        // schema is read from there.
        GtkSourceLanguageManager* manager = gtk_source_language_manager_new();
        std::vector<const gchar*> path{dir.c_str()};
        for (const gchar* const* d = gtk_source_language_manager_get_search_path(manager); d && *d; ++d)
            path.push_back(*d);
        path.push_back(nullptr);
        gchar** copied = g_strdupv(const_cast<gchar**>(path.data()));
        gtk_source_language_manager_set_search_path(manager, copied);
        g_strfreev(copied);
        GtkSourceLanguage* language = gtk_source_language_manager_get_language(manager, editor::kSourceViewLanguageId);
        if (!language) {
            std::fprintf(stderr, "code editor: the language definition was not read\n");
            g_object_unref(manager);
            removeDirectory(dir, file);
            return;
        }
        gtk_source_buffer_set_language(buffer_, language);
        dropLanguage();
        languages_ = manager;
        languageDir_ = dir;
        languageKeywords_ = keywords;
    }

    void dropLanguage() {
        if (languages_)
            g_object_unref(languages_);
        languages_ = nullptr;
        if (!languageDir_.empty())
            removeDirectory(languageDir_, languageDir_ + "/" + editor::kSourceViewLanguageId + ".lang");
        languageDir_.clear();
    }

    // A file written whole under a temporary name, then renamed.
    static bool writeFile(const std::string& file, const std::string& text) {
        const std::string part = file + ".part";
        if (g_file_set_contents(part.c_str(), text.data(), static_cast<gssize>(text.size()), nullptr) &&
            std::rename(part.c_str(), file.c_str()) == 0)
            return true;
        std::remove(part.c_str());
        return false;
    }

    static void removeDirectory(const std::string& dir, const std::string& file) {
        std::remove(file.c_str());
        rmdir(dir.c_str());
    }

    // The scheme file goes into a directory of its own, is read once and
    // removed with its directory: the scheme lives on in the buffer.
    void applyScheme() {
        static unsigned serial = 0;
        const std::string id = "vantor-code-edit-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
        std::string dir = std::string(g_get_tmp_dir()) + "/vantor-scheme-XXXXXX";
        if (!g_mkdtemp(dir.data())) {
            std::fprintf(stderr, "code editor: no directory for the style scheme\n");
            return;
        }
        const std::string file = dir + "/" + id + ".xml";
        if (writeFile(file, editor::sourceViewSchemeXml(doc_, id))) {
            GtkSourceStyleSchemeManager* manager = gtk_source_style_scheme_manager_new();
            const gchar* path[] = {dir.c_str(), nullptr};
            gtk_source_style_scheme_manager_set_search_path(manager, const_cast<gchar**>(path));
            if (GtkSourceStyleScheme* scheme = gtk_source_style_scheme_manager_get_scheme(manager, id.c_str()))
                gtk_source_buffer_set_style_scheme(buffer_, scheme);
            g_object_unref(manager);
        }
        removeDirectory(dir, file);
        // The text's font: the default style's family and size.
        const editor::StyleDefinition& base = doc_.style(CE_STYLE_DEFAULT);
        std::string family;
        for (char c : base.font)
            if (c != '"' && c != '\\' && c != ';' && c != '}')
                family += c;
        const std::string css =
            "textview { font-family: \"" + family + "\"; font-size: " + std::to_string(base.size) + "pt; }";
        gtk_css_provider_load_from_data(css_, css.c_str(), -1, nullptr);
    }

    void pushMargins() {
        bool same = true;
        for (int m = 0; m < kMargins; ++m)
            same = same && sameMargin(syncedMargins_[m], doc_.margin(m));
        if (same)
            return;
        for (int m = 0; m < kMargins; ++m) {
            const editor::MarginDefinition& d = doc_.margin(m);
            syncedMargins_[m] = d;
            const bool symbolic = d.type == CE_MARGIN_SYMBOL && d.width > 0;
            const bool numbers = d.type == CE_MARGIN_NUMBER && d.width > 0;
            gtk_source_gutter_renderer_set_visible(symbols_[m], symbolic);
            gtk_source_gutter_renderer_set_visible(numbers_[m], numbers);
            if (symbolic)
                gtk_source_gutter_renderer_set_size(symbols_[m], d.width);
            if (numbers)
                gtk_source_gutter_renderer_set_size(numbers_[m], d.width);
        }
    }

    // Lines inside contracted folds are hidden by an invisible tag.
    void pushFolds() {
        GtkTextIter start, end;
        gtk_text_buffer_get_bounds(textBuffer(), &start, &end);
        gtk_text_buffer_remove_tag(textBuffer(), folded_, &start, &end);
        const int lines = std::min(doc_.lineCount(), gtk_text_buffer_get_line_count(textBuffer()));
        for (int l = 0; l < lines;) {
            if (!doc_.lineHidden(l)) {
                ++l;
                continue;
            }
            int last = l;
            while (last + 1 < lines && doc_.lineHidden(last + 1))
                ++last;
            // Whole lines with their breaks: a line with nothing visible
            // takes no row. A run that reaches the end has no break of its
            // own, so the break before it goes instead.
            GtkTextIter from, to;
            gtk_text_buffer_get_iter_at_line(textBuffer(), &from, l);
            if (last + 1 < gtk_text_buffer_get_line_count(textBuffer())) {
                gtk_text_buffer_get_iter_at_line(textBuffer(), &to, last + 1);
            } else {
                gtk_text_buffer_get_end_iter(textBuffer(), &to);
                if (l > 0) {
                    gtk_text_buffer_get_iter_at_line(textBuffer(), &from, l - 1);
                    gtk_text_iter_forward_to_line_end(&from);
                }
            }
            gtk_text_buffer_apply_tag(textBuffer(), folded_, &from, &to);
            l = last + 1;
        }
    }

    static void onQueryNumber(GtkSourceGutterRenderer* renderer, GtkTextIter* start, GtkTextIter*,
                              GtkSourceGutterRendererState, gpointer) {
        const std::string number = std::to_string(gtk_text_iter_get_line(start) + 1);
        gtk_source_gutter_renderer_text_set_text(GTK_SOURCE_GUTTER_RENDERER_TEXT(renderer), number.c_str(), -1);
    }

    // What a symbol margin shows on a line: the fold tree's lines and the
    // highest marker of the margin's mask that is a symbol, in one picture
    // of the line's height.
    static void onQuerySymbol(GtkSourceGutterRenderer* renderer, GtkTextIter* start, GtkTextIter*,
                              GtkSourceGutterRendererState, gpointer data) {
        auto* self = static_cast<SourceViewSurface*>(data);
        const int m = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(renderer), "vantor-margin"));
        const int line = gtk_text_iter_get_line(start);
        GdkPixbuf* shown = nullptr;
        if (line < self->doc_.lineCount()) {
            const std::uint32_t markers =
                (self->doc_.markers(line) | editor::foldTreeMarkers(self->doc_, line)) & self->doc_.margin(m).mask;
            gint y = 0, height = 0;
            gtk_text_view_get_line_yrange(GTK_TEXT_VIEW(self->view_), start, &y, &height);
            if (markers)
                shown = self->cellPixbuf(markers, self->doc_.margin(m).width, std::max(1, height));
        }
        gtk_source_gutter_renderer_pixbuf_set_pixbuf(GTK_SOURCE_GUTTER_RENDERER_PIXBUF(renderer),
                                                     shown ? shown : self->blankPixbuf());
    }

    GdkPixbuf* blankPixbuf() {
        if (!blank_) {
            blank_ = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 1, 1);
            gdk_pixbuf_fill(blank_, 0);
        }
        return blank_;
    }

    GdkPixbuf* cellPixbuf(std::uint32_t markers, int width, int height) {
        width = std::max(1, width);
        int symbol = -1;
        for (int k = 31; k >= 0 && symbol < 0; --k)
            if ((markers & ~editor::kFoldLineMarkers) & (1u << k))
                symbol = doc_.marker(k).symbol == CE_MARK_EMPTY ? -1 : k;
        const int box = std::max(5, std::min(std::min(width, 16) - 4, height - 2));
        const std::vector<editor::FoldStroke> strokes = editor::foldTreeStrokes(markers, width, height, box);
        if (symbol < 0 && strokes.empty())
            return nullptr;
        // Keyed by everything drawn: the cell's size, the symbol and the
        // colours of every marker that draws.
        std::string key = std::to_string(width) + "x" + std::to_string(height) + ":" + std::to_string(symbol);
        const auto addMarker = [&](int k) {
            const editor::MarkerDefinition& d = doc_.marker(k);
            key += "," + std::to_string(k) + "/" + std::to_string(d.symbol) + "/" + std::to_string(d.fore) + "/" +
                   std::to_string(d.back);
        };
        if (symbol >= 0)
            addMarker(symbol);
        for (const editor::FoldStroke& k : strokes)
            addMarker(k.marker);
        auto it = pixbufs_.find(key);
        if (it != pixbufs_.end())
            return it->second;
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        cairo_t* cr = cairo_create(surface);
        const auto colour = [&](std::uint32_t c) {
            cairo_set_source_rgb(cr, (c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0);
        };
        for (const editor::FoldStroke& k : strokes) {
            colour(doc_.marker(k.marker).back);
            cairo_rectangle(cr, k.x0, k.y0, k.x1 - k.x0 + 1, k.y1 - k.y0 + 1);
            cairo_fill(cr);
        }
        if (symbol >= 0)
            drawSymbol(cr, doc_.marker(symbol), width / 2 - box / 2, height / 2 - box / 2, box, colour);
        cairo_destroy(cr);
        GdkPixbuf* pixbuf = gdk_pixbuf_get_from_surface(surface, 0, 0, width, height);
        cairo_surface_destroy(surface);
        pixbufs_[key] = pixbuf;
        return pixbuf;
    }

    template <class Colour>
    static void drawSymbol(cairo_t* cr, const editor::MarkerDefinition& marker, int x, int y, int size,
                           const Colour& colour) {
        colour(marker.back);
        if (marker.symbol == CE_MARK_CIRCLE)
            cairo_arc(cr, x + size / 2.0, y + size / 2.0, size / 2.0 - 0.5, 0, 2 * G_PI);
        else
            cairo_rectangle(cr, x, y, size, size);
        cairo_fill(cr);
        colour(marker.fore);
        cairo_set_line_width(cr, 1);
        if (marker.symbol == CE_MARK_MINUS || marker.symbol == CE_MARK_PLUS) {
            cairo_move_to(cr, x + 2, y + size / 2 + 0.5);
            cairo_line_to(cr, x + size - 2, y + size / 2 + 0.5);
            if (marker.symbol == CE_MARK_PLUS) {
                cairo_move_to(cr, x + size / 2 + 0.5, y + 2);
                cairo_line_to(cr, x + size / 2 + 0.5, y + size - 2);
            }
            cairo_stroke(cr);
        }
    }

    static gboolean onQueryActivatable(GtkSourceGutterRenderer* renderer, GtkTextIter*, GdkRectangle*, GdkEvent*,
                                       gpointer data) {
        auto* self = static_cast<SourceViewSurface*>(data);
        const int m = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(renderer), "vantor-margin"));
        return self->doc_.margin(m).sensitive;
    }

    static void onMarginActivate(GtkSourceGutterRenderer* renderer, GtkTextIter* iter, GdkRectangle*, GdkEvent* event,
                                 gpointer data) {
        auto* self = static_cast<SourceViewSurface*>(data);
        const int m = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(renderer), "vantor-margin"));
        GdkModifierType state = static_cast<GdkModifierType>(0);
        if (event)
            gdk_event_get_state(event, &state);
        self->host_.marginClicked(m, gtk_text_iter_get_line(iter), (state & GDK_SHIFT_MASK) != 0);
    }

    // Buffer to model: the user's insertion, before the buffer takes it.
    static void onInsertBefore(GtkTextBuffer*, GtkTextIter* at, gchar* text, gint length, gpointer data) {
        auto* self = static_cast<SourceViewSurface*>(data);
        if (self->applying_)
            return;
        CodeDocument& doc = self->doc_;
        const std::string inserted(text, static_cast<std::size_t>(length));
        const auto position = static_cast<Position>(
            editor::byteOfCharacter(doc.text(), static_cast<std::size_t>(gtk_text_iter_get_offset(at))));
        // One typed character joins the typing before it, as it would in
        // the window's own key handling.
        const bool typed = !self->deletedInAction_ && g_utf8_strlen(text, length) == 1 && inserted != "\n";
        if (typed)
            doc.beginTyping();
        else
            doc.endTyping();
        if (!doc.insertText(position, inserted))
            self->resyncLater();
        if (typed) {
            doc.beginTyping();
            self->typed_ = static_cast<unsigned char>(inserted[0]);
        }
    }

    static void onDeleteBefore(GtkTextBuffer*, GtkTextIter* from, GtkTextIter* to, gpointer data) {
        auto* self = static_cast<SourceViewSurface*>(data);
        if (self->applying_)
            return;
        CodeDocument& doc = self->doc_;
        std::vector<std::size_t> at{static_cast<std::size_t>(gtk_text_iter_get_offset(from)),
                                    static_cast<std::size_t>(gtk_text_iter_get_offset(to))};
        std::sort(at.begin(), at.end());
        const auto a = static_cast<Position>(editor::byteOfCharacter(doc.text(), at[0]));
        const auto b = static_cast<Position>(editor::byteOfCharacter(doc.text(), at[1]));
        self->deletedInAction_ = true;
        if (!doc.deleteRange(a, b))
            self->resyncLater();
    }

    static void onDeleteAfter(GtkTextBuffer* buffer, GtkTextIter*, GtkTextIter*, gpointer data) {
        onEditAfter(buffer, nullptr, nullptr, 0, data);
    }

    static void onEditAfter(GtkTextBuffer*, GtkTextIter*, gchar*, gint, gpointer data) {
        auto* self = static_cast<SourceViewSurface*>(data);
        if (self->applying_)
            return;
        if (self->actionDepth_ > 0)
            self->editedInAction_ = true;
        else
            self->userEdited();
    }

    static void onBeginAction(GtkTextBuffer*, gpointer data) {
        auto* self = static_cast<SourceViewSurface*>(data);
        if (self->applying_)
            return;
        if (self->actionDepth_++ == 0) {
            self->groupStart_ = self->doc_.groupStart();
            self->deletedInAction_ = false;
        }
    }

    static void onEndAction(GtkTextBuffer*, gpointer data) {
        auto* self = static_cast<SourceViewSurface*>(data);
        if (self->applying_ || self->actionDepth_ == 0)
            return;
        if (--self->actionDepth_ > 0)
            return;
        // What one action did (a typed character over a selection, a paste)
        // undoes as one step.
        self->doc_.mergeFrom(self->groupStart_);
        if (self->editedInAction_) {
            self->editedInAction_ = false;
            self->userEdited();
        }
    }

    // After the user's change: the buffer and the model hold the same text
    // unless a deletion joined bytes into a new sequence; the buffer is
    // then brought back to the model once GTK is done with the change.
    void userEdited() {
        const int typed = typed_;
        typed_ = 0;
        shown_ = bufferText();
        syncedBytes_ = doc_.text();
        if (editor::shownText(syncedBytes_) != shown_)
            resyncLater();
        // The caret and selection as the buffer left them.
        GtkTextIter caret, anchor;
        gtk_text_buffer_get_iter_at_mark(textBuffer(), &caret, gtk_text_buffer_get_insert(textBuffer()));
        gtk_text_buffer_get_iter_at_mark(textBuffer(), &anchor, gtk_text_buffer_get_selection_bound(textBuffer()));
        doc_.setSelection(positionOf(&anchor), positionOf(&caret));
        syncedAnchor_ = doc_.anchor();
        syncedCaret_ = doc_.caret();
        host_.userEdited(typed);
    }

    Position positionOf(const GtkTextIter* iter) const {
        return static_cast<Position>(
            editor::byteOfCharacter(doc_.text(), static_cast<std::size_t>(gtk_text_iter_get_offset(iter))));
    }

    void resyncLater() {
        forceText_ = true;
        if (!resyncIdle_)
            resyncIdle_ = g_idle_add(
                [](gpointer data) -> gboolean {
                    auto* self = static_cast<SourceViewSurface*>(data);
                    self->resyncIdle_ = 0;
                    self->shown_ = self->bufferText();
                    self->refresh(true);
                    return G_SOURCE_REMOVE;
                },
                this);
    }

    static void onMarkSet(GtkTextBuffer* buffer, GtkTextIter*, GtkTextMark* mark, gpointer data) {
        auto* self = static_cast<SourceViewSurface*>(data);
        if (self->applying_ || self->actionDepth_ > 0 ||
            (mark != gtk_text_buffer_get_insert(buffer) && mark != gtk_text_buffer_get_selection_bound(buffer)))
            return;
        GtkTextIter caret, anchor;
        gtk_text_buffer_get_iter_at_mark(buffer, &caret, gtk_text_buffer_get_insert(buffer));
        gtk_text_buffer_get_iter_at_mark(buffer, &anchor, gtk_text_buffer_get_selection_bound(buffer));
        const Position c = self->positionOf(&caret), a = self->positionOf(&anchor);
        if (a == self->doc_.anchor() && c == self->doc_.caret())
            return;
        self->doc_.setSelection(a, c);
        self->syncedAnchor_ = self->doc_.anchor();
        self->syncedCaret_ = self->doc_.caret();
        self->host_.selectionMoved();
    }

    // A key that would edit a read-only document is reported; the view
    // itself changes nothing.
    static gboolean onKeyPress(GtkWidget* widget, GdkEventKey* key, gpointer data) {
        auto* self = static_cast<SourceViewSurface*>(data);
        if (gtk_text_view_get_editable(GTK_TEXT_VIEW(widget)))
            return FALSE;
        const bool command = (key->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) != 0;
        const gunichar c = gdk_keyval_to_unicode(key->keyval);
        const bool edits = key->keyval == GDK_KEY_BackSpace || key->keyval == GDK_KEY_Delete ||
                           key->keyval == GDK_KEY_Return || key->keyval == GDK_KEY_Tab ||
                           (!command && c >= 0x20 && c != 0x7f);
        if (edits)
            self->host_.readOnlyAttempt();
        return FALSE;
    }

    // A key pressed while the program would not give it to the editor as
    // typed (a menu is open, the focus has moved on, an earlier key still
    // waits in the program's input) goes to the program before the view
    // sees it: typed ahead, Alt+E then F opens the Edit menu's item rather
    // than typing "f" into the script. The window takes what reaches it.
    // The release of a key handed over so follows it.
    static gboolean onKeyForProgram(GtkWidget*, GdkEventKey* key, gpointer data) {
        auto* self = static_cast<SourceViewSurface*>(data);
        const unsigned code = key->hardware_keycode;
        if (key->type != GDK_KEY_PRESS) {
            if (self->handedOver_.erase(code) == 0)
                return FALSE;
            return x11IslandKey(self->hwnd_, false, code, key->state) ? TRUE : FALSE;
        }
        if (keyReachesAsTyped(self->hwnd_) || !x11IslandKey(self->hwnd_, true, code, key->state))
            return FALSE;
        self->handedOver_.insert(code);
        return TRUE;
    }

    // A key the view did not take goes to the program's input as the X11
    // screen's own, behind what is there: Ctrl+S, F3 and the like reach
    // the program while the view has the focus.
    static gboolean onKeyNotTaken(GtkWidget*, GdkEventKey* key, gpointer data) {
        auto* self = static_cast<SourceViewSurface*>(data);
        return x11IslandKey(self->hwnd_, key->type == GDK_KEY_PRESS, key->hardware_keycode, key->state) ? TRUE : FALSE;
    }

    HWND hwnd_;
    CodeDocument& doc_;
    CodeEditSurfaceHost& host_;
    GtkSourceBuffer* buffer_ = nullptr;
    GtkSourceView* view_ = nullptr;
    GtkWidget* scroller_ = nullptr;
    std::unique_ptr<IslandPlug> plug_;
    std::set<unsigned> handedOver_;  // keys whose press went to the program
    GtkTextTag* folded_ = nullptr;
    GtkCssProvider* css_ = nullptr;
    VntCodeEditUndo* undo_ = nullptr;
    GtkSourceGutterRenderer* symbols_[kMargins] = {};
    GtkSourceGutterRenderer* numbers_[kMargins] = {};
    std::map<std::string, GdkPixbuf*> pixbufs_;
    GdkPixbuf* blank_ = nullptr;
    guint schemeIdle_ = 0;
    guint resyncIdle_ = 0;
    int applying_ = 0;  // the model's changes going into the buffer
    int actionDepth_ = 0;
    std::size_t groupStart_ = 0;
    bool deletedInAction_ = false;
    bool editedInAction_ = false;
    int typed_ = 0;
    bool forceText_ = false;  // the character typed alone by the edit under way
    // What the buffer was last brought up to.
    std::string shown_;
    std::string syncedBytes_;
    Position syncedAnchor_ = -1;
    Position syncedCaret_ = -1;
    std::vector<editor::StyleDefinition> syncedStyles_;
    std::string syncedKeywords_[kKeywordSets];
    // The language definition in use: its manager, its file's directory
    // and the keyword sets it was made from.
    GtkSourceLanguageManager* languages_ = nullptr;
    std::string languageDir_;
    std::string languageKeywords_;
    editor::MarginDefinition syncedMargins_[kMargins] = {
        {-1, -1, 0, false}, {-1, -1, 0, false}, {-1, -1, 0, false}, {-1, -1, 0, false}, {-1, -1, 0, false}};
    bool canUndo_ = false;
    bool canRedo_ = false;
};

std::unique_ptr<CodeEditSurface> createSourceViewSurface(HWND hwnd, editor::CodeDocument& doc,
                                                         CodeEditSurfaceHost& host) {
    return std::make_unique<SourceViewSurface>(hwnd, doc, host);
}

constexpr SourceViewModule kSourceView = {createSourceViewSurface};

}  // namespace

}  // namespace win

extern "C" __attribute__((visibility("default"))) const win::SourceViewModule* vantorSourceViewModule() {
    return &win::kSourceView;
}
