/*
 * Pins the text of thrown exceptions and the class hierarchy that handlers catch by. Two helpers
 * throw through the common and vxbase macros and record the throw line in a shared global, which
 * the tests then use to build the exact expected message. The located form reads
 * [file:line:signature]: text, and the line-first form reads [line]: file signature text. Static
 * assertions fix the base classes at compile time, and two throws show which handler catches each
 * family.
 */
#include "common/Exceptions.h"
#include "vxbase/Exceptions.h"
#include "vxprotocol/Exceptions.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

namespace vezedtest {

namespace {

unsigned g_throwLine = 0;

void throwLocated(int value)
{
    // The macro sits on the next line, so the two lines must stay adjacent or the recorded line
    // and the message disagree.
    g_throwLine = __LINE__ + 1;
    COMMON_THROW(common::BadParameterException, "bad value: ", value);
}

void throwLineFirst(const std::string &name)
{
    g_throwLine = __LINE__ + 1;
    VXBASE_THROW(vxbase::ArgumentException, "unknown variable: ", name);
}

} // namespace

TEST(ExceptionMessage, LocatedFormNamesFileLineAndFullSignature)
{
    try {
        throwLocated(42);
        FAIL() << "nothing thrown";
    } catch (const common::BadParameterException &e) {
        // The signature is the compiler's full spelling of the enclosing function, anonymous
        // namespace included, so renaming or moving the helper changes it.
        const std::string expected = std::string("[") + __FILE__ + ":" + std::to_string(g_throwLine) +
                                     ":void vezedtest::{anonymous}::throwLocated(int)]: bad value: 42";
        EXPECT_EQ(e.what(), expected);
    }
}

TEST(ExceptionMessage, ValueTypeFormPutsTheLineFirst)
{
    try {
        throwLineFirst("a.b");
        FAIL() << "nothing thrown";
    } catch (const vxbase::ArgumentException &e) {
        const std::string expected = "[" + std::to_string(g_throwLine) + "]: " + __FILE__ +
                                     " void vezedtest::{anonymous}::throwLineFirst(const std::string&)" +
                                     " unknown variable: a.b";
        EXPECT_EQ(e.what(), expected);
    }
}

TEST(ExceptionMessage, SingleTextPartIsTakenAsIs)
{
    EXPECT_EQ(common::concatText("plain"), "plain");
    // Each part is streamed in order, so 1, '-' and 2.5 appear as 1-2.5.
    EXPECT_EQ(common::concatText(std::string("a"), 1, '-', 2.5), "a1-2.5");
    // An empty text still leaves the trailing "]: " separator.
    EXPECT_EQ(common::makeLocatedMessage("f.cpp", 7, "void f()", ""), "[f.cpp:7:void f()]: ");
    EXPECT_EQ(common::makeLineFirstMessage("f.cpp", 7, "void f()", "x"), "[7]: f.cpp void f() x");
}

// Handlers rely on these relations: start-up catches std::exception because the value-type
// family is deliberately not a common::Exception.
TEST(ExceptionFamily, HandlersCatchByTheDocumentedBases)
{
    static_assert(std::is_base_of_v<std::runtime_error, common::Exception>);
    static_assert(std::is_base_of_v<common::CommunicationException, common::ConnectionException>);
    static_assert(std::is_base_of_v<common::CommunicationException, common::SendException>);
    static_assert(std::is_base_of_v<common::CommunicationException, common::ReceiveException>);
    static_assert(std::is_base_of_v<common::Exception, common::utils::ZipUnpackerException>);
    static_assert(std::is_base_of_v<common::Exception, common::network::SocketInfoException>);
    static_assert(std::is_base_of_v<common::Exception, vxprotocol::Exception>);
    static_assert(std::is_base_of_v<vxprotocol::Exception, vxprotocol::v2::FrameException>);
    static_assert(std::is_base_of_v<vxprotocol::Exception, vxprotocol::utils::CrException>);
    static_assert(std::is_base_of_v<vxprotocol::Exception, vxprotocol::parsers::DescribeParserException>);
    static_assert(std::is_base_of_v<std::runtime_error, vxbase::Exception>);
    static_assert(!std::is_base_of_v<common::Exception, vxbase::Exception>);

    bool caughtAsCommon = false;
    try {
        // A vxbase exception skips the common::Exception handler and lands in the std::exception
        // one.
        VXBASE_THROW(vxbase::BadTypeException, "x");
    } catch (const common::Exception &) {
        caughtAsCommon = true;
    } catch (const std::exception &e) {
        EXPECT_NE(std::string(e.what()).find("]: "), std::string::npos);
    }
    EXPECT_FALSE(caughtAsCommon);

    try {
        // COMMON_THROW works with vxprotocol types because they derive from common::Exception, and
        // the message still ends with the given text.
        COMMON_THROW(vxprotocol::VxFrameCorruptedException, "crc");
    } catch (const common::Exception &e) {
        EXPECT_NE(std::string(e.what()).find("]: crc"), std::string::npos);
    }
}

} // namespace vezedtest
