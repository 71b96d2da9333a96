#pragma once

#include "vxbase/VariableInfo.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace vezed {

// What the connection keeps for one variable name: how many elements use it, the value the
// operator set that still has to be sent, and the server's description once known.
struct VarInfo {
    // As the elements registered it: handing the same string back lets the store recognise
    // it without reading the text.
    QString name;
    int referenceCount = 0;
    // Its place in the connection's last "get" request, when it was asked for.
    std::size_t askedAt = SIZE_MAX;
    std::optional<QByteArray> pendingValue;
    std::optional<vxbase::VariableInfo> description;
};

// The text a changed value is sent with. QML numbers are doubles, while the server parses
// integer variables from integer text, so a double loses its fraction (toward zero) first:
// 3.7 becomes "3", 1e19 "10000000000000000000". Doubles beyond the 64-bit range end at its
// nearest limit and NaN becomes "0". Other values keep their QVariant text.
QByteArray pendingValueText(const QVariant &value);

} // namespace vezed
