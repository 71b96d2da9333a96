import QtQuick
import VeZED

// The minisign public key a project must be signed with, or nothing (then nothing is held to
// a signature). Anything typed must be a key, or every download would be refused (`problem`
// is the profile's own check of it); a whole ".pub" file may be pasted, the key line alone is
// stored. The key's id and its fingerprint show under it: the id is only a label any key can
// carry, the fingerprint is what the operator compares with the one the publisher handed out.
RequiredTextField {
    id: field

    readonly property string keyId: PublisherKey.keyId(editText)
    readonly property string fingerprint: PublisherKey.fingerprint(editText)

    value: PublisherKey.keyLine(editText)
    problem: ProfileFieldList.problemOf("projectPublisherKey", editText)

    Label {
        objectName: "publisherKeyIdLabel"
        width: field.width
        wrapMode: Text.WrapAnywhere
        visible: field.keyId !== ""
        // Beside the fingerprint: a pack wording it could show a fingerprint of its own here.
        text: qsTranslate("SecurityTexts", "Key id: %1").arg(field.keyId)
    }
    Label {
        objectName: "publisherKeyFingerprintLabel"
        width: field.width
        wrapMode: Text.WordWrap
        visible: field.fingerprint !== ""
        text: qsTranslate("SecurityTexts", "Fingerprint: %1").arg(field.fingerprint)
    }
}
