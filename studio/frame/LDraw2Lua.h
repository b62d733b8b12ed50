// LDraw import: a brick model in the LDraw text format becomes the text of
// a Lua script that makes one model ("LDrawModel") in the workspace and one
// part per recognised brick. A map file says which LDraw bricks and colours
// become which parts and brick colours; it is read once per process, from
// the asset folder's "fonts\LDraw2VantorMap.xml".
//
// Only type-1 lines (brick references) are converted, each in its own
// coordinates: LDraw units become studs at 0.05 per unit, y and z are
// turned (LDraw's y points down) and the rotation entries are written as
// they are read, mirrored as LDraw gives them.
//
// Reading is bounded and streams: lines longer than kMaxLineBytes and
// lines that do not parse are skipped with a warning, a file larger than
// kMaxFileBytes is refused, and each brick's text is written as its line is
// read, so the conversion holds one line at a time besides the output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace VNT {
namespace LDraw2Lua {

constexpr std::size_t kMaxLineBytes = 2000;
constexpr std::size_t kMaxFileBytes = 64u << 20;
// The most warnings a conversion lists; later ones are only counted.
constexpr std::size_t kMaxWarnings = 50;
// The largest map file read.
constexpr std::size_t kMaxMapBytes = 4u << 20;

struct LDraw2VantorColorMap {
    int ldrawCode = 0;
    int vantorCode = 0;
};

// One part a brick becomes. Shape: 0 ball, 1 block, 2 cylinder, 999 other;
// form factor: 0 symmetric, 1 brick, 2 other. Size is the map's text of
// three comma-separated numbers; the y offset is a number in studs.
struct VantorPart {
    int shape = 999;
    int formFactor = 0;
    std::string size;
    std::string yOffset;
};

// Fidelity: 0 exact, 1 close, 2 other.
struct LDraw2VantorPartMap {
    std::string name;
    std::string description;
    std::string ldrawFileName;
    int mappingFidelity = 2;
    std::vector<VantorPart> parts;
};

class LDraw2VantorMapRoot {
public:
    // Reads a map document; throws std::runtime_error when the text is not
    // a well-formed document or is larger than kMaxMapBytes.
    static std::unique_ptr<LDraw2VantorMapRoot> read(std::istream& in, const std::string& path);
    // The process's map, read from the asset folder the first time it is
    // asked for. A map that cannot be read throws (the next call tries
    // again); once read it stays until exit.
    static std::shared_ptr<const LDraw2VantorMapRoot> shared();
    // The asset name of the map file.
    static const char* assetName();

    // The brick colour of an LDraw colour; 1 when the map has none.
    int colorFor(int ldrawCode) const;
    // The entry of an LDraw file name in any letter case, or null.
    const LDraw2VantorPartMap* partFor(const std::string& fileName) const;

    const std::string& path() const { return path_; }
    const std::string& schemaVersion() const { return schemaVersion_; }
    std::size_t colorCount() const { return colors.size(); }
    std::size_t partCount() const { return parts.size(); }

private:
    std::string path_;
    std::string schemaVersion_;
    std::map<int, std::unique_ptr<LDraw2VantorColorMap>> colors;
    std::map<std::string, std::unique_ptr<LDraw2VantorPartMap>> parts;
};

// Something that writes itself as Lua below a parent variable.
class LuaObjectWriter {
public:
    virtual ~LuaObjectWriter() = default;
    // False when it wrote nothing.
    virtual bool write(std::ostream& out, const std::string& parent) const = 0;
};

// One type-1 line: colour, position x y z, rotation a..i, file name.
class LDrawCommand : public LuaObjectWriter {
public:
    explicit LDrawCommand(const LDraw2VantorMapRoot* map) : map(map) {}
    // Reads the rest of a type-1 line after its type; false (the command
    // unchanged in meaning) when a number is missing or unreadable.
    bool parse(const std::string& rest);
    bool write(std::ostream& out, const std::string& parent) const override;

    int lineType = 1;
    int colorCode = -1;
    double values[12] = {};
    std::string fileName;

private:
    const LDraw2VantorMapRoot* map;
};

// Reads an LDraw text a line at a time and gives its brick lines (type 1)
// in order; lines that do not parse are skipped with a warning each. The
// conversion reads through it, and so does the studio's import, a batch of
// bricks at a time.
class LDrawLines {
public:
    LDrawLines(std::istream& in, const LDraw2VantorMapRoot* map) : in(in), map(map) {}
    // The next brick line into `command`; false at the end of the text or
    // past its first kMaxFileBytes (with a warning).
    bool next(LDrawCommand& command);
    // Bytes of the text read so far.
    std::uint64_t bytesRead() const { return total; }
    // One a line skipped ("line N: ..."), at most kMaxWarnings; once the
    // end is reached, the count of the others follows.
    const std::vector<std::string>& warnings() const { return warnings_; }

private:
    void warn(const char* what);
    // Reads one line into `line`, bounded; false at the end of the text.
    bool readLine();

    std::istream& in;
    const LDraw2VantorMapRoot* map;
    std::string line;
    bool tooLong = false;
    bool ended = false;
    std::size_t lineNumber = 0;
    std::uint64_t total = 0;
    std::size_t unlisted = 0;
    std::vector<std::string> warnings_;
};

// The script's lines before its first brick: the comments naming the
// file, and the lines that make the model "m" in the workspace.
void writeHeader(std::ostream& out, const std::string& path);
void writeModel(std::ostream& out);
// Prints each warning of a conversion of the file to the output.
void reportWarnings(const std::string& path, const std::vector<std::string>& warnings);

class LDrawParser {
public:
    // Takes the process's map (LDraw2VantorMapRoot::shared); a map that
    // cannot be read leaves the converter without one and a warning.
    explicit LDrawParser(std::string path);
    // With a given map (or none).
    LDrawParser(std::string path, std::shared_ptr<const LDraw2VantorMapRoot> map);

    // Reads the file and writes the whole script. Throws std::runtime_error
    // when the file cannot be opened or is larger than kMaxFileBytes.
    void convert(std::ostream& out);
    // Converts text read from a stream, naming it with the parser's path.
    void convert(std::istream& in, std::ostream& out);
    // Opens the LDraw file for reading and answers its size; throws
    // std::runtime_error when it cannot be opened or is larger than
    // kMaxFileBytes.
    static std::uint64_t open(const std::string& path, std::ifstream& file);

    // The map the parser converts with (null without one).
    const std::shared_ptr<const LDraw2VantorMapRoot>& getMap() const { return map; }

    // The warnings of the last conversion, one a line skipped ("line N:
    // ..."), and the missing map's.
    const std::vector<std::string>& warnings() const { return warnings_; }
    const std::string& mapFailure() const { return mapFailure_; }

private:
    std::string path;
    std::shared_ptr<const LDraw2VantorMapRoot> map;
    std::string mapFailure_;
    std::vector<std::string> warnings_;
};

}  // namespace LDraw2Lua
}  // namespace VNT
