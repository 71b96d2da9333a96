// The shapes a ".minisig" file's lines can take, each applied to a signature the minisign tool
// made and judged both by the tool ("minisign -V") and by the panel's check: the panel takes
// exactly what the tool takes. Every row's expectation is what minisign 0.11 was seen to do.
#include "common/utils/Minisign.h"

#include "MinisignTool.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace vezedtest {

namespace {

using common::utils::checkMinisignFile;
using common::utils::parseMinisignKey;
using common::utils::SignatureCheck;
using common::utils::SignatureVerdict;

// The file the tool signs. It is also the expected name given to checkMinisignFile, matching the
// "file:" field of the tool's default trusted comment.
const std::string SIGNED_NAME = "package.zip";
const std::string UNTRUSTED_PREFIX = "untrusted comment: ";
// Cutting this prefix off the tool's third line gives the trusted comment that the panel's check
// must report.
const std::string TRUSTED_PREFIX = "trusted comment: ";

// The four lines of the tool's signature, without their line ends.
struct Lines {
    // make() fills these by cutting at '\n' only, in the order the tool writes the lines.
    std::string untrusted;
    std::string signature;
    std::string trusted;
    std::string global;
};

// lineEnd follows the last line too. Rows that need it missing cut it off afterwards.
std::string joined(const Lines &l, const std::string &lineEnd = "\n")
{
    return l.untrusted + lineEnd + l.signature + lineEnd + l.trusted + lineEnd + l.global + lineEnd;
}

// An untrusted comment line of exactly `size` bytes, line end not counted.
std::string untrustedLineOf(std::size_t size)
{
    // `size` must be at least the prefix's 19 bytes. untrustedLineOf(1022) is the prefix plus 1003
    // 'u' characters.
    return UNTRUSTED_PREFIX + std::string(size - UNTRUSTED_PREFIX.size(), 'u');
}

// `shape` builds a whole signature file from the tool's lines. `accepted` is the verdict that both
// the tool and the panel must give.
struct ShapeCase {
    const char *name;
    std::function<std::string(const Lines &)> shape;
    bool accepted;
};

// std::function has no printer, so only the name is shown.
void PrintTo(const ShapeCase &c, std::ostream *out)
{
    *out << c.name;
}

// One key pair, one signed file and the tool's signature split into lines, shared by every row of
// the suite.
class Material {
public:
    // m_tool keeps a reference to m_dir. m_dir is declared first, so it is built before m_tool and
    // destroyed after it.
    Material() : m_tool(m_dir) {}

    // The steps run in order and each runs only if the one before succeeded. The first failure is
    // returned with the tool's output.
    testing::AssertionResult make()
    {
        // The file must exist before sign runs.
        writeFile(m_dir.file(SIGNED_NAME), "the signed package's bytes\n");
        testing::AssertionResult result = MinisignTool::installed();
        if (result) {
            result = m_tool.generateKeys("signer");
        }
        if (result) {
            result = m_tool.sign("signer", SIGNED_NAME, "tool.minisig", false);
        }
        if (!result) {
            return result;
        }
        const std::string text = readFile(m_dir.file("tool.minisig"));
        std::size_t start = 0;
        std::string *fields[] = {&m_lines.untrusted, &m_lines.signature, &m_lines.trusted, &m_lines.global};
        // Each pass takes the text up to the next '\n' and moves `start` past it. Fewer than four
        // line ends fails instead of leaving a field empty.
        for (std::string *field : fields) {
            const std::size_t end = text.find('\n', start);
            if (end == std::string::npos) {
                return testing::AssertionFailure() << "the tool wrote no four lines:\n" << text;
            }
            *field = text.substr(start, end - start);
            start = end + 1;
        }
        return testing::AssertionSuccess();
    }

    const Lines &lines() const { return m_lines; }
    const TempDir &dir() const { return m_dir; }
    const MinisignTool &tool() const { return m_tool; }
    std::string publicKeyText() const { return readFile(m_dir.file("signer.pub")); }

private:
    TempDir m_dir;
    MinisignTool m_tool;
    Lines m_lines;
};

class MinisignLineShapes : public testing::TestWithParam<ShapeCase> {
protected:
    // Runs once before the rows, so keys are generated and the file is signed once. A failure is
    // kept in s_made rather than asserted here, so each row reports it.
    static void SetUpTestSuite()
    {
        s_material = std::make_unique<Material>();
        s_made = s_material->make();
    }

    static void TearDownTestSuite() { s_material.reset(); }

    static std::unique_ptr<Material> s_material;
    static testing::AssertionResult s_made;
};

std::unique_ptr<Material> MinisignLineShapes::s_material;
testing::AssertionResult MinisignLineShapes::s_made = testing::AssertionSuccess();

TEST_P(MinisignLineShapes, TakenExactlyAsTheToolTakesThem)
{
    // When make failed, for example because the tool is missing, every row fails with that
    // message.
    ASSERT_TRUE(s_made);
    const ShapeCase &c = GetParam();
    const Lines &original = s_material->lines();
    const std::string text = c.shape(original);
    // Each row writes its own file named after the case, so rows never overwrite each other's
    // text.
    const std::string signatureName = std::string(c.name) + ".minisig";
    writeFile(s_material->dir().file(signatureName), text);

    // The tool's verdict is held against the row first. A change in the tool shows as this message
    // rather than as a panel mismatch.
    EXPECT_EQ(s_material->tool().verifies("signer", SIGNED_NAME, signatureName), c.accepted)
        << "the tool's verdict differs from the one this row expects";

    // The panel checks the same text, held in memory, against the same public key and file name.
    const SignatureCheck check = checkMinisignFile(s_material->dir().file(SIGNED_NAME), text,
                                                   parseMinisignKey(s_material->publicKeyText()), SIGNED_NAME);
    if (c.accepted) {
        EXPECT_EQ(check.verdict, SignatureVerdict::GOOD) << check.reason;
        // What the tool shows as the trusted comment, and nothing that came after it.
        EXPECT_EQ(check.trustedComment, original.trusted.substr(TRUSTED_PREFIX.size()));
    } else {
        EXPECT_EQ(check.verdict, SignatureVerdict::INVALID);
        // A rejection must carry a reason.
        EXPECT_FALSE(check.reason.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, MinisignLineShapes,
    testing::Values(
        ShapeCase{"as_written", [](const Lines &l) { return joined(l); }, true},
        ShapeCase{"without_last_line_end",
                  [](const Lines &l) {
                      const std::string text = joined(l);
                      // Only the final "\n" is dropped.
                      return text.substr(0, text.size() - 1);
                  },
                  true},
        ShapeCase{"crlf", [](const Lines &l) { return joined(l, "\r\n"); }, true},
        ShapeCase{"crlf_without_last_line_end",
                  [](const Lines &l) {
                      const std::string text = joined(l, "\r\n");
                      // Both bytes of the final "\r\n" are dropped.
                      return text.substr(0, text.size() - 2);
                  },
                  true},
        ShapeCase{"mixed_line_ends",
                  [](const Lines &l) {
                      return l.untrusted + "\r\n" + l.signature + "\n" + l.trusted + "\r\n" + l.global + "\n";
                  },
                  true},
        // Whatever follows the fourth line, the tool never reads.
        ShapeCase{"empty_line_after", [](const Lines &l) { return joined(l) + "\n"; }, true},
        ShapeCase{"text_line_after", [](const Lines &l) { return joined(l) + "more\n"; }, true},
        ShapeCase{"text_after_without_line_end", [](const Lines &l) { return joined(l) + "more"; }, true},
        ShapeCase{"several_lines_after", [](const Lines &l) { return joined(l) + "a\nb\n\nc\n"; }, true},
        ShapeCase{"crlf_lines_after", [](const Lines &l) { return joined(l, "\r\n") + "x\r\ny\r\n"; }, true},
        ShapeCase{"control_bytes_after", [](const Lines &l) { return joined(l) + std::string("a\0b\rc\n", 6); }, true},
        ShapeCase{"second_signature_after", [](const Lines &l) { return joined(l) + joined(l); }, true},
        ShapeCase{"20_KiB_after", [](const Lines &l) { return joined(l) + std::string(20 * 1024, 'x'); }, true},
        // A line counts up to its first carriage return; the fourth also up to a zero byte.
        ShapeCase{"carriage_returns_before_line_ends",
                  [](const Lines &l) {
                      // Cut at its first '\r', each line reads as the tool wrote it. The fourth
                      // line ends in "\r\r" with no '\n'.
                      return l.untrusted + "\r\r\n" + l.signature + "\n" + l.trusted + "\r\r\n" + l.global + "\r\r";
                  },
                  true},
        ShapeCase{"carriage_return_then_text_in_untrusted_comment",
                  [](const Lines &l) {
                      return joined({l.untrusted + "\rx", l.signature, l.trusted, l.global});
                  },
                  true},
        ShapeCase{"carriage_return_then_text_after_trusted_comment",
                  [](const Lines &l) {
                      return joined({l.untrusted, l.signature, l.trusted + "\rx", l.global});
                  },
                  true},
        ShapeCase{"carriage_return_then_text_after_global_signature",
                  [](const Lines &l) {
                      // The fourth line stops at '\r', so "junk" is never part of the global
                      // signature.
                      return joined({l.untrusted, l.signature, l.trusted, l.global + "\rjunk"});
                  },
                  true},
        ShapeCase{"zero_byte_then_text_after_global_signature",
                  [](const Lines &l) {
                      // The fourth line also stops at a zero byte.
                      return joined({l.untrusted, l.signature, l.trusted, l.global + std::string("\0junk", 5)});
                  },
                  true},
        ShapeCase{"two_carriage_returns_after_signature",
                  [](const Lines &l) {
                      // Refused, though the same "\r\r\n" after the untrusted and trusted lines is
                      // accepted in carriage_returns_before_line_ends.
                      return l.untrusted + "\n" + l.signature + "\r\r\n" + l.trusted + "\n" + l.global + "\n";
                  },
                  false},
        // The untrusted comment line may take 1023 bytes with its line end.
        ShapeCase{"untrusted_line_at_bound",
                  [](const Lines &l) {
                      // 1022 bytes plus "\n" makes 1023, the bound. The next row's 1023 + 1 is one
                      // over.
                      return joined({untrustedLineOf(1022), l.signature, l.trusted, l.global});
                  },
                  true},
        ShapeCase{"untrusted_line_beyond_bound",
                  [](const Lines &l) {
                      return joined({untrustedLineOf(1023), l.signature, l.trusted, l.global});
                  },
                  false},
        ShapeCase{"untrusted_line_at_bound_crlf",
                  [](const Lines &l) {
                      // 1021 + 2 = 1023 with "\r\n". The next row's 1022 + 2 is one over.
                      return joined({untrustedLineOf(1021), l.signature, l.trusted, l.global}, "\r\n");
                  },
                  true},
        ShapeCase{"untrusted_line_beyond_bound_crlf",
                  [](const Lines &l) {
                      return joined({untrustedLineOf(1022), l.signature, l.trusted, l.global}, "\r\n");
                  },
                  false},
        ShapeCase{"untrusted_line_beyond_bound_after_carriage_return",
                  [](const Lines &l) {
                      // The bytes after the '\r' still count toward the 1023-byte bound, although
                      // the text after a '\r' is otherwise ignored.
                      return joined({l.untrusted + "\r" + std::string(2000, 'j'), l.signature, l.trusted, l.global});
                  },
                  false},
        ShapeCase{"zero_byte_in_untrusted_comment",
                  [](const Lines &l) {
                      // A zero byte is refused here, while one after the global signature is
                      // accepted.
                      return joined({l.untrusted + std::string("\0x", 2), l.signature, l.trusted, l.global});
                  },
                  false},
        ShapeCase{"zero_byte_after_trusted_comment",
                  [](const Lines &l) {
                      return joined({l.untrusted, l.signature, l.trusted + std::string("\0x", 2), l.global});
                  },
                  false},
        ShapeCase{"carriage_return_only_line_ends", [](const Lines &l) { return joined(l, "\r"); }, false},
        ShapeCase{"three_lines",
                  [](const Lines &l) { return l.untrusted + "\n" + l.signature + "\n" + l.trusted + "\n"; }, false},
        ShapeCase{"empty_fourth_line",
                  [](const Lines &l) {
                      // The fourth line must hold the global signature, not nothing.
                      return joined({l.untrusted, l.signature, l.trusted, ""});
                  },
                  false},
        ShapeCase{"blank_line_inside",
                  [](const Lines &l) {
                      // A blank line shifts every later line one place, so no line is read where
                      // it is expected.
                      return l.untrusted + "\n\n" + l.signature + "\n" + l.trusted + "\n" + l.global + "\n";
                  },
                  false},
        ShapeCase{"blank_line_before", [](const Lines &l) { return "\n" + joined(l); }, false},
        ShapeCase{"space_after_signature",
                  [](const Lines &l) {
                      return joined({l.untrusted, l.signature + " ", l.trusted, l.global});
                  },
                  false},
        ShapeCase{"space_after_trusted_comment",
                  [](const Lines &l) {
                      // The space becomes part of the trusted comment, which the global signature
                      // covers.
                      return joined({l.untrusted, l.signature, l.trusted + " ", l.global});
                  },
                  false},
        ShapeCase{"space_after_global_signature",
                  [](const Lines &l) {
                      return joined({l.untrusted, l.signature, l.trusted, l.global + " "});
                  },
                  false},
        ShapeCase{"text_after_global_signature",
                  [](const Lines &l) {
                      // Unlike text after a '\r' or a zero byte, an 'x' joined straight to the
                      // signature is part of the line.
                      return joined({l.untrusted, l.signature, l.trusted, l.global + "x"});
                  },
                  false}),
    [](const testing::TestParamInfo<ShapeCase> &row) { return std::string(row.param.name); });

} // namespace

} // namespace vezedtest
