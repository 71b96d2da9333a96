#include "vezed/i18n/SecurityTranslator.h"

#include "common/Log.h"

#include <cstring>

namespace vezed::i18n {

namespace {

// Files whose every text is a security text (a QML file's texts have its base name as their
// context), and the one context security texts elsewhere are put in.
constexpr const char *SECURITY_CONTEXTS[] = {
    SecurityTranslator::SECURITY_CONTEXT,
    "DownloadStatusLabel",
    "CommunicationBanner",
    "MovedServerBanner",
    // Who may act at the panel: a pack must not make the pad or a refusal say otherwise.
    "PinPad",
    "OperatorPanel",
    "IdleLockBanner",
    "OperatorsSettingsSection",
    "OperatorSession",
    "OperatorRoster",
    "PinHash",
    // The journal's verdict and its failure: a pack must not make a broken journal look intact.
    "JournalPage",
    "JournalModel",
    "JournalFailureBanner",
};

} // namespace

SecurityTranslator::SecurityTranslator(QObject *parent) : QTranslator(parent) {}

bool SecurityTranslator::isSecurityContext(const char *context)
{
    if (context == nullptr) {
        return false;
    }
    for (const char *security : SECURITY_CONTEXTS) {
        if (std::strcmp(context, security) == 0) {
            return true;
        }
    }
    return false;
}

QString SecurityTranslator::builtInPath(const QString &language)
{
    return QStringLiteral(":/i18n/vezed/%1.qm").arg(language);
}

bool SecurityTranslator::setLanguage(const QString &language)
{
    m_loaded = !language.isEmpty() && language != QLatin1String("en") && m_builtIn.load(builtInPath(language));
    if (!m_loaded && !language.isEmpty() && language != QLatin1String("en")) {
        common::Log(common::LogLevel::Info) << "the program has no translation of its own for "
                                            << language.toStdString() << ": security texts stay English";
    }
    return m_loaded;
}

QString SecurityTranslator::translate(const char *context, const char *sourceText, const char *disambiguation,
                                      int n) const
{
    if (!isSecurityContext(context)) {
        // A null answer lets QCoreApplication ask the next translator.
        return QString();
    }
    if (m_loaded) {
        QString text = m_builtIn.translate(context, sourceText, disambiguation, n);
        if (!text.isEmpty()) {
            return text;
        }
    }
    return QString::fromUtf8(sourceText);
}

} // namespace vezed::i18n
