// The plugin library has no code of its own: its entry points (qt_plugin_instance and the
// metadata query) come from the application library, which is linked in whole.
