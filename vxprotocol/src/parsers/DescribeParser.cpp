/*
 * Converts between a variable description in JSON and a VariableInfo. parse splits an expression
 * into a name and its JSON r-value, removing escape characters only when a backslash is present.
 * It then reads the required group, type, rd and wr keys plus the optional min, max, default and
 * flags. makeExpression writes the same keys back into an expression, and every failure in either
 * direction comes out as DescribeParserException through guarded.
 */
#include "vxprotocol/parsers/DescribeParser.h"

#include "vxprotocol/Exceptions.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/json.hpp>

#include <exception>
#include <string>

namespace vxprotocol::parsers {

namespace json = boost::json;

namespace {

constexpr const char *KEY_GROUP = "group";
constexpr const char *KEY_TYPE = "type";
constexpr const char *KEY_RD = "rd";
constexpr const char *KEY_WR = "wr";
constexpr const char *KEY_FLAGS = "flags";
constexpr const char *KEY_MIN = "min";
constexpr const char *KEY_MAX = "max";
constexpr const char *KEY_DEFAULT = "default";

std::string_view asStringView(const json::value &value)
{
    // as_string throws when the value is not a string, and guarded turns that into the parser's
    // exception.
    const json::string &text = value.as_string();
    return {text.data(), text.size()};
}

// Servers write 0/1, but some send true/false or "1": each kind has one fixed reading.
bool readPermission(const json::value &value)
{
    // Other kinds, unsigned and floating numbers among them, read as false, as does any string but
    // "1".
    switch (value.kind()) {
    case json::kind::bool_:
        return value.get_bool();
    case json::kind::string:
        return value.get_string() == "1";
    case json::kind::int64:
        return value.get_int64() != 0;
    default:
        return false;
    }
}

vxbase::VariableInfoFlags readFlags(const json::value &value)
{
    switch (value.kind()) {
    case json::kind::int64:
        // Boost.JSON stores a parsed integer that fits int64 as int64, so flags written by
        // makeExpression as uint64 mostly come back through this case.
        return static_cast<vxbase::VariableInfoFlags>(value.get_int64());
    case json::kind::uint64:
        return static_cast<vxbase::VariableInfoFlags>(value.get_uint64());
    case json::kind::string:
        // std::stoull throws on text that does not start with a number.
        return static_cast<vxbase::VariableInfoFlags>(std::stoull(std::string(asStringView(value))));
    default:
        return 0;
    }
}

vxbase::OptionalVariantValue readValue(const json::object &object, const char *key, vxbase::Type type)
{
    const json::value *value = object.if_contains(key);
    // A missing key and a non-string value both mean no value, which is why makeExpression writes
    // these values as strings.
    if (value == nullptr || !value->is_string()) {
        return std::nullopt;
    }
    return vxbase::getVariantFromString(type, asStringView(*value));
}

// Runs `work`, turning any failure into the parser's single exception type.
template <typename Work>
auto guarded(Work &&work)
{
    try {
        return work();
    } catch (const boost::exception &e) {
        COMMON_THROW(DescribeParserException, "caught error: ", boost::diagnostic_information(e));
    } catch (const std::exception &e) {
        COMMON_THROW(DescribeParserException, "caught error: ", e.what());
    } catch (...) {
        COMMON_THROW(DescribeParserException, "caught unknown error");
    }
}

vxbase::VariableInfo parseDescription(std::string_view name, std::string_view text)
{
    // After a successful parse only flag, and flags when its key is absent, keep these defaults:
    // every other field is set below, or a missing required key throws.
    vxbase::VariableInfo info;
    info.setName(std::string(name));
    info.setType(vxbase::T_UNKNOWN);
    info.setReadable(true);
    info.setWritable(true);
    info.setExternalReadable(true);
    info.setExternalWritable(true);
    info.setFlag(false);
    info.setFlags(0);

    // A description is small: its parse tree lives in a stack buffer and goes in one piece.
    unsigned char arena[2048];
    // The resource must outlive parsed, and being declared first it is destroyed last. Past 2048
    // bytes it draws more memory from its upstream allocator.
    json::monotonic_resource resource(arena, sizeof(arena));
    const json::value parsed = json::parse(json::string_view(text.data(), text.size()), &resource);
    const json::object &object = parsed.as_object();
    // at throws for a missing key, so group, type, rd and wr are required.
    info.setGroup(std::string(asStringView(object.at(KEY_GROUP))));
    const vxbase::Type type = vxbase::getTypeFromString(asStringView(object.at(KEY_TYPE)));
    info.setType(type);
    // One value sets both the internal and the external permission.
    const bool rd = readPermission(object.at(KEY_RD));
    const bool wr = readPermission(object.at(KEY_WR));
    info.setReadable(rd);
    info.setExternalReadable(rd);
    info.setWritable(wr);
    info.setExternalWritable(wr);
    // Parsed with the type read above, so the type must be known before these.
    info.setMinValue(readValue(object, KEY_MIN, type));
    info.setMaxValue(readValue(object, KEY_MAX, type));
    info.setDefaultValue(readValue(object, KEY_DEFAULT, type));
    if (const json::value *flags = object.if_contains(KEY_FLAGS)) {
        info.setFlags(readFlags(*flags));
    }
    return info;
}

} // namespace

DescribeParser::DescribeParser(const Expression &expression) : m_expression(expression) {}

// makeExpression runs in the initializer, before m_expression exists, so it must read no member.
DescribeParser::DescribeParser(const std::string &name, bool rd, bool wr, vxbase::Type type, const std::string &group,
                               const vxbase::OptionalVariantValue &minValue,
                               const vxbase::OptionalVariantValue &maxValue,
                               const vxbase::OptionalVariantValue &defaultValue, vxbase::VariableInfoFlags flags)
    : m_expression(makeExpression(name, rd, wr, type, group, minValue, maxValue, defaultValue, flags))
{
}

vxbase::VariableInfo DescribeParser::parse() const
{
    return guarded([this] {
        std::string_view name;
        std::string_view rawJson;
        Expression::getExpressionComponents(m_expression.getRawContentView(), name, rawJson);
        // Only escaped text is copied; without a backslash the JSON is parsed straight from the
        // expression's content.
        if (rawJson.find('\\') == std::string_view::npos) {
            return parseDescription(name, rawJson);
        }
        std::string json(rawJson);
        Expression::removeRValueEscapeCharacters(json);
        return parseDescription(name, json);
    });
}

vxbase::VariableInfo DescribeParser::parse(std::string_view name, std::string_view json)
{
    // Takes JSON as given, with no expression around it and no escapes removed.
    return guarded([&] { return parseDescription(name, json); });
}

Expression DescribeParser::makeExpression(const std::string &name, bool rd, bool wr, vxbase::Type type,
                                          const std::string &group, const vxbase::OptionalVariantValue &minValue,
                                          const vxbase::OptionalVariantValue &maxValue,
                                          const vxbase::OptionalVariantValue &defaultValue,
                                          vxbase::VariableInfoFlags flags) const
{
    return guarded([&] {
        json::object object;
        object[KEY_GROUP] = group;
        object[KEY_TYPE] = vxbase::getTypeAsString(type);
        // rd and wr go out as 1 or 0, which readPermission reads through its int64 case: rd true
        // and wr false give "rd":1,"wr":0.
        object[KEY_RD] = rd ? 1 : 0;
        object[KEY_WR] = wr ? 1 : 0;
        object[KEY_FLAGS] = static_cast<std::uint64_t>(flags);
        const std::pair<const char *, const vxbase::OptionalVariantValue *> values[] = {
            {KEY_MIN, &minValue}, {KEY_MAX, &maxValue}, {KEY_DEFAULT, &defaultValue}};
        for (const auto &[key, value] : values) {
            if (value->has_value()) {
                // Limits and default go out as strings, the only form readValue accepts, and
                // absent ones are left out.
                object[key] = vxbase::getVariantAsString(type, **value);
            }
        }
        // Pairs name with the serialized object as the expression's content.
        return Expression(name, std::string_view(json::serialize(object)));
    });
}

} // namespace vxprotocol::parsers
