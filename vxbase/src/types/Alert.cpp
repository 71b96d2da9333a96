#include "vxbase/types/Alert.h"

// GCC 12 at -O2 reports Boost.PropertyTree's own optional<unsigned> in stream_translator.hpp
// as maybe uninitialised (a false positive inside the library's template); keep our build
// output clean of it.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "vxbase/Exceptions.h"

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <exception>
#include <istream>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace vxbase::types {

namespace {

namespace pt = boost::property_tree;

// Boost's JSON reader is recursive; a text nested deeper than this is refused before it is
// read, so that a hostile value cannot exhaust the stack (no real alert nests at all: the
// five keys are flat and others are ignored). Counted over '[' and '{' outside strings.
constexpr int MAX_JSON_DEPTH = 256;

bool nestsTooDeep(const std::string &text) noexcept
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > MAX_JSON_DEPTH) {
                return true;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

[[noreturn]] void throwMissing(const char *key, const std::string &text)
{
    VXBASE_THROW(TypeMarshallingException, std::string("unable to find mandatory item: ")
                                               .append(key)
                                               .append(" in string describing Alert variable: ")
                                               .append(text));
}

const pt::ptree &mandatory(const pt::ptree &tree, const char *key, const std::string &text)
{
    // find() looks at direct children by key (no path splitting at '.').
    const auto found = tree.find(key);
    if (found == tree.not_found()) {
        throwMissing(key, text);
    }
    return found->second;
}

} // namespace

Alert::Alert(NotificationMethod method, std::string recipient, std::string text, std::string uuid,
             std::uint32_t priority)
    : m_method(method), m_recipient(std::move(recipient)), m_text(std::move(text)), m_uuid(std::move(uuid)),
      m_priority(priority)
{
}

Alert::Alert(const std::string &text)
{
    try {
        if (nestsTooDeep(text)) {
            throw std::runtime_error("JSON text nested deeper than " + std::to_string(MAX_JSON_DEPTH) + " levels");
        }
        pt::ptree tree;
        std::istringstream in(text);
        pt::read_json(in, tree);
        m_method = getNotificationMethodFromString(mandatory(tree, "nm", text).data());
        m_recipient = mandatory(tree, "rcp", text).data();
        m_text = mandatory(tree, "txt", text).data();
        m_uuid = mandatory(tree, "uuid", text).data();
        // The stream translator: an unsigned decimal, surrounding white space allowed,
        // nothing else (throws ptree_bad_data otherwise).
        m_priority = mandatory(tree, "prio", text).get_value<std::uint32_t>();
    } catch (const vxbase::Exception &) {
        throw;
    } catch (const std::exception &e) {
        VXBASE_THROW(TypeMarshallingException, std::string("Can not create Alert variable from string: ")
                                                   .append(text)
                                                   .append(". Caught exception: ")
                                                   .append(e.what()));
    } catch (...) {
        VXBASE_THROW(TypeMarshallingException, std::string("Can not create Alert variable from string: ")
                                                   .append(text)
                                                   .append(". Caught unknown exception"));
    }
}

std::string Alert::toString() const
{
    pt::ptree tree;
    tree.put("nm", std::string(getNotificationMethodName(m_method)));
    tree.put("rcp", m_recipient);
    tree.put("txt", m_text);
    tree.put("uuid", m_uuid);
    tree.put("prio", m_priority);
    std::ostringstream out;
    pt::write_json(out, tree, false);
    std::string result = std::move(out).str();
    while (!result.empty() && (result.back() == '\n' || result.back() == '\r')) {
        result.pop_back();
    }
    return result;
}

bool operator==(const Alert &a, const Alert &b) noexcept
{
    return a.m_method == b.m_method && a.m_uuid == b.m_uuid && a.m_text == b.m_text && a.m_recipient == b.m_recipient &&
           a.m_priority == b.m_priority;
}

std::ostream &operator<<(std::ostream &out, const Alert &alert)
{
    return out << alert.toString();
}

std::istream &operator>>(std::istream &in, Alert &alert)
{
    std::string word;
    if (in >> word) {
        alert = Alert(word);
    }
    return in;
}

} // namespace vxbase::types
