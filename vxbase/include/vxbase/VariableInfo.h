#pragma once

// The description of one server variable.

#include "vxbase/Type.h"
#include "vxbase/Variant.h"

#include <cstdint>
#include <string>

namespace vxbase {

using VariableInfoFlags = std::uint32_t;

// Bits 0 and 1: a parameter variable (either bit).
inline constexpr VariableInfoFlags VARIABLEINFOFLAGS_PARAMETER_MASK = 0x3u;

// A value type with cheap copies: the fields live in one reference-counted block that is
// shared between copies and copied on the first write through a setter (copy-on-write);
// moves and default construction do not allocate. Copies may be read from several threads
// at once; writing one object while another thread uses that same object is a data race as
// for any value type.
class VariableInfo {
public:
    // An unchecked description holding the start values of the describe parser:
    // empty name, type T_UNKNOWN, readable, writable, externalReadable and
    // externalWritable all TRUE, no default/min/max, empty group, flag false, flags 0.
    // Meant to be filled field by field with the setters below, which apply none of the
    // construction checks; call checkConsistency() to apply them explicitly.
    VariableInfo() noexcept = default;

    // Stores all fields, then applies the consistency checks (checkConsistency()).
    // Note the argument order: minimum, maximum, default.
    VariableInfo(std::string name, Type type, bool readable, bool writable, bool externalReadable,
                 bool externalWritable, OptionalVariantValue minValue, OptionalVariantValue maxValue,
                 OptionalVariantValue defaultValue, std::string group, bool flag, VariableInfoFlags flags);

    VariableInfo(const VariableInfo &other) noexcept;
    VariableInfo(VariableInfo &&other) noexcept;
    VariableInfo &operator=(const VariableInfo &other) noexcept;
    VariableInfo &operator=(VariableInfo &&other) noexcept;
    ~VariableInfo();

    const std::string &getName() const noexcept;
    Type getType() const noexcept;
    bool isReadable() const noexcept;
    bool isWritable() const noexcept;
    bool isExternalReadable() const noexcept;
    bool isExternalWritable() const noexcept;
    const OptionalVariantValue &getDefaultValue() const noexcept;
    const OptionalVariantValue &getMinValue() const noexcept;
    const OptionalVariantValue &getMaxValue() const noexcept;
    const std::string &getGroup() const noexcept;
    bool getFlag() const noexcept; // the further boolean, carried unchanged
    VariableInfoFlags getFlags() const noexcept;
    bool isParameter() const noexcept; // flags bit 0 or bit 1

    // Unchecked setters (see the default constructor).
    void setName(std::string name);
    void setType(Type type);
    void setReadable(bool readable);
    void setWritable(bool writable);
    void setExternalReadable(bool externalReadable);
    void setExternalWritable(bool externalWritable);
    void setDefaultValue(OptionalVariantValue value);
    void setMinValue(OptionalVariantValue value);
    void setMaxValue(OptionalVariantValue value);
    void setGroup(std::string group);
    void setFlag(bool flag);
    void setFlags(VariableInfoFlags flags);

    // Values must match the type, and parameter variables must be externally writable
    // only; throws BadTypeException, TypeNotFoundException (invalid type value) or
    // ArgumentException with their fixed texts.
    void checkConsistency() const;

    // All fields equal.
    friend bool operator==(const VariableInfo &a, const VariableInfo &b) noexcept;

private:
    struct Data;
    static const Data &defaultData() noexcept;
    const Data &data() const noexcept;
    Data &edit();
    void release() noexcept;

    Data *m_data = nullptr; // nullptr: the default fields
};

// Converts the type name with getTypeFromString and each present value text with
// getVariantFromString for that type (minimum, maximum, default), then constructs the
// (checked) VariableInfo.
VariableInfo makeVariableInfo(std::string name, std::string_view typeName, bool readable, bool writable,
                              bool externalReadable, bool externalWritable, const OptionalStringValue &minValue,
                              const OptionalStringValue &maxValue, const OptionalStringValue &defaultValue,
                              std::string group, bool flag, VariableInfoFlags flags);

} // namespace vxbase
