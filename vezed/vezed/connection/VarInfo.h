#pragma once

#include "vezed/connection/Variable.h"

#include "vxbase/VariableInfo.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vezed {

// What the connection keeps for one variable name: how many elements use it, the value the
// operator set that still has to be sent, and the server's description once known.
struct VarInfo {
    // As the elements registered it: handing the same string back lets the Storage recognise
    // it without reading the text.
    QString name;
    int referenceCount = 0;
    // Its place in the connection's last "get" request, when it was asked for.
    std::size_t askedAt = SIZE_MAX;
    std::optional<QByteArray> pendingValue;
    std::optional<vxbase::VariableInfo> description;

    // What the elements of the name were last told about their value, and when the server
    // last gave one.
    Variable::Quality quality = Variable::QUALITY_NOT_RECEIVED;
    std::chrono::steady_clock::time_point lastAnswer;
    // When the operator's value started waiting; it is dropped once it waited the write limit.
    std::chrono::steady_clock::time_point pendingSince;
    // The last "describe" that asked for the name and the last "get" answer that carried it:
    // a name the server left out of its answer is unknown to it.
    std::uint64_t describeAskedIn = 0;
    std::uint64_t answeredIn = 0;
    // The Warning about an unknown name is written once per registration.
    bool unknownReported = false;
};

// The text a changed value is sent with. QML numbers are doubles, while the server parses
// integer variables from integer text, so a double loses its fraction (toward zero) first:
// 3.7 becomes "3", 1e19 "10000000000000000000". Doubles beyond the 64-bit range end at its
// nearest limit and NaN becomes "0". Other values keep their QVariant text.
QByteArray pendingValueText(const QVariant &value);

// Names for one log record: the first few, and how many more, so a project of thousands of
// variables still gets a readable line.
std::string namesForLog(const std::vector<QString> &names);

} // namespace vezed
