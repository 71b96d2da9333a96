#pragma once

#include <QString>
#include <QTranslator>

namespace vezed::i18n {

// Translates the panel's security texts (signer states, trust questions, refusals, the
// communication banner, the download statuses) from the program's own translations only. A
// language pack is downloaded, so whoever serves it could turn "Signature invalid" into
// "Signature valid"; installed after the pack's translator, this one is asked first and
// answers every text of a security context itself, from the copy compiled into the program,
// or with the English text where the program has no translation of its own. Texts of any other
// context it leaves to the translators behind it.
class SecurityTranslator : public QTranslator {
    Q_OBJECT

public:
    // The context that security texts outside the listed files use (qsTranslate's first
    // argument in QML, QCoreApplication::translate's in C++).
    static constexpr const char *SECURITY_CONTEXT = "SecurityTexts";

    explicit SecurityTranslator(QObject *parent = nullptr);

    // Whether the texts of `context` are security texts.
    static bool isSecurityContext(const char *context);
    // Where the program's own translation of `language` lives among its resources.
    static QString builtInPath(const QString &language);

    // Takes the program's own translation of `language` ("de"); false when the program has
    // none (English, or a language only a pack brings), and then every security text stays
    // English.
    bool setLanguage(const QString &language);

    QString translate(const char *context, const char *sourceText, const char *disambiguation = nullptr,
                      int n = -1) const override;
    // Never empty: it always answers for the security contexts.
    bool isEmpty() const override { return false; }

private:
    QTranslator m_builtIn;
    bool m_loaded = false;
};

} // namespace vezed::i18n
