/*
 * Rethrows the exception in flight to choose its text. A Boost exception is tried first, even one
 * that is also a std::exception; other types propagate.
 */
#include "vezed/support/CurrentException.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/exception/exception.hpp>

#include <exception>

namespace vezed {

std::string describeCurrentException()
{
    try {
        throw;
    } catch (const boost::exception &e) {
        return boost::diagnostic_information(e);
    } catch (const std::exception &e) {
        return e.what();
    }
}

} // namespace vezed
