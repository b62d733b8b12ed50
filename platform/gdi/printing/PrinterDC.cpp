// Printer device contexts: a DeviceTarget that writes PDF pages through
// cairo, and the document calls over it.
#include "platform/gdi/drawing/DeviceContext.h"
#include "platform/gdi/objects/HandleTable.h"
#include "platform/gdi/printing/PrintQueues.h"
#include "platform/gdi/printing/Printing.h"
#include "platform/gdi/text/FontEngine.h"
#include "platform/win/CRuntime.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win {

namespace {

// The sheet in dots at `dpi`, with any turn to landscape already applied.
struct PrnPaper {
    int width = 0;  // device points of the whole sheet
    int height = 0;
    int offsetX = 0;  // the printable area's corner
    int offsetY = 0;
    int dpi = 600;
};

// Works out the sheet for a mode. The resolution is set first, since both conversions below read
// it from `p`.
PrnPaper prnPaperOf(const DEVMODE& m) {
    PrnPaper p;
    p.dpi = m.dmPrintQuality;
    // Sizes in tenths of a millimetre (A4) or thousandths of an inch.
    auto fromInch = [&](int thousandths) { return int((std::int64_t(thousandths) * p.dpi + 500) / 1000); };
    // The half divisor of 1270 rounds to the nearest dot. An A4 width of 2100 tenths at 600 dpi is
    // 12600000 / 2540 = 4960.6, which gives 4961.
    auto fromTenthMm = [&](int tenths) { return int((std::int64_t(tenths) * p.dpi * 10 + 1270) / 2540); };
    switch (m.dmPaperSize) {
    case DMPAPER_A4:
        p.width = fromTenthMm(2100);
        p.height = fromTenthMm(2970);
        break;
    case DMPAPER_LEGAL:
        p.width = fromInch(8500);
        p.height = fromInch(14000);
        break;
    // Any paper size other than A4 and Legal is treated as 8.5 by 11 inches.
    default:
        p.width = fromInch(8500);
        p.height = fromInch(11000);
        break;
    }
    // A4 at 600 dpi turns from 4961 by 7016 into 7016 by 4961. The margins are equal on both axes,
    // so they need no swap.
    if (m.dmOrientation == DMORIENT_LANDSCAPE)
        std::swap(p.width, p.height);
    // A sixth of an inch on each side, 100 dots at 600 dpi.
    p.offsetX = p.offsetY = p.dpi / 6;
    return p;
}

bool prnSameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

void prnColor(cairo_t* cr, std::uint32_t c) {
    cairo_set_source_rgb(cr, ((c >> 16) & 0xff) / 255.0, ((c >> 8) & 0xff) / 255.0, (c & 0xff) / 255.0);
}

// Writes a document as PDF into a temporary file that takes its final name only when endDoc
// succeeds. surface_ is set while a document is open and cr_ while a page is open; drawing outside
// a page is dropped. One target can print several documents in turn.
class PdfTarget : public DeviceTarget {
public:
    // `queue`: the print queue the finished file goes to (empty for the
    // PDF printer); `file`: where the PDF printer writes a document that
    // names no output (empty: the spool folder).
    PdfTarget(const DEVMODE& mode, bool informationOnly, std::string queue, std::string file)
        : mode_(mode),
          paper_(prnPaperOf(mode)),
          info_(informationOnly),
          queue_(std::move(queue)),
          file_(std::move(file)) {}
    // A DC deleted in the middle of a document leaves no temporary file or open descriptor behind.
    ~PdfTarget() override { abort(); }

    // The printable area, with its own corner as the origin. A4 at 600 dpi gives 4961 - 200 = 4761
    // by 7016 - 200 = 6816 dots.
    RECT bounds() const override {
        return RECT{0, 0, paper_.width - 2 * paper_.offsetX, paper_.height - 2 * paper_.offsetY};
    }
    bool deviceCaps(int index, int* value) const override {
        const RECT b = bounds();
        switch (index) {
        case HORZRES: *value = b.right; return true;
        case VERTRES: *value = b.bottom; return true;
        case LOGPIXELSX:
        case LOGPIXELSY: *value = paper_.dpi; return true;
        case PHYSICALWIDTH: *value = paper_.width; return true;
        case PHYSICALHEIGHT: *value = paper_.height; return true;
        case PHYSICALOFFSETX: *value = paper_.offsetX; return true;
        case PHYSICALOFFSETY: *value = paper_.offsetY; return true;
        // Dots to whole millimetres, rounded: 4761 dots at 600 dpi are (1209294 + 3000) / 6000 =
        // 202. The product is formed in 64 bits so that it cannot overflow an int.
        case HORZSIZE: *value = int((std::int64_t(b.right) * 254 + paper_.dpi * 5) / (paper_.dpi * 10)); return true;
        case VERTSIZE: *value = int((std::int64_t(b.bottom) * 254 + paper_.dpi * 5) / (paper_.dpi * 10)); return true;
        // -1 is the usual answer of a device with more than 8 bits per pixel, whose colours are
        // not counted.
        case NUMCOLORS: *value = mode_.dmColor == DMCOLOR_MONOCHROME ? 2 : -1; return true;
        case BITSPIXEL: *value = mode_.dmColor == DMCOLOR_MONOCHROME ? 1 : 24; return true;
        case RASTERCAPS: *value = RC_BITBLT | RC_DI_BITMAP | RC_STRETCHBLT | RC_STRETCHDIB; return true;
        default: return false;
        }
    }

    void fill(const RECT& r, std::uint32_t color, const std::vector<RECT>& clip) override {
        if (!begin(clip))
            return;
        prnColor(cr_, color);
        cairo_rectangle(cr_, r.left, r.top, r.right - r.left, r.bottom - r.top);
        cairo_fill(cr_);
        end();
    }
    void line(POINT a, POINT b, int width, std::uint32_t color, const std::vector<RECT>& clip) override {
        if (!begin(clip))
            return;
        prnColor(cr_, color);
        // Pixel centres, as the screen's lines run through them.
        cairo_set_line_width(cr_, std::max(1, width));
        // Square caps reach half a dot beyond each end, so a one-dot line from x = 10 to x = 20
        // runs from 10.5 - 0.5 to 20.5 + 0.5 and covers both end dots fully.
        cairo_set_line_cap(cr_, width > 1 ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_SQUARE);
        cairo_move_to(cr_, a.x + 0.5, a.y + 0.5);
        cairo_line_to(cr_, b.x + 0.5, b.y + 0.5);
        cairo_stroke(cr_);
        end();
    }
    void text(int x, int y, const std::string& utf8, FontFace& face, std::uint32_t color,
              const std::uint32_t* background, const std::vector<RECT>& clip) override {
        if (!begin(clip))
            return;
        FontEngine& engine = FontEngine::instance();
        auto* desc = static_cast<PangoFontDescription*>(face.description);
        // A font with an escapement turns the line about its reference
        // point, counter-clockwise on the page as on the screen.
        if (const int escapement = int(face.logFont.lfEscapement % 3600)) {
            // Escapement is in tenths of a degree, so 900 gives a quarter turn. Cairo's positive
            // angles run clockwise on a page whose y axis points down, hence the minus sign. The
            // origin now lies at the reference point, so x and y become zero; end() undoes the
            // turn.
            cairo_translate(cr_, x, y);
            cairo_rotate(cr_, -double(escapement) * M_PI / 1800.0);
            x = y = 0;
        }
        if (background) {
            prnColor(cr_, *background);
            // One box behind the whole line, spaces included, painted first because it would
            // otherwise cover the words.
            cairo_rectangle(cr_, x, y, engine.textWidth(face, utf8), face.metrics.tmHeight);
            cairo_fill(cr_);
        }
        prnColor(cr_, color);
        // Each word at the place the font engine measures for it, so text
        // lines up on paper as it measures.
        PangoLayout* layout = pango_cairo_create_layout(cr_);
        pango_layout_set_font_description(layout, desc);
        if (face.logFont.lfUnderline || face.logFont.lfStrikeOut) {
            PangoAttrList* attrs = pango_attr_list_new();
            if (face.logFont.lfUnderline)
                pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
            if (face.logFont.lfStrikeOut)
                pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
            pango_layout_set_attributes(layout, attrs);
            pango_attr_list_unref(attrs);
        }
        // `start` walks the bytes and `pen` the position on paper. For "a  b" the word "a" is
        // drawn, two spaces each move the pen by the width of one space, and "b" follows. The
        // second space is found with stop equal to start, so no empty word is laid out.
        std::size_t start = 0;
        int pen = x;
        while (start < utf8.size()) {
            std::size_t stop = utf8.find(' ', start);
            if (stop == std::string::npos)
                stop = utf8.size();
            if (stop > start) {
                pango_layout_set_text(layout, utf8.data() + start, int(stop - start));
                cairo_move_to(cr_, pen, y);
                pango_cairo_show_layout(cr_, layout);
                pen += engine.textWidth(face, utf8.substr(start, stop - start));
            }
            if (stop < utf8.size())
                pen += engine.textWidth(face, " ");
            // After the last word this is one past the end of the string, which ends the loop.
            start = stop + 1;
        }
        g_object_unref(layout);
        end();
    }
    void image(const RECT& to, const std::uint32_t* pixels, int width, int height,
               const std::vector<RECT>& clip) override {
        // begin() comes last in the chain: once it has returned true, cairo's state is saved and
        // end() must follow, so the checks that return early have to run before it.
        if (width <= 0 || height <= 0 || to.right <= to.left || to.bottom <= to.top || !begin(clip))
            return;
        const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, width);
        cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        // With no padding at the end of a row, the pixels can be copied in a single block. RGB24
        // also takes four bytes per pixel and ignores the top one.
        if (cairo_surface_status(img) == CAIRO_STATUS_SUCCESS && stride == width * 4) {
            cairo_surface_flush(img);
            unsigned char* data = cairo_image_surface_get_data(img);
            std::memcpy(data, pixels, std::size_t(width) * std::size_t(height) * 4);
            cairo_surface_mark_dirty(img);
            // Moves first and scales second, so one source pixel becomes one unit of the target
            // rectangle: 100 pixels drawn 300 dots wide get a factor of 3.
            cairo_translate(cr_, to.left, to.top);
            cairo_scale(cr_, double(to.right - to.left) / width, double(to.bottom - to.top) / height);
            cairo_set_source_surface(cr_, img, 0, 0);
            // Keeps the edges between enlarged pixels sharp instead of blending them. The filter
            // belongs to the source pattern, so it has to be set after the source.
            cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_NEAREST);
            cairo_paint(cr_);
        }
        // Also right when creation failed, as cairo then returns an error surface that may be
        // destroyed like any other.
        cairo_surface_destroy(img);
        end();
    }

    // Documents.
    int startDoc(const DOCINFO& info) {
        // Refuses an information context, a second document while one is open, and a DOCINFO whose
        // size field does not match.
        if (info_ || surface_ || info.cbSize != int(sizeof(DOCINFO)))
            return fail(EINVAL);
        // A queue's document goes through a file of its own unless an
        // output file is asked for.
        toQueue_ = !queue_.empty() && !(info.lpszOutput && *info.lpszOutput);
        title_ = info.lpszDocName ? info.lpszDocName : "";
        // The first that applies wins: the output named by the caller, a temporary file for a
        // queue, the file given to CreateDC, and last a new name in the spool folder.
        std::string out = info.lpszOutput && *info.lpszOutput ? std::string(info.lpszOutput)
                          : toQueue_                          ? queuePath()
                          : !file_.empty()                    ? file_
                                                              : spoolPath(info);
        // spoolPath has already set the last error, so fail() is not called here.
        if (out.empty())
            return SP_ERROR;
        // The temporary file sits beside the final one, so the rename in endDoc stays within one
        // folder and replaces the target in a single step.
        std::string temp = out + ".XXXXXX";
        // mkstemp writes the chosen name into its argument, so it needs a writable buffer with a
        // closing zero.
        std::vector<char> name(temp.begin(), temp.end());
        name.push_back(0);
        fd_ = mkstemp(name.data());
        if (fd_ < 0)
            return fail(errno);
        // The finished file gets the usual permissions, not mkstemp's 0600.
        const mode_t mask = umask(0);
        umask(mask);
        // With the common mask of 022 this gives 0644.
        fchmod(fd_, 0666 & ~mask);
        temp_ = name.data();
        output_ = out;
        writeError_ = 0;
        // Cairo measures PDF pages in points of 1/72 inch. At 600 dpi the factor is 0.12, so A4's
        // 4961 dots become 595.32 points.
        const double points = 72.0 / paper_.dpi;
        surface_ =
            cairo_pdf_surface_create_for_stream(&PdfTarget::write, this, paper_.width * points, paper_.height * points);
        if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
            // Closes and removes the temporary file. The error is set after it, so that the
            // cleanup's own system calls have no bearing on what the caller reads.
            abort();
            return fail(ENOMEM);
        }
        if (info.lpszDocName)
            cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_TITLE, info.lpszDocName);
        // The job number, starting at 1, so success is a positive value.
        return ++jobs_;
    }
    int startPage() {
        if (!surface_ || cr_)
            return fail(EINVAL);
        cr_ = cairo_create(surface_);
        const double points = 72.0 / paper_.dpi;
        cairo_scale(cr_, points, points);
        // Comes after the scaling, so the offset is in dots. Drawing at (0, 0) now lands on the
        // corner of the printable area, where bounds() starts.
        cairo_translate(cr_, paper_.offsetX, paper_.offsetY);
        const RECT b = bounds();
        cairo_rectangle(cr_, 0, 0, b.right, b.bottom);
        // Holds for the whole page, since begin() and end() save and restore inside it.
        cairo_clip(cr_);
        return 1;
    }
    int endPage(HDC hdc) {
        if (!cr_)
            return fail(EINVAL);
        cairo_show_page(cr_);
        cairo_destroy(cr_);
        cr_ = nullptr;
        // The caller's chance to cancel, given once per page. A zero answer discards the whole
        // document, earlier pages included.
        if (abortProc_ && !abortProc_(hdc, 0)) {
            abort();
            return SP_APPABORT;
        }
        // Drawing calls do not report a full disk or the like; write() keeps the error and it
        // surfaces here or in endDoc.
        if (writeError_) {
            const int e = writeError_;
            abort();
            return fail(e);
        }
        return 1;
    }
    // Finishes the PDF, makes it durable and gives it its final name, then sends it to the queue
    // if there is one. The first error found is the one reported, and the temporary file is
    // removed on failure.
    int endDoc() {
        if (!surface_ || cr_) {
            // A page still open is ended with the document.
            if (cr_) {
                cairo_show_page(cr_);
                cairo_destroy(cr_);
                cr_ = nullptr;
            }
            if (!surface_)
                return fail(EINVAL);
        }
        // Cairo writes the remaining data through write() during this call, so it has to come
        // before fsync and close.
        cairo_surface_finish(surface_);
        const cairo_status_t status = cairo_surface_status(surface_);
        cairo_surface_destroy(surface_);
        surface_ = nullptr;
        // The errno kept by write() says more than cairo's status, which is reduced to EIO.
        int e = writeError_ ? writeError_ : status != CAIRO_STATUS_SUCCESS ? EIO : 0;
        if (!e && fsync(fd_) != 0)
            e = errno;
        // Closed even after an earlier error, so the descriptor is not leaked; that earlier error
        // is kept.
        if (close(fd_) != 0 && !e)
            e = errno;
        fd_ = -1;
        if (!e && std::rename(temp_.c_str(), output_.c_str()) != 0)
            e = errno;
        if (e) {
            unlink(temp_.c_str());
            temp_.clear();
            return fail(e);
        }
        temp_.clear();
        if (toQueue_) {
            int error = 0;
            const bool sent = SendToQueue(queue_, output_, title_, mode_.dmCopies, &error);
            // SendToQueue returns only once `lp` has ended or been killed, so the file is removed
            // after the command is done with it, whether or not it was accepted.
            unlink(output_.c_str());
            if (!sent)
                return fail(error);
        }
        lastOutput_ = output_;
        return 1;
    }
    // Can be called in any state and more than once, because each resource is reset after its
    // release. Returns 1 if a document was open and SP_ERROR if there was nothing to discard.
    int abort() {
        const bool open = surface_ != nullptr;
        if (cr_)
            cairo_destroy(cr_);
        cr_ = nullptr;
        if (surface_) {
            // Whatever cairo still writes goes nowhere.
            aborting_ = true;
            cairo_surface_finish(surface_);
            cairo_surface_destroy(surface_);
            aborting_ = false;
        }
        surface_ = nullptr;
        if (fd_ >= 0)
            close(fd_);
        fd_ = -1;
        if (!temp_.empty())
            unlink(temp_.c_str());
        temp_.clear();
        return open ? 1 : SP_ERROR;
    }
    void setAbortProc(ABORTPROC proc) { abortProc_ = proc; }
    const std::string& lastOutput() const { return lastOutput_; }

private:
    static int fail(int error) {
        SetLastError(error);
        return SP_ERROR;
    }
    // Cairo's output callback. After the first failure it accepts and drops further data, leaving
    // the stored error for endPage or endDoc to report.
    static cairo_status_t write(void* closure, const unsigned char* data, unsigned int length) {
        auto* self = static_cast<PdfTarget*>(closure);
        if (self->aborting_ || self->writeError_)
            return CAIRO_STATUS_SUCCESS;
        // A write may take only part of the data: if 5000 of 8192 bytes go out, the next round
        // sends the other 3192.
        while (length > 0) {
            const ssize_t n = ::write(self->fd_, data, length);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                self->writeError_ = n < 0 ? errno : EIO;
                return CAIRO_STATUS_WRITE_ERROR;
            }
            data += n;
            length -= unsigned(n);
        }
        return CAIRO_STATUS_SUCCESS;
    }
    // "<document name>.pdf" in the spool directory, not taking the name of
    // a file already there.
    static std::string spoolPath(const DOCINFO& info) {
        const std::string dir = PrintFolder();
        std::string base = info.lpszDocName && *info.lpszDocName ? info.lpszDocName : "Document";
        // Leaves room for " (999)", ".pdf" and the temporary suffix within the 255 bytes that file
        // systems commonly allow for a name.
        if (base.size() > 200)
            base.resize(200);
        // A slash would point into another folder, and control characters make names hard to
        // handle.
        for (char& c : base)
            if (c == '/' || (unsigned char)c < 0x20)
                c = '_';
        // A leading dot would hide the file. The name is not empty here, because an empty title
        // was replaced by "Document".
        if (base[0] == '.')
            base[0] = '_';
        // Tries "Report.pdf", then "Report (2).pdf", and so on up to "Report (999).pdf", before
        // giving up with EEXIST.
        for (int n = 1; n < 1000; ++n) {
            const std::string path = dir + "/" + base + (n > 1 ? " (" + std::to_string(n) + ")" : "") + ".pdf";
            struct stat st;
            if (stat(path.c_str(), &st) != 0)
                return path;
        }
        SetLastError(EEXIST);
        return "";
    }
    // A file of this process's own in the temporary folder.
    std::string queuePath() const {
        const char* dir = std::getenv("TMPDIR");
        return std::string(dir && *dir ? dir : "/tmp") + "/vantor-print-" + std::to_string(getpid()) + "-" +
               std::to_string(jobs_ + 1) + ".pdf";
    }
    // Returns false, with nothing saved, when no page is open or the clip is empty. Only after
    // true may the caller draw, and then it must call end().
    bool begin(const std::vector<RECT>& clip) {
        if (!cr_ || clip.empty())
            return false;
        cairo_save(cr_);
        // A clip equal to the whole printable area is skipped, because startPage has already set
        // it. Otherwise the rectangles are gathered into one path, so the clip is their union.
        if (!(clip.size() == 1 && prnSameRect(clip.front(), bounds()))) {
            for (const RECT& r : clip)
                cairo_rectangle(cr_, r.left, r.top, r.right - r.left, r.bottom - r.top);
            cairo_clip(cr_);
        }
        return true;
    }
    void end() { cairo_restore(cr_); }

    DEVMODE mode_;
    PrnPaper paper_;
    bool info_;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
    int fd_ = -1;
    // The first error met by write(), or 0; startDoc clears it for each document.
    int writeError_ = 0;
    bool aborting_ = false;
    // Not empty exactly while a temporary file is waiting to be renamed or removed.
    std::string temp_;
    std::string output_;
    std::string lastOutput_;
    ABORTPROC abortProc_ = nullptr;
    int jobs_ = 0;
    std::string queue_;
    bool toQueue_ = false;
    std::string title_;
    std::string file_;
};

HDC prnCreate(const char* driver, const char* device, const char* output, const DEVMODE* mode, bool informationOnly) {
    if (driver && *driver && std::strcmp(driver, "WINSPOOL") != 0) {
        SetLastError(EINVAL);
        return nullptr;
    }
    // A null device matches no name, so past this check `device` can be used as a string.
    bool known = false;
    for (const std::string& p : PrinterNames())
        known = known || (device && p == device);
    if (!known) {
        SetLastError(EINVAL);
        return nullptr;
    }
    DEVMODE m = DefaultDevMode(device);
    if (mode) {
        if (!ValidDevMode(*mode))
            return nullptr;
        // The caller's mode replaces the printer's defaults as a whole; the two are not merged.
        m = *mode;
    }
    auto dc = std::make_unique<DeviceContext>(false);
    const bool pdf = std::string(device) == kPdfPrinterName;
    // Only the PDF printer writes to a file of its own: an absolute path.
    const std::string file = pdf && output && output[0] == '/' ? std::string(output) : std::string();
    dc->target = std::make_unique<PdfTarget>(m, informationOnly, pdf ? std::string() : std::string(device), file);
    dc->updateClip();
    return static_cast<HDC>(HandleTable::instance().add(std::move(dc)));
}

// Null for a DC with any other kind of target, such as a screen or preview DC, which is how the
// document calls below refuse them.
PdfTarget* prnTarget(HDC hdc) {
    DeviceContext* dc = dcOf(hdc);
    return dc ? dynamic_cast<PdfTarget*>(dc->target.get()) : nullptr;
}

}  // namespace

HDC CreateDC(const char* driver, const char* device, const char* output, const DEVMODE* mode) {
    return prnCreate(driver, device, output, mode, false);
}
// Answers the same questions as a printer DC, but StartDoc on it fails with EINVAL.
HDC CreateIC(const char* driver, const char* device, const char* output, const DEVMODE* mode) {
    return prnCreate(driver, device, output, mode, true);
}

// A variable that is set but empty counts as unset; with neither usable, the current directory is
// used.
std::string PrintFolder() {
    for (const char* name : {"VANTOR_PRINT_DIR", "HOME"})
        if (const char* dir = std::getenv(name); dir && *dir)
            return dir;
    return ".";
}

int StartDoc(HDC hdc, const DOCINFO* info) {
    PdfTarget* t = prnTarget(hdc);
    if (!t || !info) {
        SetLastError(EINVAL);
        return SP_ERROR;
    }
    return t->startDoc(*info);
}

int StartPage(HDC hdc) {
    PdfTarget* t = prnTarget(hdc);
    if (!t) {
        SetLastError(EINVAL);
        return SP_ERROR;
    }
    return t->startPage();
}

int EndPage(HDC hdc) {
    PdfTarget* t = prnTarget(hdc);
    if (!t) {
        SetLastError(EINVAL);
        return SP_ERROR;
    }
    return t->endPage(hdc);
}

int EndDoc(HDC hdc) {
    PdfTarget* t = prnTarget(hdc);
    if (!t) {
        SetLastError(EINVAL);
        return SP_ERROR;
    }
    return t->endDoc();
}

// Unlike the calls above, it leaves the last error alone when the handle is not a printer DC.
int AbortDoc(HDC hdc) {
    PdfTarget* t = prnTarget(hdc);
    return t ? t->abort() : SP_ERROR;
}

// The procedure is kept on the target, so it can be set before StartDoc and stays in force for
// later documents on the same DC.
int SetAbortProc(HDC hdc, ABORTPROC proc) {
    PdfTarget* t = prnTarget(hdc);
    if (!t)
        return SP_ERROR;
    t->setAbortProc(proc);
    return 1;
}

// Empty until a document has ended successfully on this DC. A later one that fails or is aborted
// leaves the earlier path in place.
std::string GetPrintOutput(HDC hdc) {
    PdfTarget* t = prnTarget(hdc);
    return t ? t->lastOutput() : std::string();
}

}  // namespace win
