/*
 * Keeps the simulator's variables in one map keyed by name, guarded by one mutex, where each entry
 * gets its value from a computed callback, a pointer into the pump model's state or its own stored
 * value. read takes the callback first, then the model field, then the stored value, and formats
 * the result as text for the variable's type. write parses text by that type, checks readability
 * rules and range, and stores into the model field or the stored value. Both advance the pump
 * model to the current time first, so model-backed values reflect elapsed time. Adding a name that
 * exists replaces the earlier variable.
 */
#include "VariableTable.h"

#include "vxbase/Exceptions.h"
#include "vxbase/vxlogic/SystemVariables.h"

#include <ctime>

namespace vezudesim {

namespace {

// An integer variable with [min, max] as its range; writable is passed for two of the
// constructor's flags, while the other two are always true.
vxbase::VariableInfo describeInt(const std::string &name, bool writable, const std::string &group, std::int32_t min,
                                 std::int32_t max)
{
    return vxbase::VariableInfo(name, vxbase::T_INT, true, writable, true, writable, vxbase::Variant(min),
                                vxbase::Variant(max), std::nullopt, group, false, 0);
}

// Takes the field through a pointer to member, e.g. &tm::tm_hour gives 0 to 23; localtime_r fills
// a local struct, so concurrent reads share no static buffer.
std::int32_t localTimeField(int tm::*field)
{
    const std::time_t now = std::time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    return local.*field;
}

// Integers compare by value whatever their width; other kinds have no range.
bool outOfRange(const vxbase::VariableInfo &info, const vxbase::Variant &value)
{
    // Variant indices at or above the string index count as non-numeric and so never fail the
    // range check.
    if (value.index() >= vxbase::VARIANT_INDEX_STRING) {
        return false;
    }
    // A written unsigned value is compared as unsigned 64-bit against the bounds, any other
    // numeric value as signed 64-bit.
    const bool isUnsigned =
        value.index() == vxbase::VARIANT_INDEX_UINT32 || value.index() == vxbase::VARIANT_INDEX_UINT64;
    const auto less = [isUnsigned](const vxbase::Variant &a, const vxbase::Variant &b) {
        const std::int64_t x = vxbase::getVariantAsDigit(a);
        const std::int64_t y = vxbase::getVariantAsDigit(b);
        return isUnsigned ? static_cast<std::uint64_t>(x) < static_cast<std::uint64_t>(y) : x < y;
    };
    // A missing bound never fails; a value of 101 against a maximum of 100 makes less(100, 101)
    // true and so counts as out of range.
    return (info.getMinValue() && less(value, *info.getMinValue())) ||
           (info.getMaxValue() && less(*info.getMaxValue(), value));
}

} // namespace

// A value outside the enumerators falls through the switch and also reads as "unknown".
const char *toText(WriteResult result)
{
    switch (result) {
    case WriteResult::OK:
        return "ok";
    case WriteResult::UNKNOWN:
        return "unknown";
    case WriteResult::READ_ONLY:
        return "read_only";
    case WriteResult::BAD_VALUE:
        return "bad_value";
    case WriteResult::OUT_OF_RANGE:
        return "out_of_range";
    }
    return "unknown";
}

VariableTable::VariableTable() = default;

void VariableTable::add(SimVariable variable)
{
    std::lock_guard lock(m_mutex);
    // The name is copied out before the variable is moved into the map, where it becomes the key.
    const std::string name = variable.info.getName();
    m_variables.insert_or_assign(name, std::move(variable));
}

// Calling this again replaces the pump model with a fresh one and reinserts every pump variable,
// so their field pointers follow the new state.
void VariableTable::addDemoVariables()
{
    std::lock_guard lock(m_mutex);
    // The second allows 60 because tm_sec may hold a leap second.
    const struct {
        const char *name;
        int tm::*field;
        std::int32_t max;
    } clock[] = {{"duvoroduv.dt.second", &tm::tm_sec, 60},
                 {"duvoroduv.dt.minute", &tm::tm_min, 59},
                 {"duvoroduv.dt.hour", &tm::tm_hour, 23}};
    for (const auto &entry : clock) {
        // The stored 0 is never read, since read prefers the computed callback; being computed
        // also makes write answer READ_ONLY.
        SimVariable variable{describeInt(entry.name, false, "clock", 0, entry.max), vxbase::Variant(std::int32_t{0}),
                             [field = entry.field] { return vxbase::Variant(localTimeField(field)); }, nullptr};
        m_variables.insert_or_assign(entry.name, std::move(variable));
    }

    // The pointers taken below point into the state held inside the optional, valid until the
    // model is emplaced again.
    m_pump.emplace(std::chrono::steady_clock::now());
    PumpModel::State &s = m_pump->state();
    const struct {
        const char *name;
        std::int32_t *field;
        bool writable;
        std::int32_t min;
        std::int32_t max;
    } pump[] = {
        {"Simulation.Pump.demand.out.value", &s.demand, true, 0, 100000},
        {"Simulation.Pump.enabled", &s.enabled, true, 0, 1},
        {"Simulation.Pump.hysteresis", &s.hysteresis, true, 0, 100000},
        {"Simulation.Pump.inertia", &s.inertia, true, 1, 1000},
        {"Simulation.Pump.out.value", &s.level, false, -100000, 100000},
        {"Simulation.Pump.out.max", &s.levelMax, true, -100000, 100000},
        {"Simulation.Pump.out.min", &s.levelMin, true, -100000, 100000},
        {"Simulation.Pump.resistance", &s.resistance, true, 0, 1000},
        {"Simulation.Pump.src.active", &s.active, false, 0, 1},
        {"Simulation.Pump.src.power", &s.power, true, 0, 100000},
    };
    // With no callback these read and write through the model field; out.value and src.active are
    // read-only, so only the model changes them.
    for (const auto &entry : pump) {
        SimVariable variable{describeInt(entry.name, entry.writable, "Simulation.Pump", entry.min, entry.max),
                             vxbase::Variant(std::int32_t{0}),
                             {},
                             entry.field};
        m_variables.insert_or_assign(entry.name, std::move(variable));
    }
}

void VariableTable::addProjectVariables(const std::string &projectUrls, const std::string &wanHostName,
                                        std::uint32_t wanTcpPort)
{
    std::lock_guard lock(m_mutex);
    const auto text = [](const char *name, const std::string &value) {
        return SimVariable{vxbase::VariableInfo(name, vxbase::T_STRING, true, false, true, false, std::nullopt,
                                                std::nullopt, std::nullopt, "duvoroduv", false, 0),
                           vxbase::Variant(value),
                           {},
                           nullptr};
    };
    m_variables.insert_or_assign(vxbase::vxlogic::SYSVAR_VEZED_PROJECT_URL,
                                 text(vxbase::vxlogic::SYSVAR_VEZED_PROJECT_URL, projectUrls));
    m_variables.insert_or_assign(vxbase::vxlogic::SYSVAR_WAN_HOSTNAME,
                                 text(vxbase::vxlogic::SYSVAR_WAN_HOSTNAME, wanHostName));
    // Zero removes a port variable left by an earlier call, so the table never keeps a stale port.
    if (wanTcpPort == 0) {
        m_variables.erase(vxbase::vxlogic::SYSVAR_WAN_TCPPORT);
        return;
    }
    m_variables.insert_or_assign(
        vxbase::vxlogic::SYSVAR_WAN_TCPPORT,
        SimVariable{vxbase::VariableInfo(vxbase::vxlogic::SYSVAR_WAN_TCPPORT, vxbase::T_UINT, true, false, true, false,
                                         std::nullopt, std::nullopt, std::nullopt, "duvoroduv", false, 0),
                    vxbase::Variant(wanTcpPort),
                    {},
                    nullptr});
}

bool VariableTable::contains(const std::string &name) const
{
    std::lock_guard lock(m_mutex);
    return m_variables.count(name) != 0;
}

std::vector<std::string> VariableTable::names() const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::string> result;
    result.reserve(m_variables.size());
    for (const auto &[name, variable] : m_variables) {
        result.push_back(name);
    }
    return result;
}

std::optional<vxbase::VariableInfo> VariableTable::describe(const std::string &name) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_variables.find(name);
    if (found == m_variables.end()) {
        return std::nullopt;
    }
    return found->second.info;
}

// Unknown and unreadable names give nothing, before the model is touched.
std::optional<std::string> VariableTable::read(const std::string &name)
{
    std::lock_guard lock(m_mutex);
    const auto found = m_variables.find(name);
    if (found == m_variables.end() || !found->second.info.isReadable()) {
        return std::nullopt;
    }
    syncModel();
    const SimVariable &variable = found->second;
    vxbase::Variant value = variable.value;
    if (variable.computed) {
        value = variable.computed();
    } else if (variable.modelField != nullptr) {
        value = vxbase::Variant(*variable.modelField);
    }
    return vxbase::getVariantAsString(variable.info.getType(), value);
}

WriteResult VariableTable::write(const std::string &name, const std::string &text)
{
    std::lock_guard lock(m_mutex);
    const auto found = m_variables.find(name);
    if (found == m_variables.end()) {
        return WriteResult::UNKNOWN;
    }
    SimVariable &variable = found->second;
    // A computed variable is refused even when its description says writable, since its stored
    // value would never be read.
    if (!variable.info.isWritable() || variable.computed) {
        return WriteResult::READ_ONLY;
    }
    vxbase::Variant value;
    try {
        // Only vxbase exceptions become BAD_VALUE; anything else propagates to the caller.
        value = vxbase::getVariantFromString(variable.info.getType(), text);
    } catch (const vxbase::Exception &) {
        return WriteResult::BAD_VALUE;
    }
    // The range check comes before syncModel, so a rejected write leaves the model untouched.
    if (outOfRange(variable.info, value)) {
        return WriteResult::OUT_OF_RANGE;
    }
    // The model is advanced to now before the new setting goes in, so the time elapsed so far is
    // simulated with the old setting.
    syncModel();
    // Model fields are 32-bit; the range check above has already kept the value within the demo
    // variables' bounds.
    if (variable.modelField != nullptr) {
        *variable.modelField = static_cast<std::int32_t>(vxbase::getVariantAsDigit(value));
    } else {
        variable.value = std::move(value);
    }
    return WriteResult::OK;
}

// Without addDemoVariables there is no pump model and this does nothing.
void VariableTable::syncModel()
{
    if (m_pump) {
        m_pump->advanceTo(std::chrono::steady_clock::now());
    }
}

} // namespace vezudesim
