import QtQuick
import VeZED

// The wizard's background: dark across the middle, lighter towards the top and bottom edges.
Gradient {
    GradientStop { position: VxQmlDefs.settingsFormGradientPos1; color: VxQmlDefs.settingsFormColorG1 }
    GradientStop { position: VxQmlDefs.settingsFormGradientPos2; color: VxQmlDefs.settingsFormColorG2 }
    GradientStop { position: VxQmlDefs.settingsFormGradientPos3; color: VxQmlDefs.settingsFormColorG3 }
}
