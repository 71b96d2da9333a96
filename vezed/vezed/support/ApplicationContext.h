#pragma once

namespace vezed {

class Config;
class SettingsNavigator;
class Storage;
class VeZED;

namespace profiles {
class ProfileConfig;
}

namespace gui {
class UndoManager;
}

// What pages and QML elements reach of the running program: the objects that stand behind
// the attached properties and the Storage. The application object implements it.
// Elements are created by the QML engine, not by us, so they cannot be handed these in a
// constructor; they ask current() instead. A host other than the program (a plugin host, a
// test without the application object) has no context, and the elements then work alone.
class ApplicationContext {
public:
    ApplicationContext() = default;
    ApplicationContext(const ApplicationContext &) = delete;
    ApplicationContext &operator=(const ApplicationContext &) = delete;

    virtual Config *settings() = 0;
    virtual SettingsNavigator *settingsNavigator() = 0;
    virtual Storage *store() = 0;
    // The profile whose project is loaded; null while none is.
    virtual profiles::ProfileConfig *currentProfile() = 0;
    virtual gui::UndoManager *undoManager() = 0;
    virtual VeZED *status() = 0;

    // The context of the running application object; null when it does not provide one.
    static ApplicationContext *current();

protected:
    virtual ~ApplicationContext();
};

} // namespace vezed
