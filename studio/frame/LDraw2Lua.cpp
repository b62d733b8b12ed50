/*
 * Turns LDraw brick lines into Lua text by way of a lookup table read from XML.
 * LDraw2VantorMapRoot::read fills two tables, colours by number and parts by lower-case file name,
 * and shared keeps one such map for all callers. LDrawParser::convert writes the header, then
 * pulls brick lines one by one from LDrawLines::next, which parses each into an LDrawCommand; the
 * command looks itself up in the map and writes its own Lua. The header has to come first because
 * it also sets the number format of the output stream. Bad lines become warnings in LDrawLines,
 * which convert copies and prints at the end.
 */
#include "studio/frame/LDraw2Lua.h"

#include "core/Name.h"
#include "core/StandardOut.h"
#include "core/content/ContentProvider.h"
#include "core/xml/TextXmlParser.h"
#include "core/xml/XmlElement.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <istream>
#include <locale>
#include <mutex>
#include <ostream>
#include <sstream>
#include <stdexcept>

namespace VNT {
namespace LDraw2Lua {

namespace {

// The map's element names, declared before any map is parsed so that the
// parser gives the tags these very names.
struct LDrawMapTags {
    const Name& schemaVersion = Name::declare("schema_version");
    const Name& colorMap = Name::declare("color_map");
    const Name& color = Name::declare("color");
    const Name& ldrawCode = Name::declare("ldraw_code");
    const Name& vantorCode = Name::declare("vantor_code");
    const Name& partMap = Name::declare("part_map");
    const Name& part = Name::declare("part");
    const Name& name = Name::declare("name");
    const Name& description = Name::declare("description");
    const Name& ldrawFilename = Name::declare("ldraw_filename");
    const Name& mappingFidelity = Name::declare("mapping_fidelity");
    const Name& vantorPart = Name::declare("vantor_part");
    const Name& shape = Name::declare("shape");
    const Name& formFactor = Name::declare("form_factor");
    const Name& sizeVect3 = Name::declare("size_vect3");
    const Name& yOffset = Name::declare("y_offset");
    const Name& root = Name::declare("LDraw2VantorMap");
};

// The names are declared on the first call, so read calls this before it builds its parser.
const LDrawMapTags& ldrawTags() {
    static const LDrawMapTags tags;
    return tags;
}

// Text of nothing but blanks gives an empty string, since first then meets last. The casts to
// unsigned char matter because isspace is undefined for negative values, which bytes above 0x7f
// can be.
std::string ldrawTrimmed(const std::string& text) {
    std::size_t first = 0, last = text.size();
    while (first < last && std::isspace(static_cast<unsigned char>(text[first])))
        ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1])))
        --last;
    return text.substr(first, last - first);
}

// The trimmed text of the first child with the tag; false when absent.
bool ldrawChildText(const XmlElement& element, const Name& tag, std::string& text) {
    // On false, text is left as it was, so a caller's default survives: a map without a schema
    // version keeps the empty string.
    const XmlElement* child = element.findFirstChildByTag(tag);
    std::string raw;
    if (!child || !child->value.getString(raw))
        return false;
    text = ldrawTrimmed(raw);
    return true;
}

bool ldrawInt(const std::string& text, int& value) {
    const char* first = text.data();
    const char* last = first + text.size();
    const auto result = std::from_chars(first, last, value);
    // The number must fill the whole text: "12a" stops at the "a" and fails, as do a leading plus
    // sign and a value too large for an int. After a failure value may still have been changed, so
    // callers must go by the result.
    return result.ec == std::errc() && result.ptr == last && first != last;
}

// Keyword comparison without regard to case.
bool ldrawKeyword(const std::string& text, const char* keyword) {
    const std::string word(keyword);
    if (text.size() != word.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(text[i])) != std::toupper(static_cast<unsigned char>(word[i])))
            return false;
    return true;
}

// Used both when a part is stored and when it is looked up; the two must fold case the same way or
// partFor finds nothing.
std::string ldrawLower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A number the way the map and LDraw files write them, read without the
// program's locale; false for anything else (also a number out of range).
bool ldrawNumber(std::istream& in, double& value) {
    in >> value;
    return !in.fail();
}

// Three comma-separated numbers: the only size text that goes into the
// script, so that a map cannot put other code there.
bool ldrawSizeText(const std::string& text) {
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    // "4, 1.2, 2" passes. "4,1.2" fails at the missing second comma, and "4,1,2,3" fails the final
    // test because a comma is left over.
    for (int i = 0; i < 3; ++i) {
        double value = 0;
        if (!ldrawNumber(in, value))
            return false;
        in >> std::ws;
        if (i < 2) {
            if (in.get() != ',')
                return false;
        }
    }
    in >> std::ws;
    return in.peek() == std::char_traits<char>::eof();
}

double ldrawOffset(const std::string& text) {
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    double value = 0;
    // Text that does not start with a number counts as 0, so such a part simply gets no height
    // correction. Unlike the size, this text never reaches the script itself; write only uses the
    // number read from it.
    return ldrawNumber(in, value) ? value : 0.0;
}

// A text inside a Lua string in double quotes.
void ldrawQuoted(std::ostream& out, const std::string& text) {
    out << '"';
    for (const char c : text) {
        // Where char is signed, bytes above 0x7f are negative and would pass for control
        // characters in the comparison with 0x20.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\')
            out << '\\' << c;
        else if (u < 0x20 || u == 0x7f)
            out << '\\' << static_cast<int>(u);
        else
            out << c;
    }
    out << '"';
}

// A text on a comment line: line breaks and other controls would end the
// comment and make the rest code, so they become "?".
std::string ldrawCommentText(const std::string& text) {
    // Characters are replaced one for one, and bytes above 0x7f stay as they are.
    std::string out = text;
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    return out;
}

}  // namespace

const char* LDraw2VantorMapRoot::assetName() { return "fonts\\LDraw2VantorMap.xml"; }

std::unique_ptr<LDraw2VantorMapRoot> LDraw2VantorMapRoot::read(std::istream& in, const std::string& path) {
    const LDrawMapTags& tags = ldrawTags();
    std::string bytes;
    char chunk[4096];
    // The last, short read sets the stream's fail state but still delivers bytes, hence the test
    // of gcount. A map of 5000 bytes comes as 4096 and then 904; the next read gives 0 and ends
    // the loop.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
        // Tested after each chunk, so an endless stream is stopped at most one chunk past the
        // limit.
        if (bytes.size() > kMaxMapBytes)
            throw std::runtime_error("The LDraw map " + path + " is too large");
    }
    // The parser reads from this stream's buffer, so the stream has to outlive the parse.
    std::istringstream text(bytes);
    TextXmlParser parser(text.rdbuf());
    const std::unique_ptr<XmlElement> document = parser.parse();
    if (!document)
        throw std::runtime_error("The LDraw map " + path + " is empty");

    auto root = std::make_unique<LDraw2VantorMapRoot>();
    root->path_ = path;
    ldrawChildText(*document, tags.schemaVersion, root->schemaVersion_);

    if (const XmlElement* colors = document->findFirstChildByTag(tags.colorMap)) {
        for (const XmlElement* color = colors->findFirstChildByTag(tags.color); color;
             color = colors->nextSiblingWithSameTag(color)) {
            std::string ldraw, vantor;
            auto entry = std::make_unique<LDraw2VantorColorMap>();
            // A colour lacking either code, or with one that is not a whole number, is left out,
            // and colorFor then answers its default for it.
            if (ldrawChildText(*color, tags.ldrawCode, ldraw) && ldrawChildText(*color, tags.vantorCode, vantor) &&
                ldrawInt(ldraw, entry->ldrawCode) && ldrawInt(vantor, entry->vantorCode)) {
                const int code = entry->ldrawCode;
                // A later colour with the same LDraw code replaces the earlier one.
                root->colors[code] = std::move(entry);
            }
        }
    }

    if (const XmlElement* parts = document->findFirstChildByTag(tags.partMap)) {
        for (const XmlElement* part = parts->findFirstChildByTag(tags.part); part;
             part = parts->nextSiblingWithSameTag(part)) {
            auto entry = std::make_unique<LDraw2VantorPartMap>();
            std::string fidelity;
            // All four texts are required; a part missing one is skipped and the rest of the map
            // is still read.
            if (!ldrawChildText(*part, tags.name, entry->name) ||
                !ldrawChildText(*part, tags.description, entry->description) ||
                !ldrawChildText(*part, tags.ldrawFilename, entry->ldrawFileName) ||
                !ldrawChildText(*part, tags.mappingFidelity, fidelity))
                continue;
            // Words other than the two known ones give 2. The value is only stored here; write
            // does not consult it.
            entry->mappingFidelity = ldrawKeyword(fidelity, "exact") ? 0 : ldrawKeyword(fidelity, "close") ? 1 : 2;
            const XmlElement* entryPart = part->findFirstChildByTag(tags.vantorPart);
            // A part with no target at all is not stored. One whose targets are all rejected below
            // is stored with an empty list, which is why write tests for that as well as for a
            // missing entry.
            if (!entryPart)
                continue;
            for (; entryPart; entryPart = part->nextSiblingWithSameTag(entryPart)) {
                std::string shape, formFactor;
                VantorPart p;
                if (!ldrawChildText(*entryPart, tags.shape, shape) ||
                    !ldrawChildText(*entryPart, tags.formFactor, formFactor) ||
                    !ldrawChildText(*entryPart, tags.sizeVect3, p.size) ||
                    !ldrawChildText(*entryPart, tags.yOffset, p.yOffset))
                    continue;
                // write puts the size into the script unquoted and exactly as it stands here, so
                // this check must come before the part is stored.
                if (!ldrawSizeText(p.size))
                    continue;
                // An unknown shape does not reject the part; it becomes 999, which write treats
                // like a block when choosing the form factor.
                p.shape = ldrawKeyword(shape, "ball")       ? 0
                          : ldrawKeyword(shape, "block")    ? 1
                          : ldrawKeyword(shape, "cylinder") ? 2
                                                            : 999;
                // An empty form factor counts as symmetric, but the tag itself must be present.
                p.formFactor = formFactor.empty() || ldrawKeyword(formFactor, "symmetric") ? 0
                               : ldrawKeyword(formFactor, "brick")                         ? 1
                                                                                           : 2;
                entry->parts.push_back(std::move(p));
            }
            // Two entries whose file names differ only in letter case share a key, and the later
            // one wins.
            const std::string key = ldrawLower(entry->ldrawFileName);
            root->parts[key] = std::move(entry);
        }
    }
    return root;
}

std::shared_ptr<const LDraw2VantorMapRoot> LDraw2VantorMapRoot::shared() {
    static std::mutex mutex;
    static std::shared_ptr<const LDraw2VantorMapRoot> map;
    // Held while the file is read, so a second thread waits for the result instead of reading the
    // map as well. If read throws, map is still null and the lock is released.
    std::lock_guard<std::mutex> lock(mutex);
    if (!map) {
        const std::string path = ContentProvider::assetFile(assetName());
        std::ifstream file(path, std::ios::binary);
        if (!file)
            throw std::runtime_error("Unable to open " + path);
        map = read(file, path);
    }
    return map;
}

int LDraw2VantorMapRoot::colorFor(int ldrawCode) const {
    const auto it = colors.find(ldrawCode);
    return it == colors.end() ? 1 : it->second->vantorCode;
}

// The entry belongs to the map, so the pointer is good only while the map lives.
const LDraw2VantorPartMap* LDraw2VantorMapRoot::partFor(const std::string& fileName) const {
    const auto it = parts.find(ldrawLower(fileName));
    return it == parts.end() ? nullptr : it->second.get();
}

// Takes, for example, " 4 20 -24 40 1 0 0 0 1 0 0 0 1 3001.dat": a colour, twelve numbers and the
// rest of the line as the name.
bool LDrawCommand::parse(const std::string& rest) {
    std::istringstream in(rest);
    in.imbue(std::locale::classic());
    int color = 0;
    if (!(in >> color))
        return false;
    // The numbers go into a local array first, so a line that fails halfway leaves the command's
    // fields untouched.
    double read[12];
    for (double& v : read)
        if (!ldrawNumber(in, v))
            return false;
    // A number must end at a blank: "1.5x" is not a number.
    const int next = in.peek();
    if (next != std::char_traits<char>::eof() && !std::isspace(next))
        return false;
    std::string name;
    // The whole rest of the line is the name, so names with blanks inside survive, and trimming
    // also removes the carriage return of a Windows line end. A line that stops after its numbers
    // still parses, with an empty name.
    std::getline(in, name);
    colorCode = color;
    std::copy(read, read + 12, values);
    fileName = ldrawTrimmed(name);
    return true;
}

bool LDrawCommand::write(std::ostream& out, const std::string& parent) const {
    // Without a map, or for a brick the map gives no part, nothing is written, so the script never
    // holds half a part.
    const LDraw2VantorPartMap* entry = map ? map->partFor(fileName) : nullptr;
    if (!entry || entry->parts.empty())
        return false;
    // Only the first of the entry's parts is written.
    const VantorPart& s = entry->parts.front();
    out << "-- "
        << "Part Description -------------------------------------" << '\n';
    out << "part = Instance.new(\"Part\")\n";
    out << "part.Name = ";
    // The name ends at the first dot, so "3001.dat" gives "3001"; without a dot the whole name is
    // used.
    ldrawQuoted(out, fileName.substr(0, fileName.find('.')));
    out << '\n';
    out << "part.Shape = " << s.shape << '\n';
    // Balls and cylinders are given form factor 0 whatever the map says; blocks and other shapes
    // take the map's value.
    if (s.shape == 1 || s.shape == 999)
        out << "part.FormFactor = " << s.formFactor << '\n';
    else
        out << "part.FormFactor = 0  -- symmetric\n";
    out << "part.Size = Vector3.new(" << s.size << ")\n";
    out << "part.BrickColor = BrickColor.new( " << map->colorFor(colorCode) << " )\n";
    const double y = ldrawOffset(s.yOffset);
    // The offset is already in studs, so it is subtracted after scaling. Position 20, -24, 40 with
    // an offset of 0.6 gives x = 1, y = 1.2 - 0.6 = 0.6 and z = -2.
    out << "part.CFrame = CFrame.new(" << values[0] * 0.05 << ',' << (values[1] * -0.05) - y << ','
        << values[2] * -0.05;
    for (int i = 3; i < 12; ++i)
        out << ',' << values[i];
    out << ")\n";
    out << "part.Parent = " << parent << '\n';
    out << "part:MakeJoints()\n";
    out << '\n';
    return true;
}

// A failure to get the map does not leave the constructor; its message is kept, and convert
// reports it as a warning.
LDrawParser::LDrawParser(std::string path) : path(std::move(path)) {
    try {
        map = LDraw2VantorMapRoot::shared();
    } catch (const std::exception& e) {
        mapFailure_ = e.what();
    }
}

LDrawParser::LDrawParser(std::string path, std::shared_ptr<const LDraw2VantorMapRoot> map)
    : path(std::move(path)), map(std::move(map)) {}

std::uint64_t LDrawParser::open(const std::string& path, std::ifstream& file) {
    file.open(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("Unable to open " + path);
    // The size is measured by seeking to the end, and the position must be set back before the
    // file is handed over. A failed tellg gives -1, which the test below refuses too.
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    file.seekg(0, std::ios::beg);
    if (size < 0 || static_cast<std::uint64_t>(size) > kMaxFileBytes)
        throw std::runtime_error("The LDraw file " + path + " is too large");
    return static_cast<std::uint64_t>(size);
}

void LDrawParser::convert(std::ostream& out) {
    std::ifstream file;
    // Opened and measured before anything is written, so when this throws the output is still
    // untouched.
    open(path, file);
    convert(file, out);
}

void writeHeader(std::ostream& out, const std::string& path) {
    // Lua needs a dot as decimal point and no digit grouping. The setting stays on the stream, and
    // LDrawCommand::write relies on it for the coordinates.
    out.imbue(std::locale::classic());
    out << "-- "
        << "Vantor LDraw2Lua Conversion" << '\n';
    out << "-- "
        << "FileName: " << ldrawCommentText(path) << '\n';
    out << '\n';
}

// convert passes "m" as the parent of each brick, so these lines must stand before the first brick
// and keep that variable name.
void writeModel(std::ostream& out) {
    out << "-- "
        << "Get the current workspace" << '\n';
    out << "local w = game:service(\"Workspace\")\n";
    out << '\n';
    out << "-- "
        << "Create a new model" << '\n';
    out << "m = Instance.new(\"Model\")\n";
    out << "m.Name = \""
        << "LDrawModel"
        << "\"\n";
    out << "m.Parent = w\n";
    out << '\n';
}

void LDrawLines::warn(const char* what) {
    // Limits the memory a file full of bad lines can take; lineNumber is that of the line just
    // read.
    if (warnings_.size() < kMaxWarnings)
        warnings_.push_back("line " + std::to_string(lineNumber) + ": " + what);
    else
        ++unlisted;
}

bool LDrawLines::readLine() {
    // One line, bounded: the rest of an over-long line is read and dropped
    // so that the next read starts on the next line.
    line.clear();
    tooLong = false;
    int c;
    // c is an int so that the end mark stays distinct from a byte of 0xff.
    while ((c = in.get()) != std::char_traits<char>::eof() && c != '\n') {
        if (line.size() < kMaxLineBytes)
            line.push_back(static_cast<char>(c));
        else
            tooLong = true;
        if (++total > kMaxFileBytes)
            break;
    }
    // A last line without a line break is still returned; false means the end came before a single
    // character of a new line.
    if (c == std::char_traits<char>::eof() && line.empty() && !tooLong)
        return false;
    ++lineNumber;
    return true;
}

bool LDrawLines::next(LDrawCommand& command) {
    while (!ended && in && readLine()) {
        // Tested before the line is looked at, because readLine may have stopped in the middle of
        // it; that piece is dropped.
        if (total > kMaxFileBytes) {
            warn("the file is too large; the rest is not read");
            break;
        }
        if (tooLong) {
            warn("longer than 2000 characters, skipped");
            continue;
        }
        std::size_t first = 0;
        while (first < line.size() && std::isspace(static_cast<unsigned char>(line[first])))
            ++first;
        if (first == line.size())
            continue;
        std::size_t typeEnd = first;
        while (typeEnd < line.size() && !std::isspace(static_cast<unsigned char>(line[typeEnd])))
            ++typeEnd;
        int type = 0;
        const auto result = std::from_chars(line.data() + first, line.data() + typeEnd, type);
        // The type must be a whole number on its own: "1" passes, while "1x" or a word gives a
        // warning.
        if (result.ec != std::errc() || result.ptr != line.data() + typeEnd) {
            warn("no line type, skipped");
            continue;
        }
        // Other valid line types, such as 0 for comments, are passed over without a warning.
        if (type != 1)
            continue;
        // Starts each line from a fresh command tied to this reader's map, so nothing carries over
        // from the previous brick or from the caller's object. After a false result the command
        // therefore holds nothing to rely on.
        command = LDrawCommand(map);
        if (!command.parse(line.substr(typeEnd))) {
            warn("a brick line without its colour and twelve numbers, skipped");
            continue;
        }
        return true;
    }
    if (!ended) {
        // Makes the end final: further calls return false at once, and the count of unlisted lines
        // is added only once. With 53 bad lines the list holds 50 warnings and then "3 more lines
        // skipped".
        ended = true;
        if (unlisted)
            warnings_.push_back(std::to_string(unlisted) + " more lines skipped");
    }
    return false;
}

void LDrawParser::convert(std::istream& in, std::ostream& out) {
    warnings_.clear();
    // Written even when there is no map, so the output is then just the comment lines and makes no
    // model.
    writeHeader(out, path);
    if (!map) {
        warnings_.push_back("no LDraw map: " + (mapFailure_.empty() ? std::string("none given") : mapFailure_));
        StandardOut::singleton()->print(MessageType::Warning, "LDraw import without a map: %s",
                                        warnings_.back().c_str());
        return;
    }
    // lines and command hold plain pointers to the map; the parser's own shared pointer keeps it
    // alive during the loop.
    LDrawLines lines(in, map.get());
    LDrawCommand command(map.get());
    bool started = false;
    while (lines.next(command)) {
        // The model is made only once a brick line turns up, so a text without any yields just the
        // header. A brick line the map does not know still counts, and can leave an empty model.
        if (!started)
            writeModel(out);
        started = true;
        command.write(out, "m");
    }
    // Copied after the loop, because next adds the closing count only when it reaches the end.
    warnings_ = lines.warnings();
    reportWarnings(path, warnings_);
}

void reportWarnings(const std::string& path, const std::vector<std::string>& warnings) {
    for (const std::string& w : warnings)
        StandardOut::singleton()->print(MessageType::Warning, "LDraw file %s, %s", path.c_str(), w.c_str());
}

}  // namespace LDraw2Lua
}  // namespace VNT
