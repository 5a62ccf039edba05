/*
 * Checks how the program's arguments become options and how its folder is found. The first
 * argument alone selects the mode, the second is the identification and the third the serial
 * number, and each text is cut and cleaned before it is stored. The last test goes the whole way
 * from argv through ProgramArguments and ParseCommandLine to the description text.
 */
#include "core/command_line.h"

#include <gtest/gtest.h>

namespace {

// One row of the table: the arguments without the program's name, then the expected fields. image2
// is true as soon as there is any argument, even an empty or unknown one.
struct Case {
    const char* name;
    QStringList args;
    int reset, read, reader, view;
    QString id;
    QString serial;
    bool image2;
};

TEST(ParseCommandLine, Table)
{
    const Case cases[] = {
        {"none", {}, 0, 0, 0, 0, "", "", false},
        {"reset", {"/n:", "TS KAROLINA 1", "1234"}, 1, 0, 0, 0, "TS KAROLINA 1", "1234", true},
        {"read", {"/s:", "ID", "55"}, 0, 1, 0, 0, "ID", "55", true},
        {"reader ignores the rest", {"/c:", "ID", "55"}, 0, 0, 1, 0, "", "", true},
        {"view", {"/v:", "ID"}, 0, 0, 0, 1, "ID", "", true},
        {"upper case is no option", {"/N:", "ID", "55"}, 0, 0, 0, 0, "", "", true},
        {"other argument", {"data.db1"}, 0, 0, 0, 0, "", "", true},
        {"option without colon", {"/s", "ID"}, 0, 0, 0, 0, "", "", true},
        {"empty first argument", {""}, 0, 0, 0, 0, "", "", true},
        {"only digits kept", {"/s:", "ID", "A1B2C3"}, 0, 1, 0, 0, "ID", "123", true},
        {"no digits", {"/s:", "ID", "ABC"}, 0, 1, 0, 0, "ID", "", true},
        {"cut to ten before the digits", {"/s:", "ID", "ABCDEFGH12345"}, 0, 1, 0, 0, "ID", "12", true},
        {"identification cut to 20", {"/v:", "123456789012345678901234"}, 0, 0, 0, 1, "12345678901234567890", "", true},
        {"missing identification", {"/n:"}, 1, 0, 0, 0, "", "", true},
        {"Czech letters stay", {"/v:", QString::fromUtf8("Rozvodna Žižkov č.2")}, 0, 0, 0, 1,
         QString::fromUtf8("Rozvodna Žižkov č.2"), "", true},
        {"outside the code page", {"/v:", QString::fromUtf8("ТП-1")}, 0, 0, 0, 1, "?" "?-1", "", true},
        {"one mark per character", {"/v:", QString::fromUtf8("A😀B")}, 0, 0, 0, 1, "A?B", "", true},
        {"wide digits are no digits", {"/s:", "X", QString::fromUtf8("１２3")}, 0, 1, 0, 0, "X", "3", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandLineOptions o = ParseCommandLine(c.args);
        EXPECT_EQ(o.OptionResetFlag, c.reset);
        EXPECT_EQ(o.OptionReadFlag, c.read);
        EXPECT_EQ(o.OptionReaderFlag, c.reader);
        EXPECT_EQ(o.OptionViewFlag, c.view);
        EXPECT_EQ(o.CommandLineIdentification, c.id);
        EXPECT_EQ(o.CommandLineSerial, c.serial);
        EXPECT_EQ(o.image2Visible, c.image2);
    }
}

TEST(ParseCommandLine, HugeArgumentsAreCut)
{
    // About a million digits: the identification keeps 20 of them and the serial number 10.
    const QString huge(1 << 20, QLatin1Char('7'));
    const CommandLineOptions o = ParseCommandLine({"/s:", huge, huge});
    EXPECT_EQ(o.CommandLineIdentification.size(), 20);
    EXPECT_EQ(o.CommandLineSerial, "7777777777");
}

TEST(ProgramFolder, FromThePathOrTheOverride)
{
    EXPECT_EQ(ProgramFolderFromPath("/opt/oxa/OXAWIN1"), "/opt/oxa/");
    // A program directly in the root gives an empty folder, the same as a bare name without a
    // path.
    EXPECT_EQ(ProgramFolderFromPath("/OXAWIN1"), "");
    EXPECT_EQ(ProgramFolderFromPath("OXAWIN1"), "");
    EXPECT_EQ(ResolveProgramFolder("/opt/oxa/OXAWIN1", ""), "/opt/oxa/");
    EXPECT_EQ(ResolveProgramFolder("/opt/oxa/OXAWIN1", "/home/u/oxa"), "/home/u/oxa/");
    EXPECT_EQ(ResolveProgramFolder("/opt/oxa/OXAWIN1", "/home/u/oxa/"), "/home/u/oxa/");
    // A relative override is made absolute. Its beginning depends on where the test runs, so only
    // the two ends are compared.
    EXPECT_TRUE(ResolveProgramFolder("/opt/oxa/OXAWIN1", "rel").endsWith("/rel/"));
    EXPECT_TRUE(ResolveProgramFolder("/opt/oxa/OXAWIN1", "rel").startsWith('/'));
}

} // namespace

namespace {

TEST(ProgramArguments, EveryArgumentAfterTheNameIsKept)
{
    // Qt takes -reverse for itself when an application object parses argv, so it stands here for
    // an argument that must still arrive. The Czech literal is split because the d after \xbd
    // would otherwise be read as another hex digit.
    char name[] = "OXAWIN1", s[] = "/s:", reverse[] = "-reverse", serial[] = "1234", czech[] = "\xc5\xbd" "d\xc3\xa1r";
    char* argv[] = {name, s, reverse, serial, czech, nullptr};
    EXPECT_EQ(ProgramArguments(5, argv), (QStringList{"/s:", "-reverse", "1234", QString::fromUtf8("Žďár").left(1) + "dár"}));
    // A count of 4 leaves out the Czech argument, so the serial number is the last one seen.
    const CommandLineOptions o = ParseCommandLine(ProgramArguments(4, argv));
    EXPECT_EQ(o.CommandLineIdentification, "-reverse");
    EXPECT_EQ(o.CommandLineSerial, "1234");
    EXPECT_EQ(DescribeCommandLine(o), "/s:, identification \"-reverse\", serial number \"1234\"");
    EXPECT_EQ(DescribeCommandLine(ParseCommandLine({})), "none");
}

} // namespace
