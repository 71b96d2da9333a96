#include "common/helpers/SecretMask.h"

#include "LogCapture.h"
#include "common/Log.h"

#include "vxprotocol/Frame.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace vezedtest {

namespace {

using common::helpers::SecretMask;

struct MaskCase {
    const char *what;
    std::string text;
    std::string expected;
};

class SecretMaskText : public testing::TestWithParam<MaskCase> {};

TEST_P(SecretMaskText, HidesOnlyTheProof)
{
    EXPECT_EQ(SecretMask::masked(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SecretMaskText,
    testing::Values(
        MaskCase{"login", "credentials(username=op;password=0123abcd;);get(a;);",
                 "credentials(username=op;password=********;);get(a;);"},
        MaskCase{"last expression without delimiter", "credentials(password=abc)", "credentials(password=***)"},
        // An escaped delimiter belongs to the value; the escape itself is hidden with it.
        MaskCase{"escaped delimiters", R"(credentials(password=a\;b\)c;username=op;))",
                 R"(credentials(password=*******;username=op;))"},
        MaskCase{"two proofs", "credentials(password=ab;);credentials(password=cd;);",
                 "credentials(password=**;);credentials(password=**;);"},
        MaskCase{"no proof", "get(password;passwor=1;a=password;);", "get(password;passwor=1;a=password;);"},
        MaskCase{"key after a false start", "ppassword=xy;", "ppassword=**;"},
        MaskCase{"salt stays readable", "credentials_resp(salt=5a1f;);", "credentials_resp(salt=5a1f;);"},
        MaskCase{"empty value", "credentials(password=;username=op;)", "credentials(password=;username=op;)"}),
    [](const testing::TestParamInfo<MaskCase> &param) {
        std::string name;
        for (const char c : std::string(param.param.what)) {
            name.push_back(std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
        }
        return name;
    });

std::vector<unsigned char> bytesOf(const std::string &text)
{
    return {text.begin(), text.end()};
}

// Sends of one frame may come in pieces: the proof stays hidden across the cut, and the cut
// does not make anything after the proof secret.
TEST(SecretMask, FollowsAProofAcrossPieces)
{
    const std::string text = "credentials(username=op;pass"
                             "word=01\\;23;);get(a;);";
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        SecretMask mask;
        const auto first = bytesOf(text.substr(0, cut));
        const auto second = bytesOf(text.substr(cut));
        std::vector<bool> hidden = mask.mark(first.data(), first.size());
        const std::vector<bool> rest = mask.mark(second.data(), second.size());
        hidden.insert(hidden.end(), rest.begin(), rest.end());
        std::string shown = text;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            if (hidden[i]) {
                shown[i] = '*';
            }
        }
        EXPECT_EQ(shown, "credentials(username=op;password=******;);get(a;);") << "cut at " << cut;
    }
}

// The check value is computed over the proof, so with the salt it would test password guesses:
// hidden in a frame that carried a proof, shown in any other.
TEST(SecretMask, HidesTheCheckValueOfAFrameWithAProof)
{
    for (const bool withProof : {true, false}) {
        const std::string payload =
            withProof ? "credentials(username=op;password=0123;);" : "credentials(username=op;);";
        const vxprotocol::Frame frame(payload, std::vector<std::uint8_t>(vxprotocol::Frame::MAC_SIZE, 0), false);
        const std::vector<std::uint8_t> &bytes = frame.getFrame();
        SecretMask mask;
        const std::vector<bool> hidden = mask.mark(bytes.data(), bytes.size());
        const std::size_t size = bytes.size();
        EXPECT_EQ(hidden[size - 3], withProof);
        EXPECT_EQ(hidden[size - 2], withProof);
        EXPECT_FALSE(hidden[size - 1]);
        EXPECT_FALSE(hidden[0]);
    }
}

// Hex dumps show hidden bytes as "**" and text dumps as '*'; the rest as before.
TEST(SecretMask, DumpsShowNoProof)
{
    LogCapture log(common::LogLevel::TraceLo);
    const std::string text = "set(password=ab;)";
    common::logBinaryArray(text.data(), text.size(), "hex ", common::LogLevel::TraceLo);
    common::logAsText(text.data(), text.size(), "text ", common::LogLevel::TraceLo);
    ASSERT_EQ(log.records().size(), 2u);
    EXPECT_EQ(log.records()[0].line.substr(log.records()[0].line.find("hex ")),
              "hex 73 65 74 28 70 61 73 73 77 6f 72 64 3d ** ** 3b 29 ");
    EXPECT_NE(log.records()[1].line.find("text set(password=**;)"), std::string::npos);
}

} // namespace

} // namespace vezedtest
