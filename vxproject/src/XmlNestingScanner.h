#pragma once

#include <cstddef>
#include <string_view>

namespace vxproject {

// Walks an XML text the way the property tree's reader tokenizes it, counting how deep its
// elements nest, without building anything; see descriptor::nestingDepthBound.
class XmlNestingScanner {
public:
    explicit XmlNestingScanner(std::string_view xml) : m_xml(xml) {}

    // The deepest nesting seen in the whole text.
    std::size_t scan();

private:
    bool startsWith(std::string_view prefix) const;
    void skipPast(std::size_t openingLength, std::string_view end);
    bool startsWithDoctype() const;
    void skipDoctype();
    void startTag();

    std::string_view m_xml;
    std::size_t m_pos = 0;
    std::size_t m_depth = 0;
    std::size_t m_deepest = 0;
};

} // namespace vxproject
