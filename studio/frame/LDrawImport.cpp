#include "studio/frame/LDrawImport.h"

#include "studio/frame/LDraw2Lua.h"
#include "core/Security.h"
#include "script/ScriptContext.h"
#include "world/model/DataModel.h"

#include <sstream>
#include <stdexcept>

namespace VNT {

const char* const kLDrawFileFilter = "LDraw (*.ldr;*.dat;*.mpd;*.txt)|*.ldr; *.dat; *.mpd; *.txt|All Files (*.*)|*.*||";

bool importLDrawFile(const std::shared_ptr<DataModel>& dataModel, const std::string& path, std::string* error) {
    std::ostringstream script;
    try {
        LDraw2Lua::LDrawParser parser(path);
        parser.convert(script);
        script.flush();
    } catch (const std::exception& e) {
        if (error)
            *error = e.what();
        return false;
    }
    if (!dataModel) {
        if (error)
            *error = "There is no place to import into";
        return false;
    }
    try {
        Security::Impersonator as(1);
        DataModel::Lock lock(dataModel);
        ScriptContext* context = dataModel->ServiceProvider::create<ScriptContext>();
        if (!context)
            throw std::runtime_error("The place has no script context");
        ScriptContext::TimedCommand timed(*context);
        context->executeForResults(1, script.str(), "LDraw", {});
    } catch (const std::exception& e) {
        if (error)
            *error = e.what();
        return false;
    }
    return true;
}

}  // namespace VNT
