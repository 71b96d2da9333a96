#pragma once

#include <QQmlEngine>

#include <optional>

namespace vezed {

// The engine that reads a settings document ("config.qml", a profile's "profcfg.qml"): the
// program's own QML engine, the one its pages run in, or one made for this read where the host
// provides none. Building an engine costs about as much as reading every settings document of
// a start, so the program builds only the one. Documents are read without the engine's
// component cache (instantiateQmlObject), so a kept engine still reads a rewritten file anew.
class DocumentEngine {
public:
    DocumentEngine();

    DocumentEngine(const DocumentEngine &) = delete;
    DocumentEngine &operator=(const DocumentEngine &) = delete;

    QQmlEngine &get() { return *m_engine; }

private:
    std::optional<QQmlEngine> m_own;
    QQmlEngine *m_engine;
};

} // namespace vezed
