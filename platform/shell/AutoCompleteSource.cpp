/*
 * Finds completions for typed text among directory entries and stored addresses, and maintains the
 * address list. Sorted paths go ahead of the addresses, then repeats are dropped and the limit is
 * applied. The list is one registry string: an addition reads it whole, changes it in memory and
 * writes it back, and nothing is cached between calls.
 */
#include "platform/shell/AutoCompleteSource.h"

#include "platform/win/Registry.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>

namespace win {

namespace {

const char kTypedUrlsKey[] = "Software\\VANTOR Corporation\\Vantor\\TypedURLs";
const char kTypedUrlsValue[] = "URLs";
constexpr std::size_t kUrlLengthLimit = 2048;

// Compares byte by byte; an empty prefix matches any text. The casts matter because tolower is
// undefined for negative char values.
bool startsWithNoCase(const std::string& text, const std::string& prefix) {
    if (prefix.size() > text.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

// Paths in the typed folder whose name begins with what follows it.
void addPaths(const std::string& typed, bool foldersOnly, std::vector<std::string>& out) {
    // "/home/us" splits into folder "/home/" and rest "us". Text without a slash yields no paths.
    const std::size_t slash = typed.rfind('/');
    if (slash == std::string::npos)
        return;
    const std::string folder = typed.substr(0, slash + 1), rest = typed.substr(slash + 1);
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return;
    std::size_t scanned = 0;
    while (const dirent* entry = readdir(dir)) {
        // Skipped entries count too, which bounds the time spent in a huge folder.
        if (++scanned > kAutoCompleteScanLimit)
            break;
        const std::string name = entry->d_name;
        if (name == "." || name == ".." || (name[0] == '.' && (rest.empty() || rest[0] != '.')))
            continue;
        if (!startsWithNoCase(name, rest))
            continue;
        // The name keeps its case from the disk, so typing "/tmp/AB" can yield "/tmp/abc".
        const std::string path = folder + name;
        if (foldersOnly) {
            struct stat info {};
            // stat follows symbolic links, so a link to a folder passes as a folder. It runs only
            // for names that already matched.
            if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
                continue;
        }
        out.push_back(path);
    }
    closedir(dir);
}

// Where an address's name begins: past "scheme://" and a "www.".
std::size_t hostStart(const std::string& url) {
    std::size_t at = 0;
    const std::size_t scheme = url.find("://");
    if (scheme != std::string::npos)
        at = scheme + 3;
    if (startsWithNoCase(url.substr(at), "www."))
        at += 4;
    return at;
}

void addUrls(const std::string& typed, std::vector<std::string>& out) {
    for (const std::string& url : typedUrls())
        if (startsWithNoCase(url, typed) || startsWithNoCase(url.substr(hostStart(url)), typed))
            out.push_back(url);
}

// One value holds the list, a line per address, so that an addition is
// one write of the registry.
void writeUrls(const std::vector<std::string>& urls) {
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, kTypedUrlsKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key,
                       nullptr) != ERROR_SUCCESS)
        return;
    std::string joined;
    for (const std::string& url : urls)
        joined += url + "\n";
    // The size includes the terminating zero, which typedUrls drops again when it splits the
    // value.
    RegSetValueEx(key, kTypedUrlsValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(joined.c_str()),
                  static_cast<DWORD>(joined.size() + 1));
    RegCloseKey(key);
}

}  // namespace

std::vector<std::string> autoCompleteCandidates(const std::string& typed, DWORD flags, std::size_t limit) {
    std::vector<std::string> out;
    // An empty prefix would match every stored address, so it is answered with nothing.
    if (typed.empty() || limit == 0)
        return out;
    const DWORD kinds = flags & (SHACF_FILESYSTEM | SHACF_URLALL | SHACF_FILESYS_ONLY | SHACF_FILESYS_DIRS);
    // Flags that name no source, such as SHACF_USETAB alone, select both sources. The two
    // file-only flags shut addresses out even when SHACF_URLALL is also set.
    const bool all = kinds == 0;
    const bool files = all || (flags & (SHACF_FILESYSTEM | SHACF_FILESYS_ONLY | SHACF_FILESYS_DIRS));
    const bool urls = !(flags & (SHACF_FILESYS_ONLY | SHACF_FILESYS_DIRS)) && (all || (flags & SHACF_URLALL));
    std::vector<std::string> paths;
    if (files)
        addPaths(typed, (flags & SHACF_FILESYS_DIRS) != 0, paths);
    // readdir promises no order. Only the paths are sorted; the addresses added below stay newest
    // first.
    std::sort(paths.begin(), paths.end());
    out = paths;
    if (urls)
        addUrls(typed, out);
    std::vector<std::string> unique;
    for (std::string& candidate : out) {
        if (unique.size() >= limit)
            break;
        if (std::find(unique.begin(), unique.end(), candidate) == unique.end())
            unique.push_back(std::move(candidate));
    }
    return unique;
}

std::vector<std::string> typedUrls() {
    std::vector<std::string> urls;
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, kTypedUrlsKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return urls;
    DWORD size = 0, type = 0;
    std::string value;
    // The size is checked before anything is allocated by it. The bound, 25 * 2049 + 1 = 51226
    // bytes, is the most writeUrls stores for a full list.
    if (RegQueryValueEx(key, kTypedUrlsValue, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ &&
        size <= kTypedUrlLimit * (kUrlLengthLimit + 1) + 1) {
        value.assign(size, '\0');
        if (RegQueryValueEx(key, kTypedUrlsValue, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size) !=
            ERROR_SUCCESS)
            value.clear();
        // The second query may report another size than the first; the smaller one is kept, and
        // after a failure the string stays empty.
        value.resize(std::min<std::size_t>(size, value.size()));
    }
    RegCloseKey(key);
    std::size_t at = 0;
    while (at < value.size() && urls.size() < kTypedUrlLimit) {
        std::size_t end = value.find('\n', at);
        if (end == std::string::npos)
            end = value.size();
        std::string url = value.substr(at, end - at);
        // The stored terminator forms a last piece holding only a zero byte, which is rejected
        // here.
        if (!url.empty() && url.find('\0') == std::string::npos && url.size() <= kUrlLengthLimit)
            urls.push_back(std::move(url));
        at = end + 1;
    }
    return urls;
}

void addTypedUrl(const std::string& url) {
    // A line break inside an address would split it in two when the list is read back.
    if (url.empty() || url.size() > kUrlLengthLimit || url.find_first_of("\r\n") != std::string::npos)
        return;
    std::vector<std::string> urls = typedUrls();
    // Removing the old copy first keeps the list free of repeats: adding C to A, B, C gives C, A,
    // B. The comparison is exact, so a different case makes a new entry.
    urls.erase(std::remove(urls.begin(), urls.end(), url), urls.end());
    urls.insert(urls.begin(), url);
    if (urls.size() > kTypedUrlLimit)
        urls.resize(kTypedUrlLimit);
    writeUrls(urls);
}

// Removes the whole key; typedUrls then returns an empty list, and the next addition creates the
// key again.
void clearTypedUrls() { RegDeleteKey(HKEY_CURRENT_USER, kTypedUrlsKey); }

}  // namespace win
