#pragma once

#include "vxbase/VariableInfo.h"
#include "vxbase/Variant.h"

#include <cstdint>
#include <functional>
#include <string>

namespace vezudesim {

// One server variable: its description and where its value lives: held here, computed
// when read (the clock), or a field of the demo model.
struct SimVariable {
    vxbase::VariableInfo info;
    vxbase::Variant value;
    std::function<vxbase::Variant()> computed; // read-only values made at each read
    std::int32_t *modelField = nullptr;        // a T_INT field of the pump model
};

} // namespace vezudesim
