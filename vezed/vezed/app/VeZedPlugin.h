#pragma once

#include <QQmlExtensionPlugin>
#include <QString>

namespace vezed {

inline constexpr int VEZED_MODULE_VERSION_MAJOR = 5;
inline constexpr int VEZED_MODULE_VERSION_MINOR = 1;
inline constexpr const char *VEZED_VIRTUAL_KEYBOARD_MODULE_NAME = "VxVirtualKeyboard";
inline constexpr const char *VEZED_VX_QML_DEFS_SINGLETON = "qrc:///VeZED/VxQmlDefs.qml";

// The QML module "VeZED": its explicit type registration, used both by the program at start
// and by other hosts that load the module as a plugin.
class VeZedPlugin : public QQmlExtensionPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QQmlExtensionInterface_iid)

public:
    // `plugin` is true when another host loads the module: the program's log then stays silent.
    static void regTypes(const char *uri, bool plugin);

    void registerTypes(const char *uri) override;
};

} // namespace vezed
