/*
 * Checks how ShellExecuteA and WinExec turn Windows requests into process starts. The ShellTest
 * fixture replaces the process starter with one that records program and arguments, so those tests
 * compare command lines and launch nothing. The RealShellTest fixture uses the real starter with
 * small shell scripts, which write what they received to a file that the test waits for. Both work
 * on a temporary folder that serves as the working folder.
 */
#include "platform/win32/Shell.h"

#include "tests/support/TempFolder.h"

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <thread>
#include <unistd.h>

namespace
{

struct StartRecord
{
    std::string program;
    std::vector<std::string> arguments;
};

// Needed by EXPECT_EQ, which compares whole vectors of records.
bool operator==(const StartRecord& a, const StartRecord& b)
{
    return a.program == b.program && a.arguments == b.arguments;
}

void PrintTo(const StartRecord& record, std::ostream* out)
{
    *out << record.program;
    // Brackets show where each argument begins and ends, so a name split at a space is visible in
    // the failure message.
    for (const std::string& argument : record.arguments)
        *out << " [" << argument << "]";
}

// ShellExecuteA returns a number dressed as a handle: above 32 means success, and smaller values
// are error codes.
std::uintptr_t Code(HINSTANCE result)
{
    return reinterpret_cast<std::uintptr_t>(result);
}

void MakeExecutable(const std::filesystem::path& path)
{
    // Adds the owner's bits and leaves the others as they are.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add);
}

class ShellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The starter captures this fixture, so TearDown has to remove it before the fixture is
        // destroyed.
        SetProcessStarter(
            [this](const std::string& program, const std::vector<std::string>& args)
            {
                starts.push_back({program, args});
                // Read at the time of the call, so a test can switch to failure after SetUp has
                // run.
                return starterSucceeds;
            });
    }
    // An empty function brings back the real starter, which RealShellTest depends on.
    void TearDown() override { SetProcessStarter({}); }

    void WriteProgram(const std::string& name)
    {
        // The content hardly matters here, because the recording starter does not run it; the file
        // has to exist and be executable.
        MakeExecutable(folder.WriteFile(name, "#!/bin/sh\n"));
    }

    std::uintptr_t Open(LPCSTR file, LPCSTR parameters = "")
    {
        return Code(ShellExecuteA(nullptr, "open", file, parameters, "", SW_SHOWNORMAL));
    }

    TempFolder folder;
    std::vector<StartRecord> starts;
    bool starterSucceeds = true;
};

TEST_F(ShellTest, StartsAnExecutableOfTheWorkingFolderDirectly)
{
    WriteProgram("Tesk_Zelkrin.exe");
    EXPECT_GT(Open("Tesk_Zelkrin.exe"), 32u);
    // The "./" ties the start to the working folder, as a bare name would be looked up on PATH.
    EXPECT_EQ(starts, (std::vector<StartRecord>{{"./Tesk_Zelkrin.exe", {}}}));
}

TEST_F(ShellTest, FindsTheExecutableWhateverTheCaseOfItsName)
{
    WriteProgram("Tesk_ZelkrinW.exe");
    EXPECT_GT(Open("TESK_zelkrinw.EXE"), 32u);
    // The recorded name has the spelling on disk, without which a case-sensitive file system would
    // not find the program.
    EXPECT_EQ(starts, (std::vector<StartRecord>{{"./Tesk_ZelkrinW.exe", {}}}));
}

TEST_F(ShellTest, PassesParametersAsSeparateArgumentsThatNoShellReads)
{
    WriteProgram("settings.exe");
    // Parameters are split at spaces, and a run of spaces gives no empty argument. The semicolon,
    // "$(three)" and the backquotes arrive as plain text.
    EXPECT_GT(Open("settings.exe", " one;two  $(three) `four` "), 32u);
    EXPECT_EQ(starts,
              (std::vector<StartRecord>{{"./settings.exe", {"one;two", "$(three)", "`four`"}}}));
}

TEST_F(ShellTest, HandsADocumentToTheDesktopOpenerAsOneArgument)
{
    folder.WriteFile("READ ME.txt", "hello");
    EXPECT_GT(Open("READ ME.txt"), 32u);
    EXPECT_EQ(starts, (std::vector<StartRecord>{{"xdg-open", {"./READ ME.txt"}}}));
}

TEST_F(ShellTest, ADocumentNameIsNeverTakenForAnOption)
{
    folder.WriteFile("--help", "text");
    EXPECT_GT(Open("--help"), 32u);
    // Without the "./" the opener would read this name as its own option.
    EXPECT_EQ(starts, (std::vector<StartRecord>{{"xdg-open", {"./--help"}}}));
}

TEST_F(ShellTest, TheNameDecidesBetweenStartingAndOpeningNeverTheModeBits)
{
    struct Case
    {
        const char* file;
        StartRecord started;
    };
    const Case cases[] = {
        {"READ ME.txt", {"xdg-open", {"./READ ME.txt"}}},
        {"notes", {"xdg-open", {"./notes"}}},
        {"page.html", {"xdg-open", {"./page.html"}}},
        {"tool.exe.txt", {"xdg-open", {"./tool.exe.txt"}}},
        {"GAME.EXE", {"./GAME.EXE", {}}},
    };
    for (const Case& c : cases)
    {
        // Each file gets the execute bit, the documents too, so a decision based on the mode would
        // start "READ ME.txt" as a program.
        WriteProgram(c.file);
        starts.clear();
        EXPECT_GT(Open(c.file), 32u) << c.file;
        EXPECT_EQ(starts, std::vector<StartRecord>{c.started}) << c.file;
    }
}

TEST_F(ShellTest, ProgramNamesThatNothingHereCanStartAreNeitherStartedNorOpened)
{
    // These endings mean programs on Windows. The files exist and are executable, yet the answer
    // is "no association" and the desktop opener is not asked either.
    for (const char* file : {"setup.com", "install.bat", "RUN.CMD"})
    {
        WriteProgram(file);
        EXPECT_EQ(Open(file), SE_ERR_NOASSOC) << file;
    }
    EXPECT_TRUE(starts.empty());
}

TEST_F(ShellTest, StartsOnlyProgramsOfTheWorkingFolder)
{
    WriteProgram("bin/tool.exe");
    const std::string elsewhere = (folder.Path() / "bin" / "tool.exe").string();
    // The same existing program is named with a slash, a backslash, a detour through ".." and an
    // absolute path; a folder in the file name is refused in each form.
    for (const std::string& file : {std::string("bin/tool.exe"), std::string("bin\\tool.exe"),
                                    std::string("./bin/../bin/tool.exe"), elsewhere})
        EXPECT_EQ(Open(file.c_str()), SE_ERR_FNF) << file;
    // The directory parameter is the way to reach another folder: it takes the place of the
    // working folder for this call.
    EXPECT_GT(Code(ShellExecuteA(nullptr, "open", "tool.exe", "", "bin", 1)), 32u);
    EXPECT_EQ(starts, (std::vector<StartRecord>{{"bin/tool.exe", {}}}));
}

TEST_F(ShellTest, HandsWebAddressesToTheDesktopOpenerUnchanged)
{
    // The address stays one argument even with a space and a semicolon in it, and the scheme is
    // recognised in capitals without being rewritten.
    const std::vector<std::string> addresses = {
        "http://localhost:8080/stats/teskzelkrin.html",
        "https://example.org/a b;c",
        "HTTP://EXAMPLE.ORG/",
    };
    for (const std::string& address : addresses)
    {
        starts.clear();
        EXPECT_GT(Open(address.c_str()), 32u) << address;
        EXPECT_EQ(starts, (std::vector<StartRecord>{{"xdg-open", {address}}})) << address;
    }
}

TEST_F(ShellTest, ReportsFileNotFoundForWhatCannotBeStarted)
{
    // Each file here fails for its own reason: plain.exe is not made executable, folder.exe has
    // the execute bits but is a directory, folder.txt is a directory with a document's name, and
    // the others do not exist or are empty.
    folder.WriteFile("plain.exe", "not a program");
    std::filesystem::create_directory(folder.Path() / "folder.exe");
    std::filesystem::create_directory(folder.Path() / "folder.txt");
    MakeExecutable(folder.Path() / "folder.exe");
    const std::vector<std::string> files = {"settings.exe", "READ ME.txt", "plain.exe",
                                            "folder.exe",   "folder.txt",  ""};
    for (const std::string& file : files)
        EXPECT_EQ(Open(file.c_str()), SE_ERR_FNF) << file;
    EXPECT_EQ(Code(ShellExecuteA(nullptr, "open", nullptr, "", "", SW_SHOWNORMAL)), SE_ERR_FNF);
    EXPECT_TRUE(starts.empty());
}

TEST_F(ShellTest, ReportsFileNotFoundWhenTheStarterFails)
{
    // The files are present, so the failure can come just from the starter, whose result has to
    // reach the caller for programs, documents and addresses alike.
    starterSucceeds = false;
    WriteProgram("Tesk_Zelkrin.exe");
    folder.WriteFile("READ ME.txt", "hello");
    EXPECT_EQ(Open("Tesk_Zelkrin.exe"), SE_ERR_FNF);
    EXPECT_EQ(Open("READ ME.txt"), SE_ERR_FNF);
    EXPECT_EQ(Open("http://localhost/"), SE_ERR_FNF);
}

TEST_F(ShellTest, TakesANullOperationAsOpenAndRefusesOthers)
{
    folder.WriteFile("READ ME.txt", "hello");
    EXPECT_GT(Code(ShellExecuteA(nullptr, nullptr, "READ ME.txt", nullptr, nullptr, 1)), 32u);
    EXPECT_LE(Code(ShellExecuteA(nullptr, "print", "READ ME.txt", "", "", 1)), 32u);
    // The refused "print" must not have started anything, so the record holds the first call
    // alone.
    EXPECT_EQ(starts.size(), 1u);
}

TEST_F(ShellTest, FindsTheFileInTheGivenDirectory)
{
    folder.WriteFile("docs/Guide.txt", "text");
    EXPECT_GT(Code(ShellExecuteA(nullptr, "open", "guide.txt", "", "docs", 1)), 32u);
    EXPECT_EQ(starts, (std::vector<StartRecord>{{"xdg-open", {"docs/Guide.txt"}}}));
}

TEST_F(ShellTest, WinExecOpensNotepadFilesWithTheDesktopOpener)
{
    folder.WriteFile("game log.txt", "log");
    folder.WriteFile("log.txt", "log");
    // WinExec reports success with values above 31, one lower than the bound used for
    // ShellExecuteA. Notepad is recognised with and without its ending, and quotes keep a name
    // with a space together.
    EXPECT_GT(WinExec("Notepad.exe log.txt", SW_SHOWNORMAL), 31u);
    EXPECT_GT(WinExec("notepad \"game log.txt\"", SW_SHOWNORMAL), 31u);
    EXPECT_EQ(starts, (std::vector<StartRecord>{{"xdg-open", {"./log.txt"}},
                                                {"xdg-open", {"./game log.txt"}}}));
}

TEST_F(ShellTest, WinExecReportsAMissingNotepadFile)
{
    // 2 is the Windows code for a file that was not found.
    EXPECT_EQ(WinExec("Notepad.exe missing.txt", SW_SHOWNORMAL), 2u);
    EXPECT_TRUE(starts.empty());
}

TEST_F(ShellTest, WinExecStartsOtherCommandLinesDirectly)
{
    WriteProgram("tool");
    EXPECT_GT(WinExec("tool a;b  c", SW_SHOWNORMAL), 31u);
    EXPECT_GT(WinExec("env x", SW_SHOWNORMAL), 31u);
    // A program found in the working folder gets "./", while env is not there and keeps its bare
    // name for the lookup on PATH.
    EXPECT_EQ(starts, (std::vector<StartRecord>{{"./tool", {"a;b", "c"}}, {"env", {"x"}}}));
}

TEST_F(ShellTest, WinExecReportsFailures)
{
    EXPECT_LE(WinExec("", SW_SHOWNORMAL), 31u);
    EXPECT_LE(WinExec(nullptr, SW_SHOWNORMAL), 31u);
    starterSucceeds = false;
    EXPECT_LE(WinExec("tool", SW_SHOWNORMAL), 31u);
}

// Started programs run on their own, so their output is polled for, up to 20 seconds. An existing
// but empty file does not count yet.
bool WaitForFile(const std::filesystem::path& path)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline)
    {
        if (std::filesystem::exists(path) && std::filesystem::file_size(path) > 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Real processes: a program of the working folder and an opener found on PATH.
class RealShellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* path = ::getenv("PATH");
        // Copied into a string, because the pointer from getenv may become invalid once setenv
        // changes the variable. PATH then names just the test's own bin folder, so the desktop's
        // real opener cannot be started.
        m_savedPath = path ? path : "";
        ::setenv("PATH", (folder.Path() / "bin").c_str(), 1);
    }
    void TearDown() override { ::setenv("PATH", m_savedPath.c_str(), 1); }

    void WriteRecorder(const std::string& name, const std::string& output)
    {
        // The script sets its own PATH to find mv, as the inherited one holds just the test
        // folder. It writes one bracketed line per argument to a .tmp file and renames that at the
        // end, so WaitForFile cannot see half-written output.
        MakeExecutable(folder.WriteFile(
            name, "#!/bin/sh\nPATH=/usr/bin:/bin\nfor a in \"$@\"; do echo \"[$a]\"; done > \"" +
                      (folder.Path() / output).string() + ".tmp\"\nmv \"" +
                      (folder.Path() / output).string() + ".tmp\" \"" +
                      (folder.Path() / output).string() + "\"\n"));
    }

    TempFolder folder;

private:
    std::string m_savedPath;
};

TEST_F(RealShellTest, StartsAProgramOfTheWorkingFolder)
{
    WriteRecorder("Tesk_Zelkrin.exe", "game-ran");
    EXPECT_GT(Code(ShellExecuteA(nullptr, "open", "Tesk_Zelkrin.exe", "-x 'y z'", "", 1)), 32u);
    ASSERT_TRUE(WaitForFile(folder.Path() / "game-ran"));
    // Single quotes do not group words: 'y z' is split at the space and the quotes stay in the
    // arguments.
    EXPECT_EQ(folder.ReadFile("game-ran"), "[-x]\n['y]\n[z']\n");
}

TEST_F(RealShellTest, AStartedProgramInheritsOnlyTheStandardDescriptors)
{
    const std::filesystem::path held = folder.WriteFile("held-open.dat", "data");
    const int descriptor = ::open(held.c_str(), O_RDONLY);
    // A number above standard error's is needed, or the check below would look at one of the three
    // inherited descriptors.
    ASSERT_GT(descriptor, STDERR_FILENO);
    const std::string listing = (folder.Path() / "descriptors").string();
    // $$ is the script's own process id, so the listing shows what the started program holds, not
    // what ls holds. Here too the rename publishes a finished file.
    MakeExecutable(folder.WriteFile(
        "list.exe", "#!/bin/sh\nPATH=/usr/bin:/bin\nls -l /proc/$$/fd > \"" + listing +
                        ".tmp\"\nmv \"" + listing + ".tmp\" \"" + listing + "\"\n"));
    // The file is still open in this process during the call, which is what gives the child a
    // chance to inherit it; it is closed only afterwards.
    const std::uintptr_t result = Code(ShellExecuteA(nullptr, "open", "list.exe", "", "", 1));
    ::close(descriptor);
    EXPECT_GT(result, 32u);
    ASSERT_TRUE(WaitForFile(listing));
    const std::string descriptors = folder.ReadFile("descriptors");
    // The standard descriptors must still be there, so closing everything would fail the test as
    // well.
    for (const char* standard : {" 0 -> ", " 1 -> ", " 2 -> "})
        EXPECT_NE(descriptors.find(standard), std::string::npos) << standard << descriptors;
    EXPECT_EQ(descriptors.find("held-open.dat"), std::string::npos) << descriptors;
}

TEST_F(RealShellTest, OpensAWebAddressWithTheOpenerOnPath)
{
    // The recorder takes the opener's name in the one folder that PATH lists.
    WriteRecorder("bin/xdg-open", "opened");
    EXPECT_GT(Code(ShellExecuteA(nullptr, "open", "http://127.0.0.1/a b", "", "", 1)), 32u);
    ASSERT_TRUE(WaitForFile(folder.Path() / "opened"));
    EXPECT_EQ(folder.ReadFile("opened"), "[http://127.0.0.1/a b]\n");
}

TEST_F(RealShellTest, ReportsAMissingOpener)
{
    // No opener was written to the bin folder, so the real starter has to report that the program
    // could not be found.
    EXPECT_EQ(Code(ShellExecuteA(nullptr, "open", "http://127.0.0.1/", "", "", 1)), SE_ERR_FNF);
}

} // namespace
