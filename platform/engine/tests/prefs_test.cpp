/*
 * Exercises stored preferences and secure storage against real files in a temporary directory.
 * Values are written through one object and read through a fresh one, so what is compared has
 * passed through the disk. Errors are counted in the log of the app whose scope is current, either
 * the fixture's or one that a test creates to own the preferences. The tests cover arbitrary
 * bytes, refused keys, unreadable entries, file permissions and saves that cannot succeed.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"

using namespace engine;

namespace {

class StoredValueTest : public ::testing::Test {
protected:
    // The process id and the test name keep runs side by side, and tests within a run, out of each
    // other's files.
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("stored_value_test_" + std::to_string(::getpid()) + "_" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Has no preferences path of its own; it is here to collect the errors that the tests count.
    App app{{.echoLog = false}};
    App::Scope scope{app};

    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string path(const char* name = "prefs.json") const { return (dir / name).string(); }
    std::string FileText(const std::string& p) const {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Returns the permission bits, or 01000 when the file cannot be examined. That value lies
    // outside 0777, so a missing file cannot pass for one with the expected mode.
    static unsigned Mode(const std::string& p) {
        struct stat st {};
        return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 0777 : 01000;
    }
};

// Texts of any bytes survive a save and a reload exactly, at a frame end and in the destructor.
TEST_F(StoredValueTest, TextsOfAnyBytesAreKeptExactly) {
    struct Case {
        const char* what;
        std::string text;
    };
    const std::vector<Case> cases{
        {"UTF-8 Persian", "\xD8\xB4\xD9\x84\xD9\x85"},
        {"bytes never in UTF-8", "\xFF\xFE"},
        {"a lone continuation byte", "a\x80z"},
        {"an overlong slash", "\xC0\xAF"},
        {"a surrogate half", "\xED\xA0\x80"},
        {"a cut-off sequence at the end", "\xE2\x82"},
        {"above U+10FFFF", "\xF4\x90\x80\x80"},
        {"a zero byte inside", std::string("a\0b", 3)},
    };
    {
        App owner{{.prefsPath = path(), .echoLog = false}};
        App::Scope s(owner);
        for (std::size_t i = 0; i < cases.size(); ++i) owner.prefs().SetString("t" + std::to_string(i), cases[i].text);
        EXPECT_NO_THROW(owner.tick(0.016f)) << "saved at the frame end";
        // Set after the last tick, so the app's destructor is what must bring it to the file.
        owner.prefs().SetString("late", "\xFF");
        EXPECT_EQ(owner.log().ErrorCount(), 0u);
    }  // and saved by the destructor
    // Reads the file anew, after the inner block has ended and the owner has made its last save.
    Prefs back(path());
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(back.GetString("t" + std::to_string(i), "absent"), cases[i].text) << cases[i].what;
    EXPECT_EQ(back.GetString("late"), "\xFF");
    EXPECT_NE(FileText(path()).find("\xD8\xB4\xD9\x84\xD9\x85"), std::string::npos) << "UTF-8 stays readable";
}

TEST_F(StoredValueTest, AKeyThatIsNotUtf8IsRefusedWithAnError) {
    {
        Prefs p(path());
        p.SetInt("good", 1);
        p.SetString("bad\xFF", "x");
        p.SetInt("\xC0", 2);
        EXPECT_FALSE(p.HasKey("bad\xFF"));
        // The refused keys do not spoil the save: the one good entry is still written, and each
        // refusal adds one error to the fixture's log.
        EXPECT_TRUE(p.Save());
    }
    EXPECT_EQ(app.log().Count(LogType::Error), 2u);
    Prefs back(path());
    EXPECT_EQ(back.entries().size(), 1u);
    EXPECT_EQ(back.GetInt("good"), 1);
}

// Entries of a stored file that this build cannot read as their type read as absent; the rest of
// the file still reads and is not put aside.
TEST_F(StoredValueTest, EntriesOutOfRangeOrOfNoKnownFormReadAsAbsent) {
    struct Case {
        const char* what;
        const char* entry;               // JSON of the entry's value
        std::optional<Prefs::Value> read;  // nothing: absent
    };
    // A number out of range must not wrap: 2147483648 is one more than an int holds and has to
    // read as absent, not as -2147483648. A float may be written without a fraction, so 3 reads as
    // 3.0, while an int with a fraction is left out. Bytes in hexadecimal need whole pairs of
    // digits: "ff00" gives two bytes, the second of them zero, so the expected string is built
    // with an explicit length.
    const std::vector<Case> cases{
        {"largest int", R"({"i":2147483647})", Prefs::Value(2147483647)},
        {"smallest int", R"({"i":-2147483648})", Prefs::Value(-2147483647 - 1)},
        {"int one above the range", R"({"i":2147483648})", std::nullopt},
        {"int far below the range", R"({"i":-9223372036854775808})", std::nullopt},
        {"int beyond 64 bits", R"({"i":18446744073709551615})", std::nullopt},
        {"int with a fraction", R"({"i":1.5})", std::nullopt},
        {"int as text", R"({"i":"7"})", std::nullopt},
        {"float", R"({"f":0.25})", Prefs::Value(0.25f)},
        {"float written as an integer", R"({"f":3})", Prefs::Value(3.0f)},
        {"float beyond the float range", R"({"f":1e300})", std::nullopt},
        {"float as text", R"({"f":"0.5"})", std::nullopt},
        {"text", R"({"s":"Shelem#1"})", Prefs::Value(std::string("Shelem#1"))},
        {"text that is a number", R"({"s":5})", std::nullopt},
        {"bytes in hexadecimal", R"({"x":"ff00"})", Prefs::Value(std::string("\xFF\0", 2))},
        {"bytes with a bad digit", R"({"x":"fg"})", std::nullopt},
        {"bytes of an odd length", R"({"x":"abc"})", std::nullopt},
        {"two types at once", R"({"i":1,"s":"1"})", std::nullopt},
        {"an unknown type", R"({"q":1})", std::nullopt},
        {"no object", R"(5)", std::nullopt},
    };
    std::string file = R"({"version":1,"entries":{"kept":{"i":9})";
    // Joins the cases into one file under the keys k0, k1 and so on, behind one good entry. A
    // reader that gave up at a bad entry would lose the readable ones after it.
    for (std::size_t i = 0; i < cases.size(); ++i) file += ",\"k" + std::to_string(i) + "\":" + cases[i].entry;
    file += "}}";
    { std::ofstream(path(), std::ios::binary) << file; }

    Prefs p(path());
    std::size_t absent = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string key = "k" + std::to_string(i);
        auto it = p.entries().find(key);
        if (!cases[i].read) {
            EXPECT_EQ(it, p.entries().end()) << cases[i].what;
            EXPECT_FALSE(p.HasKey(key)) << cases[i].what;
            // An absent entry gives back the caller's default, here -7.
            EXPECT_EQ(p.GetInt(key, -7), -7) << cases[i].what;
            // Counted from the table, 13 of its 19 cases, so the number of errors expected below
            // follows when cases are added.
            ++absent;
        } else {
            ASSERT_NE(it, p.entries().end()) << cases[i].what;
            EXPECT_EQ(it->second, *cases[i].read) << cases[i].what;
        }
    }
    EXPECT_EQ(p.GetInt("kept"), 9);
    EXPECT_EQ(app.log().Count(LogType::Error), absent) << "one error per entry left out";
    EXPECT_FALSE(std::filesystem::exists(path() + ".corrupt"));
}

TEST_F(StoredValueTest, FilesAreOwnerOnlyFromTheirCreation) {
    // With the process mask at zero, the modes found below are those the code asked for, not ones
    // narrowed by the environment.
    const mode_t before = ::umask(0);
    // A temp file left over by an earlier run with wide permissions is not reused as it is.
    { std::ofstream(path("secure.json") + ".tmp") << "x"; }
    ::chmod((path("secure.json") + ".tmp").c_str(), 0666);
    {
        Prefs p(path());
        p.SetInt("Language", 2);
        ASSERT_TRUE(p.Save());
        SecureStorage s(path("secure.json"));
        s.Set("PrefabKey1", "me@example.com");
        ASSERT_TRUE(s.Save());
    }
    ::umask(before);
    EXPECT_EQ(Mode(path()), 0600u);
    EXPECT_EQ(Mode(path("secure.json")), 0600u);
    // The temporary file must be gone once a save has succeeded.
    EXPECT_FALSE(std::filesystem::exists(path() + ".tmp"));
}

TEST_F(StoredValueTest, ASaveThatCannotWriteLogsAndReturnsFalse) {
    // The directory "gone" is not created, so opening any file in it fails.
    const std::string missing = (dir / "gone" / "prefs.json").string();
    {
        App owner{{.prefsPath = missing, .echoLog = false}};
        App::Scope s(owner);
        owner.prefs().SetString("a", "\xFF");
        // The save at the end of the frame fails too, but it must not throw out of the tick.
        EXPECT_NO_THROW(owner.tick(0.016f));
        EXPECT_FALSE(owner.prefs().Save());
        EXPECT_GE(owner.log().Count(LogType::Error), 1u);
    }
    // Checked after the owner has been destroyed, so its last attempt to save is covered as well.
    EXPECT_FALSE(std::filesystem::exists(missing));
}

}  // namespace
