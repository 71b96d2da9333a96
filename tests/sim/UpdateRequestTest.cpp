/*
 * Tests the string helpers of the update server: resolving a request target below a root, percent
 * decoding, parsing the request line and choosing a content type by extension. Each is a pure
 * function checked case by case against exact expected results.
 */
#include "UpdateRequest.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vezedtest {

using vezudesim::TargetPath;
using Verdict = vezudesim::TargetPath::Verdict;

struct TargetCase {
    std::string target;
    Verdict verdict;
    // Compared through generic_string, so separators are '/'; it is empty for FORBIDDEN and
    // BAD_REQUEST.
    std::string relative; // generic form, only for OK
};

TEST(UpdateRequest, TargetsAreDecodedAndKeptBelowTheRoot)
{
    // Decoding happens before the dot check, so "..", encoded in either case, is forbidden, as are
    // an encoded backslash and NUL. Query and fragment are dropped, repeated slashes and "."
    // collapse, and an encoded slash becomes a separator. A target not starting with '/',
    // including an absolute URL, and a broken escape are bad requests.
    const std::vector<TargetCase> cases = {
        {"/projects/demo.xml", Verdict::OK, "projects/demo.xml"},
        {"/", Verdict::OK, ""},
        {"//projects///./demo.xml", Verdict::OK, "projects/demo.xml"},
        {"/etc/passwd", Verdict::OK, "etc/passwd"}, // absolute paths stay below the root
        {"/lang/de%20DE.qm?v=2#top", Verdict::OK, "lang/de DE.qm"},
        {"/a%2Fb", Verdict::OK, "a/b"},
        {"/%41%62c", Verdict::OK, "Abc"},
        {"/..", Verdict::FORBIDDEN, ""},
        {"/projects/../../secret", Verdict::FORBIDDEN, ""},
        {"/projects/../demo.xml", Verdict::FORBIDDEN, ""}, // harmless, but no ".." is ever followed
        {"/%2e%2e/secret", Verdict::FORBIDDEN, ""},
        {"/%2E%2E%2fsecret", Verdict::FORBIDDEN, ""},
        {"/.%2e/secret", Verdict::FORBIDDEN, ""},
        {"/..%5csecret", Verdict::FORBIDDEN, ""},
        {"/a%00.xml", Verdict::FORBIDDEN, ""},
        {"", Verdict::BAD_REQUEST, ""},
        {"projects/demo.xml", Verdict::BAD_REQUEST, ""},
        {"http://127.0.0.1/demo.xml", Verdict::BAD_REQUEST, ""},
        {"/a%zz", Verdict::BAD_REQUEST, ""},
        {"/a%4", Verdict::BAD_REQUEST, ""},
        {"/a%", Verdict::BAD_REQUEST, ""},
    };
    for (const TargetCase &test : cases) {
        SCOPED_TRACE(test.target);
        const TargetPath resolved = vezudesim::resolveTarget(test.target);
        EXPECT_EQ(resolved.verdict, test.verdict);
        EXPECT_EQ(resolved.relative.generic_string(), test.relative);
    }
}

TEST(UpdateRequest, PercentDecodingTakesEitherCaseAndRefusesBrokenEscapes)
{
    // Hex digits in either case decode, and "%25" yields a literal '%'.
    EXPECT_EQ(vezudesim::percentDecode("a%2fb%2Fc%25"), "a/b/c%");
    // Bytes are decoded one by one, so a three-byte UTF-8 sequence returns as those three bytes.
    EXPECT_EQ(vezudesim::percentDecode("%e2%82%ac"), "\xe2\x82\xac");
    EXPECT_EQ(vezudesim::percentDecode("plain+text"), "plain+text"); // '+' is no space in a path
    // A non-hex digit or an escape cut short yields nullopt.
    EXPECT_EQ(vezudesim::percentDecode("%g0"), std::nullopt);
    EXPECT_EQ(vezudesim::percentDecode("%0"), std::nullopt);
}

struct HeadCase {
    std::string head;
    // nullopt means the head must be refused.
    std::optional<std::string> method;
    std::string target;
};

TEST(UpdateRequest, RequestLineNeedsMethodTargetAndHttp1)
{
    // Any upper-case method is accepted, DELETE included, with HTTP/1.0 or 1.1. Refused are a
    // missing version, a double space, HTTP/2.0, a lower-case method, a space inside the target
    // and an empty request line.
    const std::vector<HeadCase> cases = {
        {"GET /a.xml HTTP/1.1\r\nHost: x\r\n\r\n", "GET", "/a.xml"},
        {"HEAD / HTTP/1.0\r\n\r\n", "HEAD", "/"},
        {"DELETE /x HTTP/1.1\r\n\r\n", "DELETE", "/x"},
        {"GET /a.xml\r\n\r\n", std::nullopt, ""},
        {"GET  /a.xml HTTP/1.1\r\n\r\n", std::nullopt, ""},
        {"GET /a.xml HTTP/2.0\r\n\r\n", std::nullopt, ""},
        {"get /a.xml HTTP/1.1\r\n\r\n", std::nullopt, ""},
        {"GET /a b HTTP/1.1\r\n\r\n", std::nullopt, ""},
        {"\r\n\r\n", std::nullopt, ""},
    };
    for (const HeadCase &test : cases) {
        SCOPED_TRACE(test.head);
        const auto request = vezudesim::parseRequestHead(test.head);
        // ASSERT stops the case before a missing request could be dereferenced.
        ASSERT_EQ(request.has_value(), test.method.has_value());
        if (request) {
            EXPECT_EQ(request->method, *test.method);
            EXPECT_EQ(request->target, test.target);
        }
    }
}

TEST(UpdateRequest, ContentTypeFollowsTheExtension)
{
    EXPECT_EQ(vezudesim::contentTypeFor("projdesc.xml"), "application/xml");
    // Extensions match in either case, and only the part after the last dot counts, so
    // "demo-5.1.2.ZIP" is a zip.
    EXPECT_EQ(vezudesim::contentTypeFor("p/demo-5.1.2.ZIP"), "application/zip");
    EXPECT_EQ(vezudesim::contentTypeFor("lang/vezed_de.qm"), "application/x-qt-qm");
    EXPECT_EQ(vezudesim::contentTypeFor("a.json"), "application/json");
    // No extension or an unknown one falls back to application/octet-stream.
    EXPECT_EQ(vezudesim::contentTypeFor("README"), "application/octet-stream");
    EXPECT_EQ(vezudesim::contentTypeFor("data.bin"), "application/octet-stream");
}

} // namespace vezedtest
