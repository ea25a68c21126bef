/*
 * Turns the two Windows launch calls into child processes. ShellExecuteA sorts the name into web
 * address, program or document, while WinExec splits a command line and treats Notepad with an
 * argument as a request to view a file. Both paths end in Start, which calls the one starter held
 * by CurrentStarter, so a starter must be installed before the calls it is meant to catch.
 * Failures come back as small status codes, as Windows callers expect, and a successful start
 * gives a code above 32.
 */
#include "platform/win32/Shell.h"

#include "platform/win32/AsciiCase.h"
#include "platform/win32/PathResolver.h"
#include "platform/win32/WebAddress.h"

#include <algorithm>
#include <iterator>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace
{

constexpr UINT kShellStarted = 42;
constexpr UINT kExecStarted = 33;
constexpr UINT kExecFileNotFound = 2;
constexpr const char* kOpener = "xdg-open";
// The names the shell starts rather than opens. Only programs of our own kind
// can start here: the command interpreter and DOS programs do not exist.
constexpr const char* kProgramExtensions[] = {".exe", ".com", ".bat", ".cmd"};
constexpr const char* kStartableExtension = ".exe";

// The program itself becomes argv[0], so callers pass only the arguments that follow it.
std::vector<std::string> Argv(const std::string& program, const std::vector<std::string>& arguments)
{
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return argv;
}

// Waits for the child on a thread of its own, so that it leaves no zombie and
// the caller never waits.
void ReapInBackground(pid_t child)
{
    // The thread captures the process id by value, because the caller's variable is gone once
    // SpawnProcess returns.
    std::thread([child] { ::waitpid(child, nullptr, 0); }).detach();
}

// posix_spawn for a program given with a path, posix_spawnp (PATH search) for
// a bare name. The program gets standard input, output and error and no other
// descriptor of ours.
int SpawnWithStandardStreams(pid_t& child, const std::string& program, char* const argv[])
{
    posix_spawn_file_actions_t actions;
    // The posix_spawn family returns the error number itself instead of setting errno. After a
    // failed init there is nothing to destroy, hence the early return; every later path reaches
    // the destroy call.
    int error = ::posix_spawn_file_actions_init(&actions);
    if (error != 0)
        return error;
    // STDERR_FILENO is 2, so everything from descriptor 3 up is closed in the child.
    error = ::posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    if (error == 0)
    {
        const bool bareName = program.find('/') == std::string::npos;
        error = bareName ? ::posix_spawnp(&child, program.c_str(), &actions, nullptr, argv, environ)
                         : ::posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ);
    }
    ::posix_spawn_file_actions_destroy(&actions);
    return error;
}

bool SpawnProcess(const std::string& program, const std::vector<std::string>& arguments)
{
    std::vector<std::string> argv = Argv(program, arguments);
    // The pointers refer into the strings of argv, so argv must be complete before they are taken
    // and must stay unchanged until the spawn returns. The closing null marks the end of the list
    // for the new program.
    std::vector<char*> pointers;
    for (std::string& argument : argv)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    pid_t child = 0;
    if (SpawnWithStandardStreams(child, program, pointers.data()) != 0)
        return false;
    ReapInBackground(child);
    return true;
}

// Returns a reference to the single starter, so SetProcessStarter can assign through it. It begins
// as SpawnProcess on first use.
ProcessStarter& CurrentStarter()
{
    static ProcessStarter starter = SpawnProcess;
    return starter;
}

bool Start(const std::string& program, const std::vector<std::string>& arguments)
{
    return CurrentStarter()(program, arguments);
}

// The handle only carries a number and must not be dereferenced. The code is widened to pointer
// size first, so the cast does not change its width.
HINSTANCE ShellResult(UINT code)
{
    return reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(code));
}

bool IsRegularFile(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The regular file test is needed because access with X_OK also succeeds for folders that may be
// entered.
bool IsExecutableFile(const std::string& path)
{
    return IsRegularFile(path) && ::access(path.c_str(), X_OK) == 0;
}

// A path that the starter takes as a path, never as a name to search on PATH,
// and that a program never takes for an option.
std::string AsPath(const std::string& path)
{
    // A bare "-v.txt" becomes "./-v.txt"; a path that already has a slash, such as "Data/a.txt",
    // stays as it is.
    if (path.find('/') != std::string::npos)
        return path;
    return "./" + path;
}

std::string InFolder(const std::string& directory, const std::string& file)
{
    if (directory.empty())
        return file;
    return directory + "/" + file;
}

// Runs of blanks give no empty words: "  -a   b " yields "-a" and "b". Quotes are ordinary
// characters here.
std::vector<std::string> SplitOnBlanks(const std::string& text)
{
    std::vector<std::string> words;
    std::string current;
    for (char c : text)
    {
        if (c == ' ' || c == '\t')
        {
            if (!current.empty())
                words.push_back(current);
            current.clear();
        }
        else
        {
            current += c;
        }
    }
    if (!current.empty())
        words.push_back(current);
    return words;
}

std::string TrimBlanks(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    // Text of blanks alone, or no text, has no first character to keep and gives an empty string.
    if (first == std::string::npos)
        return {};
    const std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::string Unquote(const std::string& text)
{
    // The size test keeps a lone quote, which is both front and back, from being stripped twice.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        return text.substr(1, text.size() - 2);
    return text;
}

bool IsOpenOperation(LPCSTR operation)
{
    return operation == nullptr || EqualsIgnoringCase(operation, "open");
}

bool IsProgramName(const std::string& file)
{
    return std::any_of(std::begin(kProgramExtensions), std::end(kProgramExtensions),
                       [&file](const char* extension)
                       { return EndsWithIgnoringCase(file, extension); });
}

bool IsBareName(const std::string& file)
{
    return std::none_of(file.begin(), file.end(), IsPathSeparator);
}

UINT StartProgram(const std::string& file, const std::string& path, const std::string& parameters)
{
    // The extension is tested before the file, so "setup.bat" gives SE_ERR_NOASSOC whether or not
    // it exists. A name with a separator, such as "Tools\run.exe", gives SE_ERR_FNF even if the
    // file is there.
    if (!EndsWithIgnoringCase(file, kStartableExtension))
        return SE_ERR_NOASSOC;
    if (!IsBareName(file) || !IsExecutableFile(path))
        return SE_ERR_FNF;
    return Start(AsPath(path), SplitOnBlanks(parameters)) ? kShellStarted : SE_ERR_FNF;
}

UINT OpenDocument(const std::string& path)
{
    if (!IsRegularFile(path))
        return SE_ERR_FNF;
    return Start(kOpener, {AsPath(path)}) ? kShellStarted : SE_ERR_FNF;
}

// The name decides, never the file's mode bits or contents: a program is
// started, a document is opened.
UINT OpenFile(const std::string& file, const std::string& parameters, const std::string& directory)
{
    // This comes before ResolvePath, which would treat the address as a path. The address goes to
    // the opener unchanged, and the folder and parameters play no part.
    if (HasWebScheme(file))
        return Start(kOpener, {file}) ? kShellStarted : SE_ERR_FNF;
    const std::string path = ResolvePath(InFolder(directory, file));
    if (IsProgramName(file))
        return StartProgram(file, path, parameters);
    return OpenDocument(path);
}

bool IsNotepad(const std::string& program)
{
    return EqualsIgnoringCase(program, "notepad.exe") || EqualsIgnoringCase(program, "notepad");
}

// Blanks are trimmed before the quotes, since Unquote only looks at the first and last characters.
// The rest is one file name, so blanks inside it survive.
UINT OpenInTextViewer(const std::string& file)
{
    const std::string path = ResolvePath(Unquote(TrimBlanks(file)));
    if (!IsRegularFile(path))
        return kExecFileNotFound;
    return Start(kOpener, {AsPath(path)}) ? kExecStarted : kExecFileNotFound;
}

// A program in the working folder is started from there; any other name is searched on PATH.
std::string ProgramToStart(const std::string& name)
{
    const std::string path = ResolvePath(name);
    if (IsExecutableFile(path))
        return AsPath(path);
    return name;
}

UINT RunCommandLine(const std::string& commandLine)
{
    std::vector<std::string> words = SplitOnBlanks(commandLine);
    if (words.empty())
        return kExecFileNotFound;
    const std::string program = ProgramToStart(words.front());
    // The first word is dropped because the starter adds the program as argv[0] itself.
    words.erase(words.begin());
    return Start(program, words) ? kExecStarted : kExecFileNotFound;
}

} // namespace

void SetProcessStarter(ProcessStarter starter)
{
    // An empty function would throw when called, so it is replaced by SpawnProcess.
    CurrentStarter() = starter ? std::move(starter) : ProcessStarter(SpawnProcess);
}

HINSTANCE ShellExecuteA(HWND, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                        int)
{
    if (file == nullptr || *file == '\0')
        return ShellResult(SE_ERR_FNF);
    if (!IsOpenOperation(operation))
        return ShellResult(SE_ERR_NOASSOC);
    return ShellResult(OpenFile(file, parameters ? parameters : "", directory ? directory : ""));
}

UINT WinExec(LPCSTR commandLine, UINT)
{
    if (commandLine == nullptr)
        return kExecFileNotFound;
    const std::string line = TrimBlanks(commandLine);
    // For "Notepad.exe  a b.txt" blank is 11, the program is "Notepad.exe" and the viewer receives
    // "  a b.txt". Without a blank the position is npos, substr takes the whole line, and a plain
    // "notepad" runs as an ordinary command.
    const std::size_t blank = line.find_first_of(" \t");
    const std::string program = line.substr(0, blank);
    if (IsNotepad(program) && blank != std::string::npos)
        return OpenInTextViewer(line.substr(blank));
    return RunCommandLine(line);
}
