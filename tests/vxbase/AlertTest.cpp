/*
 * Checks Alert's text form, a JSON object with the keys nm, rcp, txt, uuid and prio. Writing gives
 * compact JSON in a fixed key order with every value as a string. Reading accepts any key order,
 * extra keys and a numeric prio. Bad input is checked for which exception it throws and the exact
 * message. Further tests cover stream input and output, equality on all five fields, and writing a
 * method that has no name.
 */
#include "vxbase/types/Alert.h"
#include "vxbase/Exceptions.h"

#include "ExpectThrow.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace vezedtest {

using vxbase::types::Alert;
using vxbase::types::NotificationMethod;

// A default Alert has an empty text in every field and a prio of 4294967295, the largest 32-bit
// unsigned value, which is written as a string like the other fields.
const std::string DEFAULT_TEXT = R"({"nm":"NM_UNKNOWN","rcp":"","txt":"","uuid":"","prio":"4294967295"})";

TEST(Alert, DefaultValuesWriteAndParseBack)
{
    const Alert alert;
    EXPECT_EQ(alert.getMethod(), vxbase::types::NM_UNKNOWN);
    EXPECT_EQ(alert.getRecipient(), "");
    EXPECT_EQ(alert.getText(), "");
    EXPECT_EQ(alert.getUuid(), "");
    EXPECT_EQ(alert.getPriority(), 4294967295u);
    EXPECT_EQ(alert.toString(), DEFAULT_TEXT);
    EXPECT_EQ(Alert(alert.toString()), alert);
}

// One case for the writer: an alert and the exact text it must give.
struct WriteRow {
    Alert alert;
    std::string text;
};

TEST(Alert, WritesCompactJsonWithStringValuesInKeyOrder)
{
    const std::vector<WriteRow> rows = {
        {Alert(vxbase::types::NM_SMS, "op", "Pump 2 stopped", "a1", 2),
         R"({"nm":"NM_SMS","rcp":"op","txt":"Pump 2 stopped","uuid":"a1","prio":"2"})"},
        {Alert(vxbase::types::NM_EMAIL, "x@y.z", "", "u", 0),
         R"({"nm":"NM_EMAIL","rcp":"x@y.z","txt":"","uuid":"u","prio":"0"})"},
        // The writer's escaping: quote, backslash, slash and control characters; bytes
        // above 0x7F pass unchanged.
        {Alert(vxbase::types::NM_SMS, "a\"b\\c/d", "l1\nl2\r\t\b\f", std::string("\x01\x1f\x7f", 3), 1),
         "{\"nm\":\"NM_SMS\",\"rcp\":\"a\\\"b\\\\c\\/"
         "d\",\"txt\":\"l1\\nl2\\r\\t\\b\\f\",\"uuid\":\"\\u0001\\u001F\x7f\","
         "\"prio\":\"1\"}"},
        {Alert(vxbase::types::NM_SMS,
               "Pumpe \xC3\xBC"
               "ber",
               "\xE2\x82\xAC", "", 3),
         "{\"nm\":\"NM_SMS\",\"rcp\":\"Pumpe \xC3\xBC"
         "ber\",\"txt\":\"\xE2\x82\xAC\",\"uuid\":\"\",\"prio\":\"3\"}"},
        {Alert(vxbase::types::NM_SMS, "", "ends with newline\n", "", 3),
         R"({"nm":"NM_SMS","rcp":"","txt":"ends with newline\n","uuid":"","prio":"3"})"},
    };
    // Each row is checked three ways: toString gives the text, parsing that text gives back an
    // equal alert, and operator<< writes the same text as toString.
    for (const WriteRow &row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(row.alert.toString(), row.text);
        EXPECT_EQ(Alert(row.text), row.alert);
        std::ostringstream out;
        out << row.alert;
        EXPECT_EQ(out.str(), row.text);
    }
}

struct ParseRow {
    const char *label;
    std::string text;
    Alert expected;
};

TEST(Alert, ParsesTheTextForm)
{
    // The cases show what the reader accepts. prio may be a number or a string, and a string prio
    // may have blanks and a plus sign. The first of two duplicate keys wins. A non-string value is
    // read as its JSON text, so 17, true and null become those words.
    const std::vector<ParseRow> rows = {
        {"prio as a number", R"({"nm":"NM_SMS","rcp":"op","txt":"t","uuid":"a1","prio":2})",
         Alert(vxbase::types::NM_SMS, "op", "t", "a1", 2)},
        {"prio as a string", R"({"nm":"NM_SMS","rcp":"op","txt":"t","uuid":"a1","prio":"2"})",
         Alert(vxbase::types::NM_SMS, "op", "t", "a1", 2)},
        {"any key order, extra keys ignored, white space",
         " {\"x\":[1,{\"y\":null}], \"prio\" : \"7\" "
         ",\"uuid\":\"u\",\"txt\":\"t\",\"rcp\":\"r\",\"nm\":\"NM_EMAIL\"}\r\n",
         Alert(vxbase::types::NM_EMAIL, "r", "t", "u", 7)},
        {"escapes decoded", R"({"nm":"NM_SMS","rcp":"\u00fc\/","txt":"\"\\","uuid":"\ud83d\ude00","prio":"1"})",
         Alert(vxbase::types::NM_SMS, "\xC3\xBC/", "\"\\", "\xF0\x9F\x98\x80", 1)},
        {"prio with blanks and a sign", R"({"nm":"NM_SMS","rcp":"","txt":"","uuid":"","prio":" +4 "})",
         Alert(vxbase::types::NM_SMS, "", "", "", 4)},
        {"prio maximum", R"({"nm":"NM_SMS","rcp":"","txt":"","uuid":"","prio":4294967295})",
         Alert(vxbase::types::NM_SMS, "", "", "", 4294967295u)},
        {"first of duplicate keys", R"({"nm":"NM_SMS","nm":"NM_EMAIL","rcp":"","txt":"","uuid":"","prio":1})",
         Alert(vxbase::types::NM_SMS, "", "", "", 1)},
        {"non-string value reads as its text", R"({"nm":"NM_SMS","rcp":17,"txt":true,"uuid":null,"prio":1})",
         Alert(vxbase::types::NM_SMS, "17", "true", "null", 1)},
    };
    for (const ParseRow &row : rows) {
        SCOPED_TRACE(row.label);
        const Alert alert(row.text);
        EXPECT_EQ(alert, row.expected);
        // Writing the parsed alert and reading it again must give the same alert. This covers the
        // case where the writer turns a numeric prio into a string.
        EXPECT_EQ(Alert(alert.toString()), alert);
    }
}

// marshalling picks the exception the row expects: TypeMarshallingException with ALERT_UNIT when
// true, ArgumentException with LEXICAL_UNIT when false.
struct FailRow {
    const char *label;
    std::string text;
    std::string error;
    bool marshalling = true; // else ArgumentException
};

TEST(Alert, ParseFailures)
{
    const std::string noUuid = R"({"nm":"NM_SMS","rcp":"op","txt":"t","prio":"2"})";
    const std::string fax = R"({"nm":"NM_FAX","rcp":"op","txt":"t","uuid":"a1","prio":"2"})";
    const std::string badPrio = R"({"nm":"NM_SMS","rcp":"op","txt":"t","uuid":"a1","prio":"high"})";
    const std::string bigPrio = R"({"nm":"NM_SMS","rcp":"op","txt":"t","uuid":"a1","prio":4294967296})";
    const std::string fracPrio = R"({"nm":"NM_SMS","rcp":"op","txt":"t","uuid":"a1","prio":2.5})";
    const std::string unterminated = R"({"nm":"NM_SMS")";
    // A missing key is reported with the whole input text appended. Input that is not an object,
    // such as an array or a bare string, is reported as missing nm rather than as a parse error.
    // An empty object names nm, so nm is looked up before the other keys.
    const std::vector<FailRow> rows = {
        {"missing uuid", noUuid, "unable to find mandatory item: uuid in string describing Alert variable: " + noUuid},
        {"empty object", "{}", "unable to find mandatory item: nm in string describing Alert variable: {}"},
        {"missing prio", R"({"nm":"NM_SMS","rcp":"","txt":"","uuid":""})",
         R"(unable to find mandatory item: prio in string describing Alert variable: {"nm":"NM_SMS","rcp":"","txt":"","uuid":""})"},
        {"keys are case-sensitive", R"({"NM":"NM_SMS"})",
         R"(unable to find mandatory item: nm in string describing Alert variable: {"NM":"NM_SMS"})"},
        {"array", "[1,2]", "unable to find mandatory item: nm in string describing Alert variable: [1,2]"},
        {"bare string", "\"x\"", "unable to find mandatory item: nm in string describing Alert variable: \"x\""},
        {"unknown method", fax, "Unknown string: NM_FAX", false},
        {"lower-case method", R"({"nm":"nm_sms"})", "Unknown string: nm_sms", false},
    };
    for (const FailRow &row : rows) {
        SCOPED_TRACE(row.label);
        if (row.marshalling) {
            EXPECT_TRUE(
                throwsExactly<vxbase::TypeMarshallingException>([&] { Alert a(row.text); }, ALERT_UNIT, row.error));
        } else {
            EXPECT_TRUE(throwsExactly<vxbase::ArgumentException>([&] { Alert a(row.text); }, LEXICAL_UNIT, row.error));
        }
    }

    // Other standard exceptions are wrapped; their own text follows.
    const std::vector<std::string> wrapped = {badPrio,
                                              bigPrio,
                                              fracPrio,
                                              unterminated,
                                              "",
                                              "not json",
                                              "{} {}",
                                              R"({"nm":"NM_SMS","rcp":"","txt":"","uuid":"","prio":"-"})",
                                              std::string("{\"a\":\"\x01\"}"),
                                              std::string(300, '[')};
    for (const std::string &text : wrapped) {
        SCOPED_TRACE(text);
        try {
            Alert a(text);
            ADD_FAILURE() << "no exception";
        } catch (const vxbase::TypeMarshallingException &e) {
            const std::string what = e.what();
            // The message must contain this head, with the full input text, and something must
            // follow it, which is the text of the wrapped exception.
            const std::string head = "Can not create Alert variable from string: " + text + ". Caught exception: ";
            const std::size_t at = what.find(head);
            ASSERT_NE(at, std::string::npos) << what;
            EXPECT_GT(what.size(), at + head.size()) << "the caught text follows";
            // The message from the head onward must also fit the form the helper expects for
            // ALERT_UNIT.
            EXPECT_TRUE(hasVxbaseForm(what, ALERT_UNIT, what.substr(at)));
        }
    }
}

TEST(Alert, StreamInputReadsOneWord)
{
    // operator>> skips the leading blanks and reads one blank-delimited word, so " rest" stays in
    // the stream.
    std::istringstream in(R"(  {"nm":"NM_SMS","rcp":"op","txt":"x","uuid":"a1","prio":"2"} rest)");
    Alert alert;
    in >> alert;
    EXPECT_EQ(alert, Alert(vxbase::types::NM_SMS, "op", "x", "a1", 2));

    // A blank inside the text: only the part up to the blank is read, and it fails.
    std::istringstream blank(R"({"nm":"NM_SMS","rcp":"op","txt":"Pump 2 stopped","uuid":"a1","prio":"2"})");
    Alert other;
    EXPECT_THROW(blank >> other, vxbase::TypeMarshallingException);
    EXPECT_EQ(other, Alert());

    // With only a blank there is no word to read: the stream fails and nothing is thrown.
    std::istringstream empty(" ");
    empty >> other;
    EXPECT_TRUE(empty.fail());
}

TEST(Alert, EqualityLooksAtEveryField)
{
    // Each comparison below changes one field only, so each field on its own must affect equality.
    const Alert base(vxbase::types::NM_SMS, "r", "t", "u", 2);
    EXPECT_EQ(base, Alert(vxbase::types::NM_SMS, "r", "t", "u", 2));
    EXPECT_NE(base, Alert(vxbase::types::NM_SMS, "r", "t", "u", 3)); // priority alone
    EXPECT_NE(base, Alert(vxbase::types::NM_EMAIL, "r", "t", "u", 2));
    EXPECT_NE(base, Alert(vxbase::types::NM_SMS, "R", "t", "u", 2));
    EXPECT_NE(base, Alert(vxbase::types::NM_SMS, "r", "T", "u", 2));
    EXPECT_NE(base, Alert(vxbase::types::NM_SMS, "r", "t", "U", 2));
    // Copy construction and assignment must keep every field equal.
    Alert copy = base;
    EXPECT_EQ(copy, base);
    copy = Alert();
    EXPECT_EQ(copy, Alert());
}

TEST(Alert, WritingAnInvalidMethodThrows)
{
    // 5 is not a NotificationMethod value, so writing the alert fails in the name conversion with
    // the integer in the message.
    const Alert alert(static_cast<NotificationMethod>(5), "", "", "", 1);
    EXPECT_TRUE(throwsExactly<vxbase::ArgumentException>([&] { static_cast<void>(alert.toString()); }, LEXICAL_UNIT,
                                                         "Unknown item: 5"));
}

TEST(Alert, ModerateNestingInIgnoredKeysIsAccepted)
{
    // Two hundred properly closed levels inside an ignored key must parse. The "[[[" inside the
    // txt string is plain text and does not count as nesting.
    const std::string nested = std::string(200, '[') + std::string(200, ']');
    const std::string text = R"({"deep":)" + nested + R"(,"nm":"NM_SMS","rcp":"","txt":"[[[","uuid":"","prio":1})";
    EXPECT_EQ(Alert(text), Alert(vxbase::types::NM_SMS, "", "[[[", "", 1));
}

} // namespace vezedtest
