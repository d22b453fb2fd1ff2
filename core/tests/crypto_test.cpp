/*
 * Checks encryption, decryption, hashing and the lookup of the key setting, partly against
 * published answers and partly by round trips. The low-level calls take a key and give the IV
 * followed by cipher blocks; the text calls fetch the key themselves and wrap the result, with a
 * version byte and a tag, in base64. Failures come in three kinds that callers must tell apart:
 * text that is not base64 gives an empty value, a missing argument throws invalid_argument, and
 * damaged data or a bad key throws runtime_error. Key settings live in the process environment,
 * which the fixture saves and restores.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/crypto/AES.h"
#include "core/crypto/Hash.h"
#include "platform/engine/Engine.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads two digits per byte, so "2b7e" gives 0x2b and 0x7e. A single digit left at the end is
// dropped, because the loop needs a full pair.
Bytes Hex(const std::string& hex) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}
// There is no range check: from + n must not exceed the size, which is why callers assert the size
// first or build the input themselves.
Bytes Slice(const Bytes& b, std::size_t from, std::size_t n) {
    return Bytes(b.begin() + static_cast<long>(from), b.begin() + static_cast<long>(from + n));
}
Bytes FromText(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Clears the key settings for each test and puts the caller's environment back afterwards.
class CryptoTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (auto* name : {"CARDTABLE_AES_KEY", "CARDTABLE_SETTINGS"}) {
            const char* v = std::getenv(name);
            // The value is copied into a string before unsetenv, since the pointer from getenv may
            // not outlive the change. An empty optional records that the variable was not set at
            // all.
            saved_.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
            unsetenv(name);
        }
    }
    void TearDown() override {
        for (auto& [name, v] : saved_) {
            // A variable that was absent is removed again, not set to an empty text, which getenv
            // would report as present.
            if (v) setenv(name.c_str(), v->c_str(), 1);
            else unsetenv(name.c_str());
        }
        for (auto& f : files_) std::filesystem::remove(f);
    }
    std::string WriteSettings(const std::string& content) {
        // The count of files written so far and the test's name go into the file name, so two
        // settings files in one test do not overwrite each other.
        auto path = std::filesystem::temp_directory_path() /
                    ("cardtable_settings_" + std::to_string(files_.size()) + "_" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The temporary stream closes at the end of this statement, so the content is written out
        // before the path is used. Binary mode keeps the line endings as given.
        std::ofstream(path, std::ios::binary) << content;
        files_.push_back(path);
        return path.string();
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
    std::vector<std::filesystem::path> files_;
};

TEST_F(CryptoTest, CbcKnownAnswersForEachKeySize) {
    // NIST SP 800-38A F.2.1, F.2.3 and F.2.5; our output adds the IV in front and one block of
    // PKCS #7 padding behind.
    const Bytes iv = Hex("000102030405060708090a0b0c0d0e0f");
    // These 64 bytes are exactly four blocks, so the padding adds a whole fifth one.
    const Bytes plain = Hex(
        "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
        "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
    struct Vector {
        const char* name;
        std::string key;
        std::string cipher;
    };
    const std::vector<Vector> vectors{
        {"AES-128", "2b7e151628aed2a6abf7158809cf4f3c",
         "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
         "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7"},
        {"AES-192", "8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b",
         "4f021db243bc633d7178183a9fa071e8b4d9ada9ad7dedf4e5e738763f69145a"
         "571b242012fb7ae07fa9baac3df102e008b0e27988598881d920a9e64f5615cd"},
        {"AES-256", "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
         "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
         "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b"},
    };
    for (const auto& v : vectors) {
        const Bytes key = Hex(v.key);
        const Bytes out = AES::EncryptWithIV(plain, key, iv);
        // An assertion, because the slices below would read past the end of a shorter result.
        ASSERT_EQ(out.size(), 16u + 64u + 16u) << v.name;
        EXPECT_EQ(Slice(out, 0, 16), iv) << v.name;
        EXPECT_EQ(Slice(out, 16, 64), Hex(v.cipher)) << v.name;
        // The key's length picks the AES variant, so this function also takes the 24 and 32 byte
        // keys. Decryption checks the padding block too, which the comparison above leaves out.
        EXPECT_EQ(AES::DecryptAES128(out, key), plain) << v.name;
    }
}

TEST_F(CryptoTest, Sha256KnownAnswersInLowerCaseHex) {
    struct Case {
        std::string text;
        std::string digest;
    };
    const std::vector<Case> cases{
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    };
    for (const auto& c : cases) EXPECT_EQ(Hash::CalculateSHA256(c.text), c.digest) << '"' << c.text << '"';
    const std::string persian = Hash::CalculateSHA256("\xD8\xB4\xD9\x84\xD9\x85");
    // A digest is 32 bytes, two hex digits each. The input here is UTF-8 outside ASCII, so it is
    // the bytes that are hashed, not letters.
    EXPECT_EQ(persian.size(), 64u);
    EXPECT_EQ(persian.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(persian, Hash::CalculateSHA256(std::string("\xD8\xB4\xD9\x84\xD9\x85")));
    // A null pointer is refused with an exception, unlike the empty text above, which has a digest
    // of its own.
    EXPECT_THROW(Hash::CalculateSHA256(static_cast<const char*>(nullptr)), std::invalid_argument);
}

TEST_F(CryptoTest, TextLengthFollowsPlainLength) {
    struct Case {
        std::size_t plainBytes;
        std::size_t base64Chars;
    };
    // A version byte, 16 bytes of IV, whole blocks (a full block of padding when the plain value
    // fills one) and a 32-byte tag.
    const std::vector<Case> cases{{1, 88}, {15, 88}, {16, 108}, {17, 108}, {32, 132}};
    // One plain byte gives 1 + 16 + 16 + 32 = 65 bytes, which is 22 groups of three and so 88
    // characters. Sixteen plain bytes need a second block: 81 bytes, 27 groups, 108 characters.
    for (const auto& c : cases) {
        const Bytes plain(c.plainBytes, 0x41);
        EXPECT_EQ(AES::EncryptFromByteArray(plain).size(), c.base64Chars) << c.plainBytes;
        EXPECT_EQ(AES::EncryptString(std::string(c.plainBytes, 'A')).size(), c.base64Chars) << c.plainBytes;
    }
}

TEST_F(CryptoTest, RoundTripsWithAFreshIvEachTime) {
    for (const std::string& text :
         std::vector<std::string>{"1", "1234567890", "\xD8\xB4\xD9\x84\xD9\x85 Shelem", std::string(40, 'x')}) {
        const std::string a = AES::EncryptString(text);
        const std::string b = AES::EncryptString(text);
        // Equal texts must not give equal results, so encrypted values cannot be compared to find
        // out whether their contents match.
        EXPECT_NE(a, b) << text;
        EXPECT_EQ(AES::DecryptString(a), text);
        EXPECT_EQ(AES::DecryptString(b), text);
    }
    // Zeros at the end have to survive, so padding must be removed by its count and not by
    // trimming; the 0x80 bytes show that the content need not be valid text.
    for (const Bytes& bytes : {Bytes{0}, Bytes{255}, Bytes{0, 1, 2, 255, 254, 0}, Bytes(100, 0x80)}) {
        const auto back = AES::DecryptToByteArray(AES::EncryptFromByteArray(bytes));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, bytes);
    }
}

TEST_F(CryptoTest, NotBase64GivesTheNeutralValue) {
    for (const char* text : {"not base64!", "@@@@", "QUJD RA==", "QUJDRA=", "QUJD\n", "QQ=A", "A===",
                                   "====", "QUJDRA==QUJD"}) {
        // Malformed base64 is not an exception: the text call gives an empty string and the byte
        // call nullopt. Well-formed base64 with damaged content throws instead, as the tests below
        // show.
        EXPECT_EQ(AES::DecryptString(text), "") << text;
        EXPECT_EQ(AES::DecryptToByteArray(text), std::nullopt) << text;
    }
}

// Texts written by earlier builds: IV and cipher text under the key setting itself, no tag.
TEST_F(CryptoTest, TextsOfTheEarlierFormStillDecrypt) {
    const Bytes key = FromText(AES::key());
    for (const std::string& text : {std::string("7"), std::string(16, 'x'), std::string("-250")}) {
        // The earlier form is built by hand from the raw key bytes and a fixed IV. It has no
        // version byte, so its length is a multiple of 16.
        const std::string old = AES::ToBase64(AES::EncryptWithIV(FromText(text), key, Bytes(16, 3)));
        EXPECT_EQ(AES::DecryptString(old), text);
        EXPECT_EQ(AES::DecryptToByteArray(old), FromText(text));
    }
}

// Every change to a sealed text fails its tag (or its form) before anything is decrypted, so the
// callers read a damaged or forged value as absent.
TEST_F(CryptoTest, AnyChangeToASealedTextIsRefused) {
    // Seventeen bytes fill two cipher blocks, so a block can be cut out or repeated below with
    // whole blocks still left.
    const Bytes record{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
    const Bytes sealed = *AES::FromBase64(AES::EncryptFromByteArray(record));
    // Version byte, IV, two blocks and tag make 1 + 16 + 32 + 32 = 81 bytes, one over a multiple
    // of 16, where the earlier form leaves no remainder.
    ASSERT_EQ(sealed.size() % 16, 1u);
    std::size_t refused = 0, tried = 0;
    for (std::size_t i = 0; i < sealed.size(); ++i)
        for (std::uint8_t bit : {std::uint8_t{0x01}, std::uint8_t{0x80}}) {
            // Starting from the intact copy keeps the damage to one bit per try; the lowest and
            // highest bit of 81 bytes make 162 tries.
            Bytes changed = sealed;
            changed[i] ^= bit;
            ++tried;
            try {
                // A call that returns normally leaves refused behind tried, which the comparison
                // after the loop reports.
                AES::DecryptToByteArray(AES::ToBase64(changed));
            } catch (const std::runtime_error&) {
                ++refused;
            }
        }
    EXPECT_EQ(refused, tried) << "a flipped bit anywhere";

    struct Case {
        const char* what;
        Bytes data;
    };
    Bytes forgedTag = sealed;
    // The tag is the last 32 bytes.
    std::fill(forgedTag.end() - 32, forgedTag.end(), 0);
    Bytes longer = sealed;
    // Repeats the first cipher block, bytes 17 to 32 behind the version byte and IV, just before
    // the tag. The range comes from sealed because a vector may not insert a range of its own
    // elements into itself.
    longer.insert(longer.end() - 32, sealed.begin() + 17, sealed.begin() + 33);
    const std::vector<Case> cases{
        {"a tag of zeros", forgedTag},
        {"a block cut out", [&] {
             Bytes b = sealed;
             // With 16 bytes fewer the length still fits the sealed form, so it is left to the tag
             // to catch the cut.
             b.erase(b.begin() + 17, b.begin() + 33);
             return b;
         }()},
        {"a block repeated", longer},
        {"sealed under another key", [&] {
             // The key setting is read at the moment of sealing, so it is changed just for this
             // one call and removed before the checks run under the usual key.
             setenv("CARDTABLE_AES_KEY", std::string(32, 'z').c_str(), 1);
             Bytes b = *AES::FromBase64(AES::EncryptFromByteArray(record));
             unsetenv("CARDTABLE_AES_KEY");
             return b;
         }()},
    };
    for (const auto& c : cases) {
        EXPECT_THROW(AES::DecryptToByteArray(AES::ToBase64(c.data)), std::runtime_error) << c.what;
        EXPECT_THROW(AES::DecryptString(AES::ToBase64(c.data)), std::runtime_error) << c.what;
    }
    // The untouched text still opens, so the refusals above come from the changes made to it.
    EXPECT_EQ(AES::DecryptToByteArray(AES::ToBase64(sealed)), record);
}

TEST_F(CryptoTest, DamagedInputIsAnErrorForTheCaller) {
    const Bytes key = FromText(AES::key());
    const Bytes iv(16, 7);
    // A zero block decrypts to a last byte of 0: never valid padding.
    const Bytes zeros = AES::EncryptWithIV(Bytes(16, 0), key, iv);
    // Keeps the IV and the zero block and drops the padding block, so decryption ends on a zero
    // byte, while PKCS #7 allows 1 to 16 there.
    const Bytes badPadding = Slice(zeros, 0, 32);
    // Seven bytes pad to one block, so with the IV this is 32 bytes; the case that slices off 31
    // of them ends in a partial block.
    const Bytes good = AES::EncryptWithIV(FromText("payload"), key, iv);

    struct Case {
        const char* what;
        std::function<void()> call;
        const char* message;  // exact message of an argument error, or nullptr for a runtime error
    };
    const std::vector<Case> cases{
        {"empty text", [] { AES::DecryptString(""); }, "Decryption Input is not set"},
        {"empty byte text", [] { AES::DecryptToByteArray(""); }, "Decryption Input is not set"},
        {"empty key", [&] { AES::DecryptAES128(good, {}); }, "Decryption key empty"},
        {"empty data", [&] { AES::DecryptAES128({}, key); }, "Decryption Input is not set"},
        {"shorter than the IV", [] { AES::DecryptToByteArray(AES::ToBase64(Bytes(10, 1))); }, nullptr},
        {"only an IV", [] { AES::DecryptToByteArray(AES::ToBase64(Bytes(16, 1))); }, nullptr},
        {"not whole blocks", [&] { AES::DecryptString(AES::ToBase64(Slice(good, 0, 31))); }, nullptr},
        {"bad padding", [&] { AES::DecryptToByteArray(AES::ToBase64(badPadding)); }, nullptr},
        {"key of 20 bytes", [&] { AES::DecryptAES128(good, Bytes(20, 1)); }, nullptr},
    };
    for (const auto& c : cases) {
        // The two error kinds do not overlap: invalid_argument is a logic_error, so a check for
        // runtime_error would not accept it.
        if (c.message) {
            try {
                c.call();
                // Reached when the call returns without throwing.
                ADD_FAILURE() << c.what << ": no error";
            } catch (const std::invalid_argument& e) {
                EXPECT_STREQ(e.what(), c.message) << c.what;
            }
        } else {
            EXPECT_THROW(c.call(), std::runtime_error) << c.what;
        }
    }
    EXPECT_EQ(AES::DecryptAES128(good, key), FromText("payload"));
}

TEST_F(CryptoTest, EncryptionRefusesEmptyInputAndBadKeys) {
    EXPECT_THROW(AES::EncryptString(""), std::invalid_argument);
    EXPECT_THROW(AES::EncryptFromByteArray({}), std::invalid_argument);
    // An empty key counts as a missing argument; a key of the wrong length is a runtime_error. The
    // lengths AES accepts are 16, 24 and 32 bytes.
    EXPECT_THROW(AES::EncryptAES128({1}, {}), std::invalid_argument);
    for (std::size_t keySize : {1u, 15u, 20u, 33u})
        EXPECT_THROW(AES::EncryptAES128({1}, Bytes(keySize, 1)), std::runtime_error) << keySize;
    // The key is good here, so it is the 8-byte IV that is refused: it must fill one block of 16.
    EXPECT_THROW(AES::EncryptWithIV({1}, Bytes(32, 1), Bytes(8, 0)), std::invalid_argument);
}

TEST_F(CryptoTest, AnotherKeyFailsOrGivesOtherBytes) {
    const Bytes keyA(32, 'a'), keyB(32, 'b');
    int refused = 0;
    for (int n = 1; n <= 40; ++n) {
        const Bytes plain(static_cast<std::size_t>(n), static_cast<std::uint8_t>(n));
        // This low-level form carries no tag, so padding is the one thing that can expose a wrong
        // key. Fixed keys and IVs make the outcome the same on each run.
        const Bytes sealed = AES::EncryptWithIV(plain, keyA, Bytes(16, static_cast<std::uint8_t>(n)));
        try {
            // Under a wrong key the last byte is close to random, and about one value in 256
            // passes as padding. When that happens nothing is thrown, but the bytes must still
            // differ.
            EXPECT_NE(AES::DecryptAES128(sealed, keyB), plain) << n;
        } catch (const std::runtime_error&) {
            ++refused;
        }
    }
    // Chance would let far fewer than one of the 40 through on average, so a limit of 30 leaves
    // ample room.
    EXPECT_GT(refused, 30) << "nearly every value under another key fails on its padding";
}

TEST_F(CryptoTest, KeySettingSourcesAreReadOnEveryCall) {
    // SetUp has removed both variables, so this is the key used when nothing is configured.
    const std::string builtIn = AES::key();
    ASSERT_EQ(builtIn.size(), 32u);
    const std::string fromFile = "F1le-key_0123456789abcdefghijklm";
    const std::string fromEnv = "Env key 0123456789ABCDEFGHIJKLMN";
    ASSERT_EQ(fromFile.size(), 32u);
    ASSERT_EQ(fromEnv.size(), 32u);

    const std::string sealedWithBuiltIn = AES::EncryptString("42");

    // The file mixes a comment line, another setting, a space before the name and carriage
    // returns, none of which may end up in the key.
    setenv("CARDTABLE_SETTINGS", WriteSettings("# local\nsmtp_host = x\r\n aes_key =" + fromFile + "\r\n").c_str(), 1);
    // "aes_key =" takes what follows the "=" verbatim.
    EXPECT_EQ(AES::key(), fromFile);
    const std::string sealedWithFile = AES::EncryptString("42");
    setenv("CARDTABLE_AES_KEY", fromEnv.c_str(), 1);
    EXPECT_EQ(AES::key(), fromEnv) << "the environment wins over the file";
    unsetenv("CARDTABLE_AES_KEY");
    // With the variable gone the file's key applies again; a key remembered from the environment
    // would fail on this text.
    EXPECT_EQ(AES::DecryptString(sealedWithFile), "42");

    setenv("CARDTABLE_SETTINGS", WriteSettings("other=1\n").c_str(), 1);
    EXPECT_EQ(AES::key(), builtIn) << "a file without aes_key keeps the built-in key";
    // Values sealed before any setting existed open again once the built-in key is back in force.
    EXPECT_EQ(AES::DecryptString(sealedWithBuiltIn), "42");
}

TEST_F(CryptoTest, BrokenKeySettingIsRefusedWithoutLoggingIt) {
    engine::App app{{.echoLog = false}};
    engine::App::Scope s(app);
    app.log().echo = false;
    std::vector<std::string> errors;
    app.log().messageReceived.Add([&](const std::string& m, const std::string&, engine::LogType t) {
        if (t == engine::LogType::Error) errors.push_back(m);
    });
    // Sealed while the setting is still good, so the later failure to decrypt it is due to the key
    // setting and not to the text.
    const std::string sealed = AES::EncryptString("1");
    // Sixteen characters would do for AES itself, yet the key setting refuses them.
    const std::string secret = "SECRET-too-short";
    // The length is the right 32, which leaves the tab as the reason for refusal.
    const std::string nonPrintable = std::string(31, 'k') + "\t";

    struct Case {
        const char* what;
        std::function<void()> configure;
        std::string value;
    };
    // The long file key is three copies of the short one, and the log is searched for a single
    // copy, so even a partly printed key is found. A settings file that cannot be opened is an
    // error, whereas one without aes_key falls back to the built-in key.
    const std::vector<Case> cases{
        {"short environment key", [&] { setenv("CARDTABLE_AES_KEY", secret.c_str(), 1); }, secret},
        {"non-printable environment key", [&] { setenv("CARDTABLE_AES_KEY", nonPrintable.c_str(), 1); },
         nonPrintable},
        {"long file key", [&] {
             setenv("CARDTABLE_SETTINGS", WriteSettings("aes_key=" + secret + secret + secret + "\n").c_str(), 1);
         }, secret},
        {"unreadable file", [&] { setenv("CARDTABLE_SETTINGS", "/nonexistent/cardtable.settings", 1); }, ""},
    };
    for (const auto& c : cases) {
        // Both variables are cleared first: an environment key left by an earlier case would win
        // over the file and hide the file cases.
        unsetenv("CARDTABLE_AES_KEY");
        unsetenv("CARDTABLE_SETTINGS");
        c.configure();
        errors.clear();
        EXPECT_THROW(AES::EncryptString("1"), std::runtime_error) << c.what;
        EXPECT_THROW(AES::DecryptString(sealed), std::runtime_error) << c.what;
        // The refusal has to be logged as well as thrown; with an empty list the search below
        // would pass without checking anything.
        ASSERT_FALSE(errors.empty()) << c.what;
        if (!c.value.empty()) {
            for (const auto& e : errors) EXPECT_EQ(e.find(c.value), std::string::npos) << c.what << ": " << e;
        }
    }
}

}  // namespace
