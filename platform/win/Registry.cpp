#include "platform/win/Registry.h"

#include "platform/win/RegularFile.h"

#include "platform/win/AtomicFile.h"
#include "platform/win/KnownFolders.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

struct win::HKEY__ {
    int root = -1;         // index into the root table
    std::string relative;  // names below the root, separated by "\", as opened
    REGSAM rights = 0;
};

namespace win {

namespace registry_roots {
HKEY__ classesRoot, currentUser, localMachine, performanceData, currentConfig, performanceText, performanceNlsText;
}

namespace {

enum class Area { Stored, Hardware, Performance };

struct RootInfo {
    HKEY key;
    const char* name;
    bool performance;
};

constexpr RootInfo kRoots[] = {
    {HKEY_CLASSES_ROOT, "HKEY_CLASSES_ROOT", false},
    {HKEY_CURRENT_CONFIG, "HKEY_CURRENT_CONFIG", false},
    {HKEY_CURRENT_USER, "HKEY_CURRENT_USER", false},
    {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE", false},
    {HKEY_PERFORMANCE_DATA, "HKEY_PERFORMANCE_DATA", true},
    {HKEY_PERFORMANCE_NLSTEXT, "HKEY_PERFORMANCE_NLSTEXT", true},
    {HKEY_PERFORMANCE_TEXT, "HKEY_PERFORMANCE_TEXT", true},
};
constexpr int kRootCount = int(sizeof(kRoots) / sizeof(kRoots[0]));
constexpr int kLocalMachine = 3;

struct Value {
    std::string name;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

struct Key {
    std::string path;  // full path with the root's name, as spelt when created
    std::vector<Value> values;
};

// Keys by their case-folded full path.
using Store = std::map<std::string, Key>;

std::mutex& registryMutex() {
    static std::mutex mutex;
    return mutex;
}

std::set<HKEY>& liveHandles() {
    static std::set<HKEY> handles;
    return handles;
}

RegistryHardwareSources& hardwareSources() {
    static RegistryHardwareSources sources;
    return sources;
}

std::string fold(const std::string& text) {
    std::string folded = text;
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return folded;
}

bool equalFolded(const std::string& a, const std::string& b) { return a.size() == b.size() && fold(a) == fold(b); }

bool hasControlCharacter(const std::string& text) {
    for (unsigned char c : text)
        if (c < 0x20)
            return true;
    return false;
}

int rootIndex(HKEY key) {
    for (int i = 0; i < kRootCount; ++i)
        if (kRoots[i].key == key)
            return i;
    return -1;
}

std::string fullPath(int root, const std::string& relative) {
    std::string path = kRoots[root].name;
    if (!relative.empty())
        path += "\\" + relative;
    return path;
}

Area areaOf(int root, const std::string& relative) {
    if (kRoots[root].performance)
        return Area::Performance;
    if (root == kLocalMachine) {
        const std::string folded = fold(relative);
        if (folded == "hardware" || folded.compare(0, 9, "hardware\\") == 0)
            return Area::Hardware;
    }
    return Area::Stored;
}

// Splits a sub-key path into names. Null or empty is the key itself; one
// final "\" is allowed; an empty name elsewhere is a bad path.
LONG splitSubKey(const char* subKey, std::vector<std::string>& names) {
    names.clear();
    if (!subKey || !*subKey)
        return ERROR_SUCCESS;
    std::string path = subKey;
    if (path.back() == '\\')
        path.pop_back();
    std::size_t start = 0;
    while (true) {
        const std::size_t end = path.find('\\', start);
        const std::string name = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (name.empty())
            return ERROR_BAD_PATHNAME;
        if (hasControlCharacter(name))
            return ERROR_INVALID_PARAMETER;
        names.push_back(name);
        if (end == std::string::npos)
            return ERROR_SUCCESS;
        start = end + 1;
    }
}

std::string joinRelative(const std::string& relative, const std::vector<std::string>& names) {
    std::string path = relative;
    for (const std::string& name : names) {
        if (!path.empty())
            path += '\\';
        path += name;
    }
    return path;
}

Value* findValue(Key& key, const char* name) {
    const std::string wanted = fold(name ? name : "");
    for (Value& value : key.values)
        if (fold(value.name) == wanted)
            return &value;
    return nullptr;
}

const Value* findValue(const Key& key, const char* name) { return findValue(const_cast<Key&>(key), name); }

// ---- the text form ----

std::string quote(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out + '"';
}

// Reads a quoted text starting at line[pos] == '"'; pos ends after the
// closing quote. Only \\ and \" are escapes.
bool unquote(const std::string& line, std::size_t& pos, std::string& text) {
    if (pos >= line.size() || line[pos] != '"')
        return false;
    text.clear();
    for (std::size_t i = pos + 1; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            pos = i + 1;
            return true;
        }
        if (c == '\\') {
            if (i + 1 >= line.size() || (line[i + 1] != '\\' && line[i + 1] != '"'))
                return false;
            text += line[++i];
            continue;
        }
        text += c;
    }
    return false;
}

// A text that reads back as the same bytes: one terminating zero at the end
// and no other zero or control character.
bool isPlainString(const std::vector<BYTE>& data) {
    if (data.empty() || data.back() != 0)
        return false;
    for (std::size_t i = 0; i + 1 < data.size(); ++i)
        if (data[i] < 0x20)
            return false;
    return true;
}

std::string hexBytes(const std::vector<BYTE>& data) {
    std::string out;
    char byte[4];
    for (std::size_t i = 0; i < data.size(); ++i) {
        std::snprintf(byte, sizeof byte, "%02x", unsigned(data[i]));
        if (i)
            out += ',';
        out += byte;
    }
    return out;
}

std::string valueLine(const Value& value) {
    std::string line = value.name.empty() ? "@" : quote(value.name);
    line += '=';
    char buffer[32];
    if (value.type == REG_SZ && isPlainString(value.data)) {
        line += quote(std::string(value.data.begin(), value.data.end() - 1));
    } else if (value.type == REG_DWORD && value.data.size() == 4) {
        const DWORD number =
            DWORD(value.data[0]) | DWORD(value.data[1]) << 8 | DWORD(value.data[2]) << 16 | DWORD(value.data[3]) << 24;
        std::snprintf(buffer, sizeof buffer, "dword:%08x", unsigned(number));
        line += buffer;
    } else if (value.type == REG_BINARY) {
        line += "hex:" + hexBytes(value.data);
    } else {
        std::snprintf(buffer, sizeof buffer, "hex(%x):", unsigned(value.type));
        line += buffer + hexBytes(value.data);
    }
    return line;
}

// The file as it was read: every logical line in order, so that a rewrite
// keeps what it could not read (comments, unknown lines, values below a key
// line it could not read) exactly as it was, and the lines it read in their
// places.
struct Line {
    enum Kind { Raw, KeyHeader, ValueLine } kind = Raw;
    std::string raw;  // as read, without the final line feed
    std::string key;  // folded path of the key whose block holds the line; empty outside any
    Value value;      // a ValueLine's value as read
    // A value line that the end of the file cut (it would read with its
    // line break): a fragment of a value that was never read. A rewrite
    // leaves it out; kept, it would gain a line break and read as a value
    // the next time, and writing the same value twice would give two files.
    bool cut = false;
};
using Layout = std::vector<Line>;

std::string valueId(const std::string& key, const std::string& valueName) { return key + '\n' + fold(valueName); }

bool sameValue(const Value& a, const Value& b) { return a.name == b.name && a.type == b.type && a.data == b.data; }

std::string storeText(const Store& store, const Layout& layout) {
    // Values and keys the file already has a line for.
    std::set<std::string> written;
    // New values of a key go after the last value line of its first block.
    std::map<std::string, std::size_t> lastLineOfFirstBlock;
    bool firstBlock = false;
    for (std::size_t i = 0; i < layout.size(); ++i) {
        const Line& line = layout[i];
        if (line.kind == Line::KeyHeader) {
            firstBlock = lastLineOfFirstBlock.count(line.key) == 0;
            if (firstBlock)
                lastLineOfFirstBlock[line.key] = i;
        } else if (line.kind == Line::ValueLine) {
            written.insert(valueId(line.key, line.value.name));
            if (firstBlock)
                lastLineOfFirstBlock[line.key] = i;
        }
    }
    auto newValues = [&](const Key& key, const std::string& folded) {
        std::string text;
        for (const Value& value : key.values)
            if (!written.count(valueId(folded, value.name)))
                text += valueLine(value) + '\n';
        return text;
    };

    std::string text = layout.empty() ? "REGEDIT4\n" : "";
    std::set<std::string> emitted;
    for (std::size_t i = 0; i < layout.size(); ++i) {
        const Line& line = layout[i];
        auto key = line.key.empty() ? store.end() : store.find(line.key);
        if (!line.key.empty() && key == store.end())
            continue;  // a deleted key goes with its whole block
        if (line.cut)
            continue;
        if (line.kind == Line::ValueLine) {
            const std::string id = valueId(line.key, line.value.name);
            const Value* current = findValue(key->second, line.value.name.c_str());
            if (current && emitted.insert(id).second)
                text += (sameValue(*current, line.value) ? line.raw : valueLine(*current)) + '\n';
        } else {
            text += line.raw + '\n';
        }
        if (key != store.end()) {
            auto last = lastLineOfFirstBlock.find(line.key);
            if (last != lastLineOfFirstBlock.end() && last->second == i)
                text += newValues(key->second, line.key);
        }
    }
    for (const auto& entry : store) {
        if (lastLineOfFirstBlock.count(entry.first))
            continue;
        text += "\n[" + entry.second.path + "]\n";
        text += newValues(entry.second, entry.first);
    }
    return text;
}

bool parseHexNumber(const std::string& text, std::size_t maxDigits, DWORD& number) {
    if (text.empty() || text.size() > maxDigits)
        return false;
    number = 0;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        number = number << 4 | DWORD(digit);
    }
    return true;
}

std::string trim(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

bool parseHexList(const std::string& text, std::vector<BYTE>& data) {
    data.clear();
    if (trim(text).empty())
        return true;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        DWORD byte;
        if (!parseHexNumber(trim(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start)), 2,
                            byte))
            return false;
        data.push_back(BYTE(byte));
        if (comma == std::string::npos)
            return true;
        start = comma + 1;
    }
}

// A value line that is read wrongly rather than not at all when the file was
// cut inside it (a dword short of digits, a list short of bytes) is skipped
// with a warning on the standard error.
void warnSkipped(const Value& value, const char* why) {
    std::fprintf(stderr, "Warning: registry value \"%s\" skipped: %s\n", value.name.c_str(), why);
}

// lineEnded: the line was followed by a line break, so the file was not cut
// inside it.
bool parseValueLine(const std::string& line, bool lineEnded, Value& value) {
    std::size_t pos = 0;
    if (line[0] == '@') {
        value.name.clear();
        pos = 1;
    } else if (!unquote(line, pos, value.name) || hasControlCharacter(value.name)) {
        // No value can be set under such a name (a zero byte would even make
        // it stand for the unnamed value): the line is kept unread.
        return false;
    }
    if (pos >= line.size() || line[pos] != '=')
        return false;
    const std::string data = line.substr(pos + 1);
    if (data.compare(0, 1, "\"") == 0) {
        std::size_t end = 0;
        std::string text;
        if (!unquote(data, end, text) || end != data.size())
            return false;
        value.type = REG_SZ;
        value.data.assign(text.begin(), text.end());
        value.data.push_back(0);
        return true;
    }
    if (data.compare(0, 6, "dword:") == 0) {
        DWORD number;
        if (!parseHexNumber(data.substr(6), 8, number))
            return false;
        if (data.size() != 6 + 8) {
            warnSkipped(value, "a dword needs eight hexadecimal digits");
            return false;
        }
        value.type = REG_DWORD;
        value.data = {BYTE(number), BYTE(number >> 8), BYTE(number >> 16), BYTE(number >> 24)};
        return true;
    }
    bool read = false;
    if (data.compare(0, 4, "hex:") == 0) {
        value.type = REG_BINARY;
        read = parseHexList(data.substr(4), value.data);
    } else if (data.compare(0, 4, "hex(") == 0) {
        const std::size_t close = data.find("):", 4);
        read = close != std::string::npos && parseHexNumber(data.substr(4, close - 4), 8, value.type) &&
               parseHexList(data.substr(close + 2), value.data);
    }
    if (read && !lineEnded) {
        warnSkipped(value, "the file ends inside its list of bytes");
        return false;
    }
    return read;
}

// Every key is stored with each of its parents, each under its whole path,
// so a key line costs the square of its length: a line of 100,000 names
// would ask for gigabytes. Lines beyond the system's own nesting limit (512
// levels) or 16 KiB, far beyond any setting the programs write, are skipped
// and reported as unreadable lines are; and the keys of one file hold at
// most 64 MiB of paths, four times the largest file, however many long
// lines it has.
constexpr std::size_t kMaxKeyDepth = 512;
constexpr std::size_t kMaxKeyPathLength = 16u << 10;
constexpr std::size_t kMaxKeyBytes = 64u << 20;

// Reads "[ROOT\name\...]" into a key of the stored area; false for a line
// that names no such key.
bool parseKeyLine(const std::string& line, Key& key) {
    if (line.size() < 2 || line.back() != ']')
        return false;
    const std::string path = line.substr(1, line.size() - 2);
    if (path.size() > kMaxKeyPathLength || std::size_t(std::count(path.begin(), path.end(), '\\')) >= kMaxKeyDepth)
        return false;
    const std::size_t slash = path.find('\\');
    const std::string rootName = path.substr(0, slash);
    int root = -1;
    for (int i = 0; i < kRootCount; ++i)
        if (equalFolded(rootName, kRoots[i].name))
            root = i;
    if (root < 0)
        return false;
    std::vector<std::string> names;
    if (slash != std::string::npos) {
        const std::string relative = path.substr(slash + 1);
        if (relative.empty() || relative.back() == '\\' || splitSubKey(relative.c_str(), names) != ERROR_SUCCESS)
            return false;
    }
    const std::string relative = joinRelative("", names);
    if (areaOf(root, relative) != Area::Stored)
        return false;
    key.path = fullPath(root, relative);
    key.values.clear();
    return true;
}

// Adds the key and its parents unless their paths (folded and as spelt)
// would take `bytes`, the paths stored so far, past kMaxKeyBytes; the cost
// is bounded before anything is added by counting every parent as new.
bool addWithParents(Store& store, const Key& key, std::size_t& bytes) {
    std::size_t most = 2 * key.path.size();
    for (std::size_t slash = key.path.find('\\'); slash != std::string::npos; slash = key.path.find('\\', slash + 1))
        most += 2 * slash;
    if (most > kMaxKeyBytes - bytes)
        return false;
    auto add = [&](const std::string& path) {
        if (store.emplace(fold(path), Key{path, {}}).second)
            bytes += 2 * path.size();
    };
    for (std::size_t slash = key.path.find('\\'); slash != std::string::npos; slash = key.path.find('\\', slash + 1))
        add(key.path.substr(0, slash));
    add(key.path);
    return true;
}

void parseStore(const std::string& text, Store& store, Layout& layout) {
    layout.clear();
    // Logical lines: the trimmed text that is read, and the raw lines.
    std::vector<std::pair<std::string, std::string>> lines;
    bool lastLineEnded = true;
    bool hexList = false;  // the last logical line holds "=hex"
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lastLineEnded = end < text.size();
        const std::string raw = text.substr(start, end - start);
        std::string line = trim(raw);
        // A hexadecimal list may go on over lines ending in "\".
        if (hexList && !lines.back().first.empty() && lines.back().first.back() == '\\') {
            lines.back().first.pop_back();
            lines.back().first += line;
            lines.back().second += '\n' + raw;
        } else {
            hexList = line.find("=hex") != std::string::npos;
            lines.emplace_back(std::move(line), raw);
        }
        start = end + 1;
    }
    Key* current = nullptr;
    std::string currentKey;  // folded; empty below a key line that cannot be read
    std::size_t keyBytes = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i].first;
        const std::string& raw = lines[i].second;
        const bool lineEnded = i + 1 < lines.size() || lastLineEnded;
        Line entry;
        entry.raw = raw;
        entry.key = currentKey;
        if (!line.empty() && line[0] == '[') {
            Key key;
            current = nullptr;
            currentKey.clear();
            entry.key.clear();
            if (parseKeyLine(line, key) && addWithParents(store, key, keyBytes)) {
                currentKey = fold(key.path);
                current = &store[currentKey];
                entry.kind = Line::KeyHeader;
                entry.key = currentKey;
            }
        } else if (!line.empty() && line[0] != ';' && current && parseValueLine(line, lineEnded, entry.value)) {
            entry.kind = Line::ValueLine;
            if (Value* existing = findValue(*current, entry.value.name.c_str()))
                *existing = entry.value;
            else
                current->values.push_back(entry.value);
        } else if (current && line.find("=hex") != std::string::npos && line.back() == '\\' && i + 1 == lines.size()) {
            // A list of bytes that the end of the file cut after its "\"
            // (with its line break or without) would go on over whatever a
            // rewrite puts after it: a fragment as well.
            entry.cut = true;
        } else if (!lineEnded && current && line.find("=hex") != std::string::npos) {
            Value whole;
            entry.cut = parseValueLine(line, true, whole);
        }
        layout.push_back(std::move(entry));
    }
}

// ---- the file ----

// The largest registry file that is read; a larger one is unreadable.
constexpr std::size_t kMaxFileSize = 16u << 20;

// A file that is not a registry file (no "REGEDIT4" first line) or has
// lines that say nothing readable (neither blank, a comment, a key nor a
// value) is reported on the standard error, once for each content.
void warnUnread(const std::string& path, const std::string& text, const Layout& layout) {
    static std::mutex warnedLock;
    static std::size_t warned = 0;
    std::size_t unread = 0;
    for (const Line& line : layout) {
        const std::string trimmed = trim(line.raw);
        if (line.kind == Line::Raw && !trimmed.empty() && trimmed[0] != ';' && &line != &layout.front())
            ++unread;
    }
    const bool header = !layout.empty() && trim(layout.front().raw) == "REGEDIT4";
    if (header && unread == 0)
        return;
    const std::size_t seen = std::hash<std::string>()(text);
    {
        std::lock_guard<std::mutex> hold(warnedLock);
        if (seen == warned)
            return;
        warned = seen;
    }
    std::fprintf(stderr, "Warning: registry file %s does not parse: %s%zu of %zu lines unread\n", path.c_str(),
                 header ? "" : "no REGEDIT4 header, ", unread, layout.size());
}

// False when the file exists but cannot be read; a missing file is an
// empty registry.
bool loadStore(Store& store, Layout& layout) {
    store.clear();
    layout.clear();
    const std::string path = registryFilePath();
    if (path.empty())
        return true;
    // A FIFO or a folder in the file's place is not read (and not
    // replaced): the registry answers that it cannot read it.
    std::string text;
    const RegularFileRead read = ReadRegularFile(path, kMaxFileSize, &text);
    if (read == RegularFileRead::Missing)
        return true;
    if (read != RegularFileRead::Read)
        return false;
    parseStore(text, store, layout);
    warnUnread(path, text, layout);
    return true;
}

// Replaces the file by a complete new one, so that a reader or a crash
// never sees half a registry; the file keeps its permission bits.
bool saveStore(const Store& store, const Layout& layout) {
    const std::string path = registryFilePath();
    if (path.empty())
        return false;
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    return WriteFileAtomically(path, storeText(store, layout));
}

// Holds the registry's lock file ("registry.reg.lock" beside it) locked
// for the scope, so that one read-modify-write of one process never
// interleaves with another's. Threads of one process are kept apart by the
// registry mutex as well; without a folder there is nothing to lock.
class FileLock {
public:
    explicit FileLock(bool forChange) {
        const std::string path = registryFilePath();
        if (path.empty())
            return;
        if (forChange) {
            std::error_code error;
            std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
        }
        fd = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0)
            return;
        while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~FileLock() {
        if (fd >= 0)
            ::close(fd);  // closing releases the lock
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd = -1;
};

// ---- the machine's description ----

std::string readFirstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return trim(line);
}

// kHz from a frequency file of the cpufreq folder, as MHz; 0 when absent.
DWORD frequencyFile(const std::string& path) {
    const std::string text = readFirstLine(path);
    char* end = nullptr;
    const double kHz = std::strtod(text.c_str(), &end);
    if (text.empty() || *end || !(kHz > 0) || kHz > 4e12)
        return 0;
    return DWORD(std::lround(kHz / 1000));
}

void addString(Key& key, const char* name, const std::string& text) {
    if (text.empty())
        return;
    Value value{name, REG_SZ, std::vector<BYTE>(text.begin(), text.end())};
    value.data.push_back(0);
    key.values.push_back(value);
}

Store readHardwareStore() {
    const RegistryHardwareSources& sources = hardwareSources();
    Store store;
    const std::string system = "HKEY_LOCAL_MACHINE\\HARDWARE\\DESCRIPTION\\System";
    const std::string processors = system + "\\CentralProcessor";
    const std::string hardware = "HKEY_LOCAL_MACHINE\\HARDWARE";
    for (const std::string& path : {hardware, hardware + "\\DESCRIPTION", system, processors})
        store[fold(path)] = Key{path, {}};

    struct Processor {
        std::string id, vendor, name, mhz;
    };
    std::vector<Processor> found;
    std::ifstream cpuinfo(sources.cpuinfo);
    for (std::string line; std::getline(cpuinfo, line);) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string field = trim(line.substr(0, colon));
        const std::string text = trim(line.substr(colon + 1));
        if (field == "processor")
            found.push_back(Processor{text, {}, {}, {}});
        else if (found.empty())
            continue;
        else if (field == "vendor_id")
            found.back().vendor = text;
        else if (field == "model name")
            found.back().name = text;
        else if (field == "cpu MHz")
            found.back().mhz = text;
    }
    for (std::size_t i = 0; i < found.size(); ++i) {
        const Processor& cpu = found[i];
        Key key{processors + "\\" + std::to_string(i), {}};
        // The rated clock where the system knows it, else the current one.
        const std::string cpufreq = sources.cpuFolder + "/cpu" + cpu.id + "/cpufreq/";
        DWORD mhz = frequencyFile(cpufreq + "base_frequency");
        if (mhz == 0 && !cpu.mhz.empty()) {
            char* end = nullptr;
            const double value = std::strtod(cpu.mhz.c_str(), &end);
            if (!*end && value > 0 && value < 4e9)
                mhz = DWORD(std::lround(value));
        }
        if (mhz == 0)
            mhz = frequencyFile(cpufreq + "cpuinfo_max_freq");
        if (mhz != 0)
            key.values.push_back(
                Value{"~MHz", REG_DWORD, {BYTE(mhz), BYTE(mhz >> 8), BYTE(mhz >> 16), BYTE(mhz >> 24)}});
        addString(key, "ProcessorNameString", cpu.name);
        addString(key, "VendorIdentifier", cpu.vendor);
        store[fold(key.path)] = key;
    }

    Key bios{system + "\\BIOS", {}};
    addString(bios, "SystemProductName", readFirstLine(sources.dmiFolder + "/product_name"));
    store[fold(bios.path)] = bios;
    return store;
}

// The machine description, read once from its sources (again when they
// are set): it does not change while the program runs, and reading the
// processor list costs milliseconds on some machines (the system measures
// each processor's clock for it), which every read of a key paid.
std::optional<Store>& cachedHardwareStore() {
    static std::optional<Store> store;
    return store;
}

const Store& hardwareStore() {
    std::optional<Store>& cached = cachedHardwareStore();
    if (!cached)
        cached = readHardwareStore();
    return *cached;
}

// ---- one operation's view of the keys ----

struct View {
    Area area = Area::Stored;
    Store store;
    Layout layout;
    bool readable = true;  // false: the file exists but cannot be read

    bool exists(int root, const std::string& relative) const {
        return relative.empty() || store.count(fold(fullPath(root, relative))) != 0;
    }
    Key* find(int root, const std::string& relative) {
        auto it = store.find(fold(fullPath(root, relative)));
        return it == store.end() ? nullptr : &it->second;
    }
    bool hasSubKeys(int root, const std::string& relative) const {
        const std::string prefix = fold(fullPath(root, relative)) + "\\";
        auto it = store.lower_bound(prefix);
        return it != store.end() && it->first.compare(0, prefix.size(), prefix) == 0;
    }
    bool writable() const { return area == Area::Stored; }
};

View viewOf(int root, const std::string& relative) {
    View view;
    view.area = areaOf(root, relative);
    if (view.area == Area::Stored)
        view.readable = loadStore(view.store, view.layout);
    else if (view.area == Area::Hardware)
        view.store = hardwareStore();
    return view;
}

// The key a handle stands for.
struct Target {
    int root = -1;
    std::string relative;
    REGSAM rights = 0;
};

bool resolve(HKEY key, Target& target) {
    const int root = rootIndex(key);
    if (root >= 0) {
        target = Target{root, std::string(), KEY_ALL_ACCESS};
        return true;
    }
    if (!key || !liveHandles().count(key))
        return false;
    target = Target{key->root, key->relative, key->rights};
    return true;
}

HKEY newHandle(int root, const std::string& relative, REGSAM rights) {
    HKEY handle = new HKEY__{root, relative, rights};
    liveHandles().insert(handle);
    return handle;
}

// The handle's target, the names of subKey and the key path below the
// target that they make; the caller holds the registry mutex.
LONG resolveSubKey(HKEY key, const char* subKey, Target& base, std::vector<std::string>& names, std::string& relative) {
    if (!resolve(key, base))
        return ERROR_INVALID_HANDLE;
    if (const LONG error = splitSubKey(subKey, names))
        return error;
    relative = joinRelative(base.relative, names);
    return ERROR_SUCCESS;
}

LONG openOrCreate(HKEY key, const char* subKey, REGSAM rights, bool create, HKEY* result, DWORD* disposition) {
    if (!result)
        return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> lock(registryMutex());
    const FileLock fileLock(create);
    Target base;
    std::vector<std::string> names;
    std::string relative;
    if (const LONG error = resolveSubKey(key, subKey, base, names, relative))
        return error;
    View view = viewOf(base.root, relative);
    if (!view.readable)
        return ERROR_CANTREAD;
    // The handle's own key may have been deleted since it was opened.
    bool baseExists = true;
    if (!base.relative.empty()) {
        baseExists = areaOf(base.root, base.relative) == view.area
                         ? view.exists(base.root, base.relative)
                         : viewOf(base.root, base.relative).exists(base.root, base.relative);
    }
    if (!baseExists)
        return ERROR_KEY_DELETED;
    if (view.exists(base.root, relative)) {
        *result = newHandle(base.root, relative, rights);
        if (disposition)
            *disposition = REG_OPENED_EXISTING_KEY;
        return ERROR_SUCCESS;
    }
    if (!create)
        return ERROR_FILE_NOT_FOUND;
    if (!view.writable() || !(base.rights & KEY_CREATE_SUB_KEY))
        return ERROR_ACCESS_DENIED;
    std::string display = fullPath(base.root, base.relative);
    if (const Key* existing = view.find(base.root, base.relative))
        display = existing->path;
    std::string walked = base.relative;
    for (const std::string& name : names) {
        walked = joinRelative(walked, {name});
        if (const Key* existing = view.find(base.root, walked)) {
            display = existing->path;
        } else {
            display += "\\" + name;
            view.store[fold(display)] = Key{display, {}};
        }
    }
    if (!saveStore(view.store, view.layout))
        return ERROR_CANTWRITE;
    *result = newHandle(base.root, relative, rights);
    if (disposition)
        *disposition = REG_CREATED_NEW_KEY;
    return ERROR_SUCCESS;
}

// Loads the view of a handle's key for a change of its values.
LONG viewForChange(HKEY key, const char* valueName, View& view, Target& target) {
    if (!resolve(key, target))
        return ERROR_INVALID_HANDLE;
    if (!(target.rights & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    if (valueName && hasControlCharacter(valueName))
        return ERROR_INVALID_PARAMETER;
    view = viewOf(target.root, target.relative);
    if (!view.writable())
        return ERROR_ACCESS_DENIED;
    if (!view.readable)
        return ERROR_CANTREAD;
    if (!view.exists(target.root, target.relative))
        return ERROR_KEY_DELETED;
    return ERROR_SUCCESS;
}

Key& keyOf(View& view, const Target& target) {
    const std::string path = fullPath(target.root, target.relative);
    auto it = view.store.find(fold(path));
    if (it == view.store.end())  // a root key without values
        it = view.store.emplace(fold(path), Key{path, {}}).first;
    return it->second;
}

}  // namespace

LONG RegOpenKeyEx(HKEY key, const char* subKey, DWORD options, REGSAM rights, HKEY* result) {
    return openOrCreate(key, subKey, rights, false, result, nullptr);
}

LONG RegCreateKeyEx(HKEY key, const char* subKey, DWORD reserved, const char* keyClass, DWORD options, REGSAM rights,
                    const void* securityAttributes, HKEY* result, DWORD* disposition) {
    return openOrCreate(key, subKey, rights, true, result, disposition);
}

LONG RegQueryValueEx(HKEY key, const char* valueName, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size) {
    if (data && !size)
        return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> lock(registryMutex());
    const FileLock fileLock(false);
    Target target;
    if (!resolve(key, target))
        return ERROR_INVALID_HANDLE;
    if (!(target.rights & KEY_QUERY_VALUE))
        return ERROR_ACCESS_DENIED;
    View view = viewOf(target.root, target.relative);
    if (!view.readable)
        return ERROR_CANTREAD;
    if (!view.exists(target.root, target.relative))
        return ERROR_KEY_DELETED;
    Key* found = view.find(target.root, target.relative);
    const Value* value = found ? findValue(*found, valueName) : nullptr;
    if (!value)
        return ERROR_FILE_NOT_FOUND;
    if (type)
        *type = value->type;
    const DWORD needed = DWORD(value->data.size());
    if (data && *size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    if (data && needed)
        std::memcpy(data, value->data.data(), needed);
    if (size)
        *size = needed;
    return ERROR_SUCCESS;
}

LONG RegSetValueEx(HKEY key, const char* valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD size) {
    if (!data && size)
        return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> lock(registryMutex());
    const FileLock fileLock(true);
    View view;
    Target target;
    if (const LONG error = viewForChange(key, valueName, view, target))
        return error;
    Key& stored = keyOf(view, target);
    std::vector<BYTE> bytes(data, data + size);
    if (Value* existing = findValue(stored, valueName)) {
        existing->type = type;
        existing->data = std::move(bytes);
    } else {
        stored.values.push_back(Value{valueName ? valueName : "", type, std::move(bytes)});
    }
    return saveStore(view.store, view.layout) ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

LONG RegDeleteValue(HKEY key, const char* valueName) {
    std::lock_guard<std::mutex> lock(registryMutex());
    const FileLock fileLock(true);
    View view;
    Target target;
    if (const LONG error = viewForChange(key, valueName, view, target))
        return error;
    Key& stored = keyOf(view, target);
    const Value* value = findValue(stored, valueName);
    if (!value)
        return ERROR_FILE_NOT_FOUND;
    stored.values.erase(stored.values.begin() + (value - stored.values.data()));
    return saveStore(view.store, view.layout) ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

LONG RegDeleteKey(HKEY key, const char* subKey) {
    if (!subKey)
        return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> lock(registryMutex());
    const FileLock fileLock(true);
    Target base;
    std::vector<std::string> names;
    std::string relative;
    if (const LONG error = resolveSubKey(key, subKey, base, names, relative))
        return error;
    if (relative.empty())
        return ERROR_ACCESS_DENIED;
    View view = viewOf(base.root, relative);
    if (!view.readable)
        return ERROR_CANTREAD;
    if (!view.exists(base.root, relative))
        return ERROR_FILE_NOT_FOUND;
    if (!view.writable() || view.hasSubKeys(base.root, relative))
        return ERROR_ACCESS_DENIED;
    view.store.erase(fold(fullPath(base.root, relative)));
    return saveStore(view.store, view.layout) ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

HKEY RegRootKeyNamed(const std::string& prefix) {
    if (prefix.empty())
        return nullptr;
    for (const RootInfo& root : kRoots)
        if (std::string(root.name).compare(0, prefix.size(), prefix) == 0)
            return root.key;
    return nullptr;
}

LONG RegCloseKey(HKEY key) {
    if (rootIndex(key) >= 0)
        return ERROR_SUCCESS;
    std::lock_guard<std::mutex> lock(registryMutex());
    if (!key || liveHandles().erase(key) == 0)
        return ERROR_INVALID_HANDLE;
    delete key;
    return ERROR_SUCCESS;
}

void setRegistryHardwareSources(const RegistryHardwareSources& sources) {
    std::lock_guard<std::mutex> lock(registryMutex());
    hardwareSources() = sources;
    cachedHardwareStore().reset();
}

std::string registryFilePath() {
    const std::string folder = productConfigFolder();
    return folder.empty() ? folder : folder + "/registry.reg";
}

}  // namespace win
