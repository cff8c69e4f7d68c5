/*
 * Checks how PlanAddress sorts a typed address into a kind, the address handed to the engine
 * first, an optional second address to try, and whether it goes over the network. Each table row
 * is fed through one parameterised test that compares all four fields of the returned plan. A
 * separate test shows that very long input and control characters come back unchanged.
 */
#include "player/address.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using player::AddressKind;
using player::PlanAddress;

// One row of the table; name becomes the suffix of the generated test name, so googletest needs it
// unique and made only of letters, digits and underscores.
struct AddressCase {
    const char* name;
    QString input;
    AddressKind kind;
    QString primary;
    QString fallback;
    bool network;
};

// Test names show the case's name rather than its bytes.
void PrintTo(const AddressCase& c, std::ostream* out) {
    *out << c.name;
}

class PlayerAddress : public ::testing::TestWithParam<AddressCase> {};

// All four fields are compared for every row, so a row with an empty fallback also asserts that no
// second attempt is planned.
TEST_P(PlayerAddress, ReachesTheEngineInAPlayableForm) {
    const AddressCase& c = GetParam();
    const player::AddressPlan plan = PlanAddress(c.input);
    EXPECT_EQ(plan.kind, c.kind);
    EXPECT_EQ(plan.primary, c.primary);
    EXPECT_EQ(plan.fallback, c.fallback);
    EXPECT_EQ(plan.network, c.network);
}

// Shared empty value for fields that must stay empty; QString equality treats a null string and an
// empty one alike, so either result passes.
const QString Nothing;

INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerAddress,
    ::testing::Values(
        AddressCase{"Empty", "", AddressKind::None, Nothing, Nothing, false},
        AddressCase{"Blanks", " \t\n ", AddressKind::None, Nothing, Nothing, false},
        AddressCase{"CategoryMark", ">>", AddressKind::Category, Nothing, Nothing, false},
        AddressCase{"CategoryMarkPadded", " >> ", AddressKind::Category, Nothing, Nothing, false},
        AddressCase{"Http", "http://tv.example/live.ts", AddressKind::Http,
                    "http://tv.example/live.ts", Nothing, true},
        AddressCase{"HttpUpperCaseTrimmed", "  HTTP://tv.example/a  ", AddressKind::Http,
                    "HTTP://tv.example/a", Nothing, true},
        AddressCase{"Rtsp", "rtsp://tv.example:554/ch1", AddressKind::Rtsp,
                    "rtsp://tv.example:554/ch1", Nothing, true},
        AddressCase{"MmsFallsBackToTcp", "mms://tv.example/ch?x=1", AddressKind::Mms,
                    "mms://tv.example/ch?x=1", "mmst://tv.example/ch?x=1", true},
        AddressCase{"MmsAnyCase", "MmS://tv.example/ch", AddressKind::Mms, "MmS://tv.example/ch",
                    "mmst://tv.example/ch", true},
        AddressCase{"MmstAsItIs", "mmst://tv.example/ch", AddressKind::Mmst, "mmst://tv.example/ch",
                    Nothing, true},
        AddressCase{"MmshAsItIs", "mmsh://tv.example/ch", AddressKind::OtherNetwork,
                    "mmsh://tv.example/ch", Nothing, true},
        AddressCase{"LocalPath", "/home/tv/a b 'c'.ts", AddressKind::Local, "/home/tv/a b 'c'.ts",
                    Nothing, false},
        AddressCase{"FileUrl", "file:///home/tv/a.ts", AddressKind::Local, "file:///home/tv/a.ts",
                    Nothing, false},
        AddressCase{"LeadingDashIsAName", "--vo=x11", AddressKind::Local, "--vo=x11", Nothing,
                    false},
        AddressCase{"DashAloneIsAFileNotStandardInput", "-", AddressKind::Local, "./-", Nothing,
                    false},
        AddressCase{"SchemeMustStartWithLetter", "1x://a", AddressKind::Local, "1x://a", Nothing,
                    false},
        // Pseudo-protocols of the engine: file descriptors, capture devices, generated files.
        AddressCase{"FileDescriptor", "fd://0", AddressKind::Invalid, Nothing, Nothing, false},
        AddressCase{"CaptureDevice", "av://v4l2:/dev/video0", AddressKind::Invalid, Nothing,
                    Nothing, false},
        AddressCase{"EditList", "edl://%3%/etc", AddressKind::Invalid, Nothing, Nothing, false},
        AddressCase{"Memory", "memory://x", AddressKind::Invalid, Nothing, Nothing, false},
        AddressCase{"Nul", QString::fromUtf16(u"http://a/\u0000b", 11), AddressKind::Invalid,
                    Nothing, Nothing, false}),
    [](const ::testing::TestParamInfo<AddressCase>& param) { return param.param.name; });

// The long input is the prefix plus 1 << 20, that is 1,048,576, letters, and it must come back as
// primary unchanged; the control characters, an escape sequence and the replacement character
// leave an rtsp address both its kind and its text.
TEST(PlayerAddressHostile, HugeAndControlCharactersPassThroughUnchanged) {
    const QString huge = QStringLiteral("http://127.0.0.1/") + QString(1 << 20, u'a');
    EXPECT_EQ(PlanAddress(huge).primary, huge);

    const QString controls = QString::fromUtf16(u"rtsp://h/\u0001\u001b[2J\u007f\ufffd");
    EXPECT_EQ(PlanAddress(controls).kind, AddressKind::Rtsp);
    EXPECT_EQ(PlanAddress(controls).primary, controls);
}

} // namespace
