#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "foundation/Error.h"
#include "foundation/Log.h"
#include "foundation/Strings.h"

namespace fs = std::filesystem;

namespace
{

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every test starts with an empty log beside the executable and runs in a
// fresh working directory. A place "cannot be written" when a folder stands
// where the log file would be: that stops root as well as anyone else.
class LogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        exeLog = fs::path(zep::GetModuleDirectoryUtf8()) / "appLog.txt";
        fs::remove_all(exeLog);
        previousDir = fs::current_path();
        workDir = fs::temp_directory_path() / ("zep-log-test-" + std::to_string(::getpid()));
        fs::remove_all(workDir);
        fs::create_directories(workDir);
        fs::current_path(workDir);
        zep::appLog.Truncate();
    }

    void TearDown() override
    {
        fs::current_path(previousDir);
        fs::remove_all(workDir);
        fs::remove_all(exeLog);
    }

    static void Block(const fs::path& logFile) { fs::create_directories(logFile); }

    fs::path exeLog;
    fs::path previousDir;
    fs::path workDir;
};

TEST_F(LogTest, ModuleDirectoryIsTheExecutablesWithTrailingSeparator)
{
    const std::string dir = zep::GetModuleDirectoryUtf8();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    EXPECT_TRUE(fs::exists(fs::path(dir) / "foundation_log_tests"));
    EXPECT_EQ(zep::GetModuleDirectory(), zep::ToWide(dir));
}

TEST_F(LogTest, AnErrorWritesOneLineWhenBuilt)
{
    try
    {
        throw zep::Error("It's used by path");
    }
    catch (const zep::Error& e)
    {
        EXPECT_STREQ(e.what(), "It's used by path");
    }
    EXPECT_EQ(ReadFile(exeLog), "Error: It's used by path\n");
}

TEST_F(LogTest, EachErrorWritesItsOwnLineAndCopiesDoNotLog)
{
    zep::Error first(std::string("first"));
    zep::Error copy(first);
    zep::Error second("second");
    EXPECT_STREQ(copy.what(), "first");
    EXPECT_EQ(ReadFile(exeLog), "Error: first\nError: second\n");
}

TEST_F(LogTest, InsertionsAppendAndTruncateEmpties)
{
    zep::appLog << "Init..." << '\n';
    zep::appLog << std::string("text ") << 42 << '\n';
    EXPECT_EQ(ReadFile(exeLog), "Init...\ntext 42\n");
    zep::appLog.Truncate();
    EXPECT_EQ(ReadFile(exeLog), "");
}

TEST_F(LogTest, FallsBackToTheWorkingDirectory)
{
    fs::remove_all(exeLog);
    Block(exeLog);
    zep::Error("moved");
    EXPECT_EQ(ReadFile(workDir / "appLog.txt"), "Error: moved\n");
}

TEST_F(LogTest, NeitherPlaceWritableThrowsWithoutRecursion)
{
    fs::remove_all(exeLog);
    Block(exeLog);
    Block(workDir / "appLog.txt");

    try
    {
        zep::appLog << "lost";
        FAIL() << "expected the log to report its failure";
    }
    catch (const zep::Error& e)
    {
        EXPECT_STREQ(e.what(), "Unable to write file appLog.txt");
    }

    // While an error is being built, the log's own error takes its place.
    try
    {
        throw zep::Error("original");
    }
    catch (const zep::Error& e)
    {
        EXPECT_STREQ(e.what(), "Unable to write file appLog.txt");
    }

    EXPECT_THROW(zep::OpenLogFile("appLog.txt", zep::Append), zep::Error);
}

TEST_F(LogTest, WideConversionKeepsEveryCharacter)
{
    struct Case
    {
        std::string utf8;
        std::wstring wide;
    };
    const Case cases[] = {
        {"", L""},
        {"plain", L"plain"},
        {"\xD0\x9A\xD0\xB0\xD1\x80\xD1\x82\xD0\xB0", L"\u041A\u0430\u0440\u0442\u0430"},
        {"/maps/\xE5\x9C\xB0\xE5\x9B\xBE.velMap", L"/maps/\u5730\u56FE.velMap"},
        {"\xF0\x9F\x97\xBA", L"\U0001F5FA"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(zep::ToWide(c.utf8), c.wide);
        EXPECT_EQ(zep::ToUtf8(c.wide), c.utf8);
    }
    // The explicit length counts bytes and never needs a terminating zero.
    EXPECT_EQ(zep::ToWide("abcdef", 3), L"abc");
    // Malformed input is marked, not dropped: a stray continuation byte,
    // a truncated sequence and an overlong encoding.
    EXPECT_EQ(zep::ToWide(std::string("a\x80z")), L"a\uFFFDz");
    EXPECT_EQ(zep::ToWide(std::string("a\xE5\x9Cz")), L"a\uFFFDz");
    EXPECT_EQ(zep::ToWide(std::string("\xC0\xAF")), L"\uFFFD");
}

TEST(LogAfterExit, WritesDuringStaticDestructionAreDropped)
{
    // The probe writes one line from main and one from a destructor that
    // runs after the log's own; it must end normally with only the first.
    const fs::path probe = fs::path(zep::GetModuleDirectoryUtf8()) / "probe" / "log_after_exit_probe";
    const fs::path log = probe.parent_path() / "appLog.txt";
    fs::remove(log);
    const int status = std::system(probe.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadFile(log), "Init...\n");
}

} // namespace
