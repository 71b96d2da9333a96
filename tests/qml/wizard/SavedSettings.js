.pragma library

// The settings as the file "config.qml" in the working directory holds them, read as the
// program reads it: by instantiating the document.

let reads = 0

// Value of setting `name` on disk. Each read uses a new address, so the engine compiles the
// file again instead of reusing an earlier read.
function read(name) {
    reads += 1
    const component = Qt.createComponent("file:config.qml?read=" + Date.now() + "-" + reads)
    const settings = component.createObject(null)
    if (settings === null)
        throw new Error("config.qml does not load: " + component.errorString())
    const value = settings[name]
    settings.destroy()
    return value
}
