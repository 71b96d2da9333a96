/*
 * VariableInfo is a handle to a heap Data block whose atomic count says how many handles share it.
 * Copies share the block and raise the count. Every setter goes through edit(), which gives the
 * handle a private block before writing when the block is shared. A handle with no block, such as
 * a moved-from one, reads the static defaults. The constructor, and makeVariableInfo after parsing
 * its texts, run checkConsistency, so a constructed object has values that match its type.
 */
#include "vxbase/VariableInfo.h"

#include "vxbase/Exceptions.h"

#include <atomic>
#include <utility>

namespace vxbase {

// The shared block. `refs` counts the VariableInfo objects pointing at it.
struct VariableInfo::Data {
    // Starts at one for the handle that allocated the block; copies made for copy-on-write start
    // there too.
    std::atomic<unsigned> refs{1};
    std::string name;
    Type type = T_UNKNOWN;
    bool readable = true;
    bool writable = true;
    bool externalReadable = true;
    bool externalWritable = true;
    OptionalVariantValue defaultValue;
    OptionalVariantValue minValue;
    OptionalVariantValue maxValue;
    std::string group;
    bool flag = false;
    VariableInfoFlags flags = 0;

    Data() = default;
    // A private copy of the fields for copy-on-write; the count starts at one.
    Data(const Data &other)
        : name(other.name), type(other.type), readable(other.readable), writable(other.writable),
          externalReadable(other.externalReadable), externalWritable(other.externalWritable),
          defaultValue(other.defaultValue), minValue(other.minValue), maxValue(other.maxValue), group(other.group),
          flag(other.flag), flags(other.flags)
    {
    }
    // A block is never overwritten in place; a shared block is copied into a new one by edit().
    Data &operator=(const Data &) = delete;
    ~Data() = default;

    // Every field except refs; optional Variants compare as equal when both are absent, or when
    // both hold the same alternative with equal values.
    bool sameFields(const Data &other) const noexcept
    {
        return name == other.name && type == other.type && readable == other.readable && writable == other.writable &&
               externalReadable == other.externalReadable && externalWritable == other.externalWritable &&
               defaultValue == other.defaultValue && minValue == other.minValue && maxValue == other.maxValue &&
               group == other.group && flag == other.flag && flags == other.flags;
    }
};

namespace {

[[noreturn]] void throwDiscrepancy(std::size_t required, const char *what, std::size_t held)
{
    VXBASE_THROW(BadTypeException, "Variable Variant type discrepancy, required type is ", required, ", but ", what,
                 " is initialized to ", held);
}

} // namespace

// Fills a new block, then validates it; on failure release() drops the only reference, so the
// block is freed before the exception leaves.
VariableInfo::VariableInfo(std::string name, Type type, bool readable, bool writable, bool externalReadable,
                           bool externalWritable, OptionalVariantValue minValue, OptionalVariantValue maxValue,
                           OptionalVariantValue defaultValue, std::string group, bool flag, VariableInfoFlags flags)
    : m_data(new Data)
{
    Data &d = *m_data;
    d.name = std::move(name);
    d.type = type;
    d.readable = readable;
    d.writable = writable;
    d.externalReadable = externalReadable;
    d.externalWritable = externalWritable;
    d.defaultValue = std::move(defaultValue);
    d.minValue = std::move(minValue);
    d.maxValue = std::move(maxValue);
    d.group = std::move(group);
    d.flag = flag;
    d.flags = flags;
    try {
        checkConsistency();
    } catch (...) {
        release(); // a failed construction leaves no object
        throw;
    }
}

// Relaxed is enough here because `other` already holds a reference that keeps the block alive
// while the count is raised.
VariableInfo::VariableInfo(const VariableInfo &other) noexcept : m_data(other.m_data)
{
    if (m_data) {
        m_data->refs.fetch_add(1, std::memory_order_relaxed);
    }
}

VariableInfo::VariableInfo(VariableInfo &&other) noexcept : m_data(std::exchange(other.m_data, nullptr)) {}

VariableInfo &VariableInfo::operator=(const VariableInfo &other) noexcept
{
    // Skipping the case where both handles share a block avoids a pointless increment and
    // decrement of the same count.
    if (m_data != other.m_data) {
        if (other.m_data) {
            other.m_data->refs.fetch_add(1, std::memory_order_relaxed);
        }
        release();
        m_data = other.m_data;
    }
    return *this;
}

// The self check matters: without it release() would null m_data and the exchange would then move
// that null into itself, losing the block.
VariableInfo &VariableInfo::operator=(VariableInfo &&other) noexcept
{
    if (this != &other) {
        release();
        m_data = std::exchange(other.m_data, nullptr);
    }
    return *this;
}

VariableInfo::~VariableInfo()
{
    release();
}

// The acq_rel decrement makes writes made through other handles visible before the last holder
// deletes the block. Setting m_data to null makes the handle read defaults and makes a second
// release() do nothing.
void VariableInfo::release() noexcept
{
    if (m_data && m_data->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        delete m_data;
    }
    m_data = nullptr;
}

// One function-local static shared by all null handles: name "", type T_UNKNOWN, the four access
// flags true, no values, flag false, flags 0.
const VariableInfo::Data &VariableInfo::defaultData() noexcept
{
    static const Data defaults;
    return defaults;
}

const VariableInfo::Data &VariableInfo::data() const noexcept
{
    return m_data ? *m_data : defaultData();
}

// Example: after b = a the count is 2. a.setName("x") copies the fields into a new block with
// count 1 and drops a's reference. b keeps the old block, now with count 1 and the old name.
VariableInfo::Data &VariableInfo::edit()
{
    // Acquire pairs with the acq_rel decrement of a copy released on another thread, so
    // its last reads happen before our writes.
    if (m_data && m_data->refs.load(std::memory_order_acquire) == 1) {
        return *m_data;
    }
    // The copy is made from data(), so a null handle starts from the defaults. It is allocated
    // before release(), so if allocation throws the handle still owns its old block.
    Data *copy = new Data(data());
    release();
    m_data = copy;
    return *m_data;
}

const std::string &VariableInfo::getName() const noexcept
{
    return data().name;
}
Type VariableInfo::getType() const noexcept
{
    return data().type;
}
bool VariableInfo::isReadable() const noexcept
{
    return data().readable;
}
bool VariableInfo::isWritable() const noexcept
{
    return data().writable;
}
bool VariableInfo::isExternalReadable() const noexcept
{
    return data().externalReadable;
}
bool VariableInfo::isExternalWritable() const noexcept
{
    return data().externalWritable;
}
const OptionalVariantValue &VariableInfo::getDefaultValue() const noexcept
{
    return data().defaultValue;
}
const OptionalVariantValue &VariableInfo::getMinValue() const noexcept
{
    return data().minValue;
}
const OptionalVariantValue &VariableInfo::getMaxValue() const noexcept
{
    return data().maxValue;
}
const std::string &VariableInfo::getGroup() const noexcept
{
    return data().group;
}
bool VariableInfo::getFlag() const noexcept
{
    return data().flag;
}
VariableInfoFlags VariableInfo::getFlags() const noexcept
{
    return data().flags;
}

bool VariableInfo::isParameter() const noexcept
{
    return (data().flags & VARIABLEINFOFLAGS_PARAMETER_MASK) != 0;
}

void VariableInfo::setName(std::string name)
{
    edit().name = std::move(name);
}
void VariableInfo::setType(Type type)
{
    edit().type = type;
}
void VariableInfo::setReadable(bool readable)
{
    edit().readable = readable;
}
void VariableInfo::setWritable(bool writable)
{
    edit().writable = writable;
}
void VariableInfo::setExternalReadable(bool externalReadable)
{
    edit().externalReadable = externalReadable;
}
void VariableInfo::setExternalWritable(bool externalWritable)
{
    edit().externalWritable = externalWritable;
}
void VariableInfo::setDefaultValue(OptionalVariantValue value)
{
    edit().defaultValue = std::move(value);
}
void VariableInfo::setMinValue(OptionalVariantValue value)
{
    edit().minValue = std::move(value);
}
void VariableInfo::setMaxValue(OptionalVariantValue value)
{
    edit().maxValue = std::move(value);
}
void VariableInfo::setGroup(std::string group)
{
    edit().group = std::move(group);
}
void VariableInfo::setFlag(bool flag)
{
    edit().flag = flag;
}
void VariableInfo::setFlags(VariableInfoFlags flags)
{
    edit().flags = flags;
}

// Checks that every present value holds the alternative of the declared type, then checks the
// rules for parameter variables. Setters do not call this.
void VariableInfo::checkConsistency() const
{
    const Data &d = data();
    // T_UNKNOWN has no alternative, so none of the three values may be present.
    if (d.type == T_UNKNOWN) {
        if (d.defaultValue) {
            VXBASE_THROW(BadTypeException, "Initialized default value for type T_UNKNOWN");
        }
        if (d.minValue) {
            VXBASE_THROW(BadTypeException, "Initialized min value for type T_UNKNOWN");
        }
        if (d.maxValue) {
            VXBASE_THROW(BadTypeException, "Initialized max value for type T_UNKNOWN");
        }
    } else {
        // An invalid type value raises TypeNotFoundException here (F with an absent text).
        const std::size_t required = getVariantIndex(d.type);
        // Example: type T_UINTHEX requires index 1, so a default holding std::int32_t gives
        // "required type is 1, but default value is initialized to 0". The default is checked
        // first, then min, then max.
        if (d.defaultValue && d.defaultValue->index() != required) {
            throwDiscrepancy(required, "default value", d.defaultValue->index());
        }
        if (d.minValue && d.minValue->index() != required) {
            throwDiscrepancy(required, "min value", d.minValue->index());
        }
        if (d.maxValue && d.maxValue->index() != required) {
            throwDiscrepancy(required, "max value", d.maxValue->index());
        }
    }
    // Runs after the type checks, so a type discrepancy is reported before a parameter rule. A
    // parameter must be external writable and not external readable.
    if (isParameter()) {
        if (d.externalReadable) {
            VXBASE_THROW(ArgumentException, "parameter variable can not be external readable");
        }
        if (!d.externalWritable) {
            VXBASE_THROW(ArgumentException, "parameter variable must be external writable");
        }
    }
}

// Handles sharing a block, including two null handles, are equal without comparing fields.
// Otherwise a null handle compares its defaults.
bool operator==(const VariableInfo &a, const VariableInfo &b) noexcept
{
    return a.m_data == b.m_data || a.data().sameFields(b.data());
}

// The type comes from the first word of typeName. Each present text is converted with
// getVariantFromString for that type, and an absent one stays absent rather than becoming zero.
VariableInfo makeVariableInfo(std::string name, std::string_view typeName, bool readable, bool writable,
                              bool externalReadable, bool externalWritable, const OptionalStringValue &minValue,
                              const OptionalStringValue &maxValue, const OptionalStringValue &defaultValue,
                              std::string group, bool flag, VariableInfoFlags flags)
{
    const Type type = getTypeFromString(typeName);
    auto convert = [type](const OptionalStringValue &text) -> OptionalVariantValue {
        if (!text) {
            return std::nullopt;
        }
        return getVariantFromString(type, *text);
    };
    // Converted in the order min, max, default, so the first bad text raises before any
    // VariableInfo exists. With type T_UNKNOWN a present text raises TypeNotFoundException here,
    // before the constructor's BadTypeException.
    OptionalVariantValue min = convert(minValue);
    OptionalVariantValue max = convert(maxValue);
    OptionalVariantValue def = convert(defaultValue);
    return VariableInfo(std::move(name), type, readable, writable, externalReadable, externalWritable, std::move(min),
                        std::move(max), std::move(def), std::move(group), flag, flags);
}

} // namespace vxbase
