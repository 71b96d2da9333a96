/*
 * Three sibling exceptions on common::Exception, each keeping its constructors; none derives from
 * another, so catching VeZedException misses the other two.
 */
#pragma once

#include "common/Exceptions.h"

namespace vezed {

class VeZedException : public common::Exception {
public:
    using common::Exception::Exception;
};

class ConfigException : public common::Exception {
public:
    using common::Exception::Exception;
};

namespace profiles {

class ProfileConfigException : public common::Exception {
public:
    using common::Exception::Exception;
};

} // namespace profiles

} // namespace vezed
