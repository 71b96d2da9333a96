#pragma once

#include "vxprotocol/Expression.h"

#include "vxbase/Type.h"
#include "vxbase/VariableInfo.h"
#include "vxbase/Variant.h"

#include <string>
#include <string_view>

namespace vxprotocol::parsers {

// One expression of a "describe_resp" answer: the variable's name as l-value and its
// description as a JSON object in the r-value, e.g.
//   Temp1={"group":"hall","type":"T_INT","rd":1,"wr":1,"flags":0,"min":"0","max":"100"}
class DescribeParser {
public:
    explicit DescribeParser(const Expression &expression);
    DescribeParser(const std::string &name, bool rd, bool wr, vxbase::Type type, const std::string &group,
                   const vxbase::OptionalVariantValue &minValue, const vxbase::OptionalVariantValue &maxValue,
                   const vxbase::OptionalVariantValue &defaultValue, vxbase::VariableInfoFlags flags);

    Expression getExpression() const { return m_expression; }

    // The description carried by the kept expression. Any defect raises
    // DescribeParserException "caught error: <cause>".
    vxbase::VariableInfo parse() const;

    // The same for an already split expression: `name` and the unescaped JSON text. Lets a
    // caller walking a received frame parse in place without building an Expression first.
    static vxbase::VariableInfo parse(std::string_view name, std::string_view json);

    Expression makeExpression(const std::string &name, bool rd, bool wr, vxbase::Type type, const std::string &group,
                              const vxbase::OptionalVariantValue &minValue,
                              const vxbase::OptionalVariantValue &maxValue,
                              const vxbase::OptionalVariantValue &defaultValue, vxbase::VariableInfoFlags flags) const;

private:
    Expression m_expression;
};

} // namespace vxprotocol::parsers
