/*
 * Exercises the registry file through its public functions, against a real file in a temporary
 * folder that XDG_CONFIG_HOME points to. Tests either write through the API and compare the file's
 * exact bytes, or place raw bytes in the file and see what the reader makes of them. Together they
 * fix the file format, the handling of damaged or unsuitable files, and the promise that a refused
 * write changes nothing.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>

#include "platform/registry.h"
#include "runtime/testsupport/tempfolder.h"

namespace qel {
namespace {

constexpr const char* productKey = "Software\\Tessaly\\Qel\\5.0";

// Members are initialised in declaration order, and both the variable and the file path are built
// from home, so home must stay first.
class Registry : public ::testing::Test {
protected:
    TempFolder home;
    ScopedEnv config{"XDG_CONFIG_HOME", home.path().c_str()};
    std::string file = home.file("qel/registry");

    // Goes round the registry writer, so a test can store text the writer would not produce. The
    // folder has to be created here because no registry write has done it yet.
    void writeRaw(const std::string& text) {
        std::filesystem::create_directories(home.file("qel"));
        home.write("qel/registry", text);
    }
    std::optional<std::string> baseDir() {
        return registryReadText(RegistryRoot::localMachine, productKey, "BaseDir");
    }
};

TEST_F(Registry, FileLiesInTheConfigFolderOrBelowHome) {
    EXPECT_EQ(registryFilePath(), file);
    // Each guard narrows the environment further: a relative XDG_CONFIG_HOME is passed over in
    // favour of HOME, and without HOME no path is left.
    ScopedEnv relative("XDG_CONFIG_HOME", "relative/config");
    ScopedEnv userHome("HOME", "/home/someone");
    EXPECT_EQ(registryFilePath(), "/home/someone/.config/qel/registry");
    ScopedEnv noHome("HOME", nullptr);
    EXPECT_EQ(registryFilePath(), "");
    // With no path there is nowhere to write, which must come back as false.
    EXPECT_FALSE(registryWriteText(RegistryRoot::localMachine, productKey, "BaseDir", "/opt/qel"));
}

TEST_F(Registry, WrittenValuesReadBackUnderTheirRootKeyAndName) {
    EXPECT_FALSE(baseDir());
    ASSERT_TRUE(registryWriteText(RegistryRoot::localMachine, productKey, "BaseDir", "/opt/qel"));
    EXPECT_EQ(baseDir(), "/opt/qel");
    EXPECT_EQ(registryReadText(RegistryRoot::localMachine, "software\\TESSALY\\qel\\5.0", "basedir"), "/opt/qel");
    // The same key under the other root is a separate key.
    EXPECT_FALSE(registryReadText(RegistryRoot::currentUser, productKey, "BaseDir"));
    // Neither a key that merely starts alike nor the shortened name "Base" may match.
    EXPECT_FALSE(registryReadText(RegistryRoot::localMachine, "Software\\Tessaly\\Qel RunTime\\5.0", "BaseDir"));
    EXPECT_FALSE(registryReadText(RegistryRoot::localMachine, productKey, "Base"));

    // A name differing in case replaces the existing line instead of adding a second one, and the
    // line takes the newest spelling, as the exact file text below shows.
    ASSERT_TRUE(registryWriteText(RegistryRoot::localMachine, productKey, "BASEDIR", "/usr/local/qel"));
    EXPECT_EQ(baseDir(), "/usr/local/qel");
    EXPECT_EQ(fileText(file), "[HKEY_LOCAL_MACHINE\\Software\\Tessaly\\Qel\\5.0]\n\"BASEDIR\"=\"/usr/local/qel\"\n");
}

// Covers the escapes, control bytes, UTF-8, outer spaces and the empty text, which must read back
// as a present value and not as nothing.
TEST_F(Registry, AnyTextRoundTrips) {
    const std::string values[] = {"",
                                  "C:\\Program Files\\Qel",
                                  "say \"hi\"",
                                  "two\nlines\r\n",
                                  "tab\there",
                                  std::string("\x01\x1f\x7f", 3),
                                  "caf\xc3\xa9 \xe2\x82\xac",
                                  "  padded = \"x\"  ",
                                  "trailing backslash\\"};
    // Every round overwrites the same value, so a read also proves that the previous text is gone.
    for (const std::string& value : values) {
        ASSERT_TRUE(registryWriteText(RegistryRoot::currentUser, "Software\\Tessaly\\Qel", "MRU File List", value));
        EXPECT_EQ(registryReadText(RegistryRoot::currentUser, "Software\\Tessaly\\Qel", "MRU File List"), value);
    }
    // A bracket within the key must not end the section header early, and a quote within the name
    // must not end the name.
    ASSERT_TRUE(registryWriteText(RegistryRoot::currentUser, "Key ] with [ brackets", "na\"me", "v"));
    EXPECT_EQ(registryReadText(RegistryRoot::currentUser, "Key ] with [ brackets", "na\"me"), "v");
}

// Comments, unparsable lines and odd spacing must come through byte for byte.
TEST_F(Registry, WritingKeepsEveryOtherLine) {
    writeRaw("; settings\n"
             "[HKEY_CURRENT_USER\\Software\\Tessaly\\Qel]\n"
             "\"Keep\"=\"me\"\n"
             "not a value line\n"
             "[hkey_local_machine\\software\\tessaly\\qel\\5.0]\n"
             "  \"Other\" = \"x\"  \n");
    // The section exists in lower case, so it is reused with its header unchanged, and the new
    // value goes directly below that header.
    ASSERT_TRUE(registryWriteText(RegistryRoot::localMachine, productKey, "BaseDir", "/opt/qel"));
    // This key has no section yet, so one is appended at the end after a blank line.
    ASSERT_TRUE(registryWriteText(RegistryRoot::currentUser, "Software\\Tessaly\\Tarq", "Yield", "1"));
    EXPECT_EQ(fileText(file), "; settings\n"
                              "[HKEY_CURRENT_USER\\Software\\Tessaly\\Qel]\n"
                              "\"Keep\"=\"me\"\n"
                              "not a value line\n"
                              "[hkey_local_machine\\software\\tessaly\\qel\\5.0]\n"
                              "\"BaseDir\"=\"/opt/qel\"\n"
                              "  \"Other\" = \"x\"  \n"
                              "\n[HKEY_CURRENT_USER\\Software\\Tessaly\\Tarq]\n"
                              "\"Yield\"=\"1\"\n");
    EXPECT_EQ(registryReadText(RegistryRoot::localMachine, productKey, "Other"), "x");
}

TEST_F(Registry, MalformedLinesAreSkipped) {
    const std::string section = "[HKEY_LOCAL_MACHINE\\Software\\Tessaly\\Qel\\5.0]\n";
    // Each entry breaks one rule of the value syntax. The entry with a raw NUL passes its length,
    // 22, because a plain literal would be cut at that byte.
    const std::string broken[] = {
        "\"BaseDir\"=\"unterminated\n",
        "\"BaseDir\"=\"bad \\q escape\"\n",
        "\"BaseDir\"=\"nul \\x00 escape\"\n",
        "\"BaseDir\"=\"short \\x4\"\n",
        "\"BaseDir\"=\"ends in escape\\\n",
        std::string("\"BaseDir\"=\"raw \0 nul\"\n", 22),
        "\"BaseDir\"=\"raw \x01 control\"\n",
        "\"BaseDir\" \"no equals\"\n",
        "\"BaseDir\"=\"x\" trailing\n",
        "BaseDir=unquoted\n",
        "\"BaseDir\"=\n",
    };
    // Each line is tried twice: before a good line, to show that reading goes on past it, and
    // alone, to show that it yields no value itself.
    for (const std::string& line : broken) {
        writeRaw(section + line + "\"BaseDir\"=\"good\"\n");
        EXPECT_EQ(baseDir(), "good") << line;
        writeRaw(section + line);
        EXPECT_FALSE(baseDir()) << line;
    }
    // The header lacks its closing bracket, so it opens no section and the value below belongs to
    // no key.
    writeRaw("[HKEY_LOCAL_MACHINE\\Software\\Tessaly\\Qel\\5.0\n\"BaseDir\"=\"outside any key\"\n");
    EXPECT_FALSE(baseDir());
}

TEST_F(Registry, RandomBytesNeverCrashTheReader) {
    // The fixed seed makes every run produce the same texts, so a failure can be repeated.
    std::mt19937 random(7);
    // Mostly characters with a meaning in the format, so that random texts reach deep into the
    // parser. K is not among them, so no round can form the key written below by chance.
    const std::string alphabet = "[]\"=\\xnrt0aF\n\r\t \x01\x80";
    for (int round = 0; round < 300; ++round) {
        std::string text = "[HKEY_LOCAL_MACHINE\\Software\\Tessaly\\Qel\\5.0]\n\"BaseDir\"=\"";
        const int length = static_cast<int>(random() % 200);
        for (int i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
        writeRaw(text);
        (void)baseDir();
        // The random text may stop in the middle of a line, yet the section added after it must
        // still be found.
        EXPECT_TRUE(registryWriteText(RegistryRoot::currentUser, "K", "n", "v"));
        EXPECT_EQ(registryReadText(RegistryRoot::currentUser, "K", "n"), "v");
    }
}

// Covers three things that may stand at the path: an oversized file, a pipe and a folder.
TEST_F(Registry, FilesThatAreNotAStoreAreNeitherReadNorReplaced) {
    // The value at the front is well formed, so reading nothing shows that the whole file is
    // refused for its size, here a little over 2 MiB.
    const std::string huge = "[HKEY_LOCAL_MACHINE\\Software\\Tessaly\\Qel\\5.0]\n\"BaseDir\"=\"/opt/qel\"\n" +
                             std::string(2 << 20, ';');
    writeRaw(huge);
    EXPECT_FALSE(baseDir());
    EXPECT_FALSE(registryWriteText(RegistryRoot::localMachine, productKey, "BaseDir", "/x"));
    EXPECT_EQ(fileText(file).size(), huge.size());

    std::filesystem::remove(file);
    // Opening a pipe for reading normally blocks until a writer appears, so a reader that did not
    // guard against this would hang the test here.
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    EXPECT_FALSE(baseDir());
    EXPECT_FALSE(registryWriteText(RegistryRoot::localMachine, productKey, "BaseDir", "/x"));

    std::filesystem::remove(file);
    std::filesystem::create_directory(file);
    EXPECT_FALSE(baseDir());
    EXPECT_FALSE(registryWriteText(RegistryRoot::localMachine, productKey, "BaseDir", "/x"));
}

TEST_F(Registry, NewFilesArePrivateAndLinksSurvive) {
    ASSERT_TRUE(registryWriteText(RegistryRoot::localMachine, productKey, "BaseDir", "/opt/qel"));
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The file and its folder are both created by the write above, open to their owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(home.file("qel").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // The registry path becomes a link to a file elsewhere. The write must land in that target and
    // leave the link in place, where a plain rename over the path would replace the link.
    const std::string real = home.write("dotfiles-registry", "");
    std::filesystem::remove(file);
    std::filesystem::create_symlink(real, file);
    ASSERT_TRUE(registryWriteText(RegistryRoot::localMachine, productKey, "BaseDir", "/linked"));
    EXPECT_TRUE(std::filesystem::is_symlink(file));
    EXPECT_EQ(baseDir(), "/linked");
    EXPECT_NE(fileText(real).find("/linked"), std::string::npos);
}

TEST_F(Registry, TextsThatCannotBeStoredChangeNothing) {
    ASSERT_TRUE(registryWriteText(RegistryRoot::localMachine, productKey, "BaseDir", "/opt/qel"));
    const std::string before = fileText(file);
    // The explicit lengths carry the NUL bytes into the strings.
    EXPECT_FALSE(registryWriteText(RegistryRoot::localMachine, productKey, "BaseDir", std::string("a\0b", 3)));
    EXPECT_FALSE(registryWriteText(RegistryRoot::localMachine, productKey, std::string("n\0", 2), "v"));
    EXPECT_FALSE(registryWriteText(RegistryRoot::localMachine, "Key\nwith break", "BaseDir", "v"));
    EXPECT_EQ(fileText(file), before);
    EXPECT_EQ(std::filesystem::directory_iterator(home.file("qel"))->path().filename(), "registry");
}

}  // namespace
}  // namespace qel
