#pragma once

#include "vezed/operators/OperatorRoster.h"

#include <QString>

#include <optional>

namespace vezed {

// The operators' document beside config.qml: JSON, for the panel's user alone (0600), saved
// atomically. It holds names, roles and PIN hashes, never a PIN.
class OperatorsFile {
public:
    static constexpr const char *FILE_NAME = "operators.json";
    // Far above any real roster; a larger file is not read.
    static constexpr qint64 MAX_BYTES = 1024 * 1024;

    struct Loaded {
        // No file: no operators, the panel as it always was.
        bool present = false;
        OperatorRoster roster;
        // Why the file could not be used; the panel then stays locked.
        QString problem;
    };

    static Loaded load(const QString &path);
    // False when the document could not be written (a Warning says why).
    static bool save(const QString &path, const OperatorRoster &roster);
};

} // namespace vezed
