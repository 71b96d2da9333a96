#pragma once

#include <QList>
#include <QLocale>
#include <QMetaType>
#include <QObject>
#include <QSharedPointer>
#include <QString>

namespace vezed::i18n {

// One language the program can be shown in. Its tag (for example "pl") is what the settings
// store as the current language and what the translation files are named after.
class LangInfo : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString tag READ getTag CONSTANT)
    Q_PROPERTY(QString nativeName READ getNativeName CONSTANT)
    Q_PROPERTY(QString englishName READ getEnglishName CONSTANT)
    Q_PROPERTY(QString localeName READ getLocaleName CONSTANT)

public:
    // The system's default locale.
    explicit LangInfo(QObject *parent = nullptr);
    explicit LangInfo(const QLocale &locale, QObject *parent = nullptr);
    ~LangInfo() override = default;

    const QLocale &getLocale() const { return m_locale; }
    QString getTag() const { return m_locale.bcp47Name(); }
    QString getNativeName() const { return m_locale.nativeLanguageName(); }
    QString getEnglishName() const { return QLocale::languageToString(m_locale.language()); }
    QString getLocaleName() const { return m_locale.name(); }

    bool operator==(const LangInfo &other) const { return m_locale == other.m_locale; }
    bool operator!=(const LangInfo &other) const { return !(*this == other); }

private:
    QLocale m_locale;
};

// A whole list of languages as one cycle of the language manager found it.
using LangInfosPtr = QSharedPointer<QList<QSharedPointer<LangInfo>>>;

} // namespace vezed::i18n

Q_DECLARE_METATYPE(vezed::i18n::LangInfosPtr)
