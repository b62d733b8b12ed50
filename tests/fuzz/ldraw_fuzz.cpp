// Feeds arbitrary bytes to the LDraw converter: the first byte picks what
// the rest is. Even: an LDraw file converted with a small fixed map (the
// reader of lines and the Lua writer). Odd: a map document, read and then
// used for a fixed brick line. The reader must end on every input, skip
// what does not parse, and keep the script text free of anything but
// what it writes itself: no line of it may start other than as the writer
// starts its lines. Built and run by tools/fuzz.
#include "studio/frame/LDraw2Lua.h"

#include "core/registerCore.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

namespace {

const char* const kFuzzMap = R"(<LDraw2VantorMap><color_map>
<color><ldraw_code>4</ldraw_code><vantor_code>21</vantor_code></color></color_map><part_map>
<part><name>B</name><description>B</description><ldraw_filename>3001.dat</ldraw_filename>
<mapping_fidelity>exact</mapping_fidelity><vantor_part><shape>block</shape><form_factor>brick</form_factor>
<size_vect3>4,1.2,2</size_vect3><y_offset>0.6</y_offset></vantor_part></part>
<part><name>C</name><description>C</description><ldraw_filename>a"b.dat</ldraw_filename>
<mapping_fidelity>exact</mapping_fidelity><vantor_part><shape>ball</shape><form_factor>brick</form_factor>
<size_vect3>1,1,1</size_vect3><y_offset>x</y_offset></vantor_part></part></part_map></LDraw2VantorMap>)";

std::shared_ptr<const VNT::LDraw2Lua::LDraw2VantorMapRoot> fixedMap() {
    static std::shared_ptr<const VNT::LDraw2Lua::LDraw2VantorMapRoot> map = [] {
        std::istringstream in(kFuzzMap);
        return std::shared_ptr<const VNT::LDraw2Lua::LDraw2VantorMapRoot>(
            VNT::LDraw2Lua::LDraw2VantorMapRoot::read(in, "fuzz"));
    }();
    return map;
}

// Every line is one the writer makes: a comment, an empty line, or one of
// its statements.
void checkScript(const std::string& script) {
    std::istringstream lines(script);
    std::string line;
    static const char* const starts[] = {"-- ", "local w = ", "m = ", "m.", "part = ", "part.", "part:"};
    while (std::getline(lines, line)) {
        if (line.empty())
            continue;
        bool known = false;
        for (const char* s : starts)
            known = known || line.rfind(s, 0) == 0;
        if (!known)
            __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool registered = (VNT::registerCore(), true);
    (void)registered;
    if (size == 0)
        return 0;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::ostringstream out;
    if ((data[0] & 1) == 0) {
        VNT::LDraw2Lua::LDrawParser parser("fuzz.ldr", fixedMap());
        std::istringstream in(rest);
        parser.convert(in, out);
    } else {
        std::shared_ptr<const VNT::LDraw2Lua::LDraw2VantorMapRoot> map;
        try {
            std::istringstream in(rest);
            map = VNT::LDraw2Lua::LDraw2VantorMapRoot::read(in, "fuzz");
        } catch (const std::exception&) {
            return 0;
        }
        VNT::LDraw2Lua::LDrawParser parser("fuzz.ldr", map);
        std::istringstream in("1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n1 4 1 2 3 1 0 0 0 1 0 0 0 1 A\"B.DAT\n");
        parser.convert(in, out);
    }
    checkScript(out.str());
    return 0;
}
