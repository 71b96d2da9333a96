// Describe answers come from the server: any expression text must either give a description
// or raise the parser's one exception. A description that parsed and whose name is a legal
// l-value must survive being written out and parsed again.
#include "vxprotocol/Exceptions.h"
#include "vxprotocol/parsers/DescribeParser.h"

#include <cstddef>
#include <cstdint>
#include <string>

using vxprotocol::parsers::DescribeParser;
using vxprotocol::parsers::DescribeParserException;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string raw(reinterpret_cast<const char *>(data), size);
    vxbase::VariableInfo info;
    try {
        info = DescribeParser(vxprotocol::Expression(raw)).parse();
    } catch (const DescribeParserException &) {
        return 0;
    }
    DescribeParser rebuilt(vxprotocol::Expression(std::string("x")));
    try {
        rebuilt = DescribeParser(info.getName(), info.isReadable(), info.isWritable(), info.getType(), info.getGroup(),
                                 info.getMinValue(), info.getMaxValue(), info.getDefaultValue(), info.getFlags());
    } catch (const DescribeParserException &) {
        return 0; // e.g. a name that is no legal l-value cannot be written back
    }
    const vxbase::VariableInfo again = rebuilt.parse();
    if (again.getName() != info.getName() || again.getType() != info.getType() || again.getGroup() != info.getGroup() ||
        again.isReadable() != info.isReadable() || again.isWritable() != info.isWritable() ||
        again.getFlags() != info.getFlags() || again.getMinValue() != info.getMinValue() ||
        again.getMaxValue() != info.getMaxValue() || again.getDefaultValue() != info.getDefaultValue()) {
        __builtin_trap();
    }
    return 0;
}
