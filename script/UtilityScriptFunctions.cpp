/*
 * Gives scripts small services over the Lua stack: a function reads its arguments by index, lets a
 * helper do the work, pushes its results in the order the script receives them and returns their
 * number. File names must pass IsGameFileName before a file is opened, and a name that fails
 * counts as missing. No state is kept between calls.
 */
#include "script/UtilityScriptFunctions.h"

#include "core/GameFileName.h"
#include "core/PDataFile.h"
#include "core/PLog.h"
#include "core/PTokenizer.h"
#include "platform/d3dx/D3DX9Tex.h"
#include "platform/win32/PathResolver.h"
#include "platform/win32/Shell.h"
#include "script/ScriptBinding.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace script
{

namespace
{

bool CanOpenForReading(const std::string& name)
{
    if (!IsGameFileName(name))
        return false;
    const std::filesystem::path path = ResolvePath(name);
    std::error_code error;
    // The error-code overload turns a failed lookup into false instead of an exception. Folders
    // are refused here because on some platforms a stream can open one.
    if (!std::filesystem::is_regular_file(path, error))
        return false;
    const std::ifstream file(path, std::ios::binary);
    return file.is_open();
}

struct ImageSize
{
    UINT width = 0;
    UINT height = 0;
};

// The image file's own size from its header; no device is needed for it.
ImageSize ImageFileSize(const std::string& name)
{
    if (!IsGameFileName(name))
        return {};
    CPDataFile file(name, false);
    D3DXIMAGE_INFO info{};
    // The order matters: the header is parsed only after Load has succeeded. Either failure gives
    // 0 by 0.
    if (FAILED(file.Load()) || FAILED(D3DXGetImageInfoFromFileInMemory(
                                   file.GetData(), static_cast<UINT>(file.GetLength()), &info)))
        return {};
    return {info.Width, info.Height};
}

void OpenWithDesktop(const std::string& target)
{
    ShellExecuteA(nullptr, "open", target.c_str(), "", "", SW_SHOWNORMAL);
}

void ReportRefusedName(const char* function, const std::string& name)
{
    GetLog().Print(0, "%s: \"%s\" is neither a web address nor a document of the game folder\n",
                   function, name.c_str());
}

} // namespace

int IsFileExists(lua_State* L)
{
    const std::string_view name = ReadCheckedString(L, 1);
    PushBool(L, CanOpenForReading(std::string(name)));
    return 1;
}

int GetTextureSize(lua_State* L)
{
    const std::string_view name = ReadCheckedString(L, 1);
    const ImageSize size = ImageFileSize(std::string(name));
    PushNumber(L, size.width);
    PushNumber(L, size.height);
    return 2;
}

int GoURL(lua_State* L)
{
    const std::string name(ReadCheckedString(L, 1));
    // A program is refused with a log line before the file is looked for; a name that cannot be
    // opened is passed over silently.
    if (IsProgramFileName(name))
        ReportRefusedName("GoURL", name);
    else if (CanOpenForReading(name))
        OpenWithDesktop(name);
    return 0;
}

int GoURLlink(lua_State* L)
{
    const std::string link(ReadCheckedString(L, 1));
    // An address skips the file tests, while a file name must lie in the game folder and not be a
    // program. Whether the file exists is not tested here, unlike in GoURL.
    if (IsWebAddress(link) || (IsGameFileName(link) && !IsProgramFileName(link)))
        OpenWithDesktop(link);
    else
        ReportRefusedName("GoURLlink", link);
    return 0;
}

// Pushes nothing: the script receives the topmost value of the call, which
// for a single argument is that argument converted in place to a string.
int CheckString(lua_State* L)
{
    ReadCheckedString(L, 1);
    return 1;
}

int SplitString(lua_State* L)
{
    const std::string_view text = ReadCheckedString(L, 1);
    const std::string_view separator = ReadCheckedString(L, 2);
    CPTokenizer tokenizer(std::string(text), std::string(separator), true);
    int count = 0;
    std::string token;
    while (tokenizer.NextToken(token))
    {
        // Each token needs its own stack slot, as their number is not known beforehand. When the
        // stack cannot grow, the tokens pushed so far are returned.
        if (!ReserveStack(L, 1))
            break;
        PushString(L, token);
        ++count;
    }
    return count;
}

int ToInt(lua_State* L)
{
    PushNumber(L, ReadInt(L, 1));
    return 1;
}

int SaveLog(lua_State* L)
{
    std::string ignored;
    ReadString(L, 1, ignored);
    return 0;
}

} // namespace script
